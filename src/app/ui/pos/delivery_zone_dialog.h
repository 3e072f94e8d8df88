#pragma once

#include <optional>
#include <vector>

#include <QAbstractButton>

#include "json/json.h"
#include "ui/overlay/overlay_panel.h"

class QPushButton;

namespace tillora {

// One zone on the delivery-zone dialog: a radio mark, the name and the fee;
// the customer's own zone marked and tinted.
class DeliveryZoneCard : public QAbstractButton {
    Q_OBJECT
public:
    DeliveryZoneCard(Json zone, bool selected, QWidget* parent = nullptr);

    const Json& zone() const { return zone_; }
    bool isSelected() const { return selected_; }
    QString name() const;
    QString fee() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json zone_;
    bool selected_;
};

// "Which area is it going to?": one card per zone, in the given order; a tap
// on a card ends it with that zone, "Cancel" with nothing.
class DeliveryZoneDialog : public Overlay<Json> {
    Q_OBJECT
public:
    DeliveryZoneDialog(const std::vector<Json>& zones, std::optional<qint64> customerZoneId, QWidget* parent = nullptr);

    const std::vector<DeliveryZoneCard*>& cards() const { return cards_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    std::vector<DeliveryZoneCard*> cards_;
    QPushButton* cancel_;
};

// The delivery zones of the configuration that count for its branch: those
// without a branch, and those of the configuration's "branch_id" (numbers
// truncated to integers).
std::vector<Json> branchDeliveryZones(const Json& configuration);

}  // namespace tillora
