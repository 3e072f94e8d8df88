#pragma once

#include <QList>

#include "edge/edge_devices.h"
#include "edge/window/edge_card.h"

class QLabel;
class QVBoxLayout;

namespace tillora {

// The paired tablets, newest first, with how many are still connected. The
// window offers no action on a device.
class EdgeDevicesCard : public EdgeCard {
    Q_OBJECT
public:
    explicit EdgeDevicesCard(QWidget* parent = nullptr);

    void show(QList<EdgeDevice> devices);

    // "…" and the last 6 characters of an id longer than 8; shorter ones whole.
    static QString shortDeviceId(const QString& deviceId);

private:
    QWidget* deviceRow(const EdgeDevice& device, int index) const;

    QLabel* count_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyHint_;
    QVBoxLayout* rows_;
};

}  // namespace tillora
