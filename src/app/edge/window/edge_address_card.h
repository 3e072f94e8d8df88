#pragma once

#include <optional>

#include "edge/window/edge_card.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace tillora {

class BoxedNotice;

// Where tablets find this computer: the primary address and the port, a
// hint on whether they can, and a notice when the address has changed since
// the window opened. Its button reads the addresses again.
class EdgeAddressCard : public EdgeCard {
    Q_OBJECT
public:
    explicit EdgeAddressCard(QWidget* parent = nullptr);

    struct View {
        std::optional<QString> primaryAddress;
        int port = 0;
        bool running = false;
        bool addressChanged = false;
        bool refreshing = false;
    };
    void show(const View& view);

signals:
    void refreshRequested();

private:
    QToolButton* refresh_;
    QStackedWidget* refreshSlot_;
    QLabel* address_;
    QLabel* hint_;
    BoxedNotice* changed_;
};

}  // namespace tillora
