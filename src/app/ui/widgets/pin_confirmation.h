#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tillora {

class PinDots;
class PinKeyboardListener;

// A new four-digit PIN typed twice: dots, the mismatch line and the light
// pad, with keys fed through a PinKeyboardListener. After the first four
// digits the entry starts again for the confirmation; a confirmation that
// differs shows "PINs don’t match — try again" and goes back to the first
// entry. The dialog around it shows the title of the stage and decides what
// a confirmed PIN does.
class PinConfirmation : public QWidget {
    Q_OBJECT
public:
    explicit PinConfirmation(QWidget* parent = nullptr);

    bool isConfirming() const { return !first_.isEmpty(); }
    const QString& entered() const { return entered_; }
    const QString& mismatch() const { return mismatch_; }

    void typeDigit(const QString& digit);
    void backspace();

signals:
    // The first PIN was taken, or the entry went back to it.
    void stageChanged();
    void confirmed(const QString& pin);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QString entered_;
    QString first_;
    QString mismatch_;
    PinDots* dots_;
    QLabel* mismatchLine_;
    PinKeyboardListener* listener_;
};

}  // namespace tillora
