#pragma once

#include <QString>

#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;

namespace tillora {

class PinConfirmation;

// Offered after a password sign-in: a four-digit PIN typed twice, for quick
// sign-in with the saved account and as the lock PIN. Closes with the PIN;
// "Skip" and every other dismissal give no result.
class QuickPinDialog : public Overlay<QString> {
    Q_OBJECT
public:
    explicit QuickPinDialog(QWidget* parent = nullptr);

    PinConfirmation* entry() const { return entry_; }
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* title_;
    QLabel* hint_;
    PinConfirmation* entry_;
    QPushButton* skip_;
};

}  // namespace tillora
