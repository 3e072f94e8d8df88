#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

namespace tillora {

// The Western digit a typed character stands for: "0"–"9" as they are, the
// Arabic-Indic digits U+0660–U+0669 as the digit of the same value; nothing
// for anything else.
std::optional<QString> pinDigitOf(const QString& typed);

// Gives hardware keys to a PIN entry: it wraps `child`, takes the keyboard
// focus when shown, and turns key presses (repeats included) into digits and
// backspace. Enter submits only while the listener itself holds the focus and
// only when `onSubmit` is given; otherwise Enter, like every other key, goes
// on to the widgets around it.
class PinKeyboardListener : public QWidget {
    Q_OBJECT
public:
    PinKeyboardListener(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
        std::function<void()> onSubmit, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> onDigit_;
    std::function<void()> onBackspace_;
    std::function<void()> onSubmit_;
    QWidget* child_;
};

}  // namespace tillora
