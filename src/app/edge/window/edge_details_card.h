#pragma once

#include <QList>
#include <QStringList>

#include "edge/window/edge_card.h"

class QToolButton;
class QVBoxLayout;

namespace tillora {

class EdgeFact;

// Technical details, folded away until opened: the version, the edge's id,
// the port, each address and the security fingerprint.
class EdgeDetailsCard : public EdgeCard {
    Q_OBJECT
public:
    explicit EdgeDetailsCard(QWidget* parent = nullptr);

    struct View {
        QString edgeId;
        int port = 0;
        QStringList addresses;
        QString fingerprint;
    };
    void show(const View& view);

    bool isOpen() const;
    void setOpen(bool open);

private:
    QToolButton* expander_;
    QWidget* body_;
    EdgeFact* version_;
    EdgeFact* edgeId_;
    EdgeFact* port_;
    QVBoxLayout* addressRows_;
    EdgeFact* fingerprint_;
};

}  // namespace tillora
