#pragma once

#include <QString>
#include <QWidget>

#include "state/state.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace tillora {

class OverlayHost;
class PinDots;
class PinKeyboardListener;
class PinPad;
class SvgImage;

// Shown over everything while the till is locked: only the cashier's
// four-digit lock PIN, or signing out, leaves it. Keys work as well as the
// pad: digits (Western and Arabic-Indic), Backspace, and Enter with four
// digits typed.
class LockScreen : public QWidget {
    Q_OBJECT
public:
    LockScreen(state::Container& container, OverlayHost& overlays, QWidget* parent = nullptr);

    const QString& typedDigits() const { return digits_; }
    const QString& errorText() const { return error_; }
    bool isShaking() const;
    // The block with logo, texts, dots and pad is scaled by this to fit the window.
    double blockScale() const { return scale_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onDigit(const QString& digit);
    void onBackspace();
    void onEnter();
    void verify();
    void signOut();
    void refresh();
    void retranslate();
    void fitBlock();

    state::Container& container_;
    QString digits_;
    QString error_;
    bool busy_ = false;
    double scale_ = 1.0;

    PinKeyboardListener* listener_;
    QWidget* block_;
    SvgImage* logo_;
    QLabel* wordmark_;
    QLabel* lockIcon_;
    QLabel* locked_;
    QLabel* prompt_;
    PinDots* dots_;
    QLabel* errorLine_;
    PinPad* pad_;
    QPushButton* signOut_;
    QVariantAnimation* shake_ = nullptr;  // made on the first wrong PIN
};

}  // namespace tillora
