#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "edge/edge_pairing.h"
#include "edge/window/edge_card.h"

class QLabel;
class QPushButton;

namespace tillora {

class BoxedNotice;
class EdgePairingQr;

// Connecting a tablet: a button that shows a pairing code; then, while this
// computer has an address, the invitation (the QR of the payload, the code
// to type, copying the connection details, a new code); without an address
// only a notice.
class EdgePairingCard : public EdgeCard {
    Q_OBJECT
public:
    explicit EdgePairingCard(QWidget* parent = nullptr);
    ~EdgePairingCard() override;

    enum class Shows { button, noAddress, invitation };
    struct View {
        Shows shows = Shows::button;
        // With the invitation only.
        std::optional<EdgePairingPayload> payload;
        bool copied = false;
    };
    void show(const View& view);

    Shows shows() const { return shows_; }
    // The QR image on screen (null before the first invitation).
    QImage qrImage() const;

signals:
    void issueRequested();
    void copyRequested();

private:
    // In the order of Shows.
    std::vector<QWidget*> pages_;
    QPushButton* showCode_;
    BoxedNotice* noAddress_;
    QLabel* scanHint_;
    QLabel* qr_;
    QLabel* orCode_;
    QLabel* code_;
    QLabel* expiry_;
    QPushButton* copy_;
    QPushButton* newCode_;
    std::unique_ptr<EdgePairingQr> drawing_;
    Shows shows_ = Shows::button;
};

}  // namespace tillora
