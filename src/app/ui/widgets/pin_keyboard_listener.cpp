/*
 * Turns key presses into the callbacks given at construction, testing for backspace first, then
 * Enter, then a digit in the typed text. A key with no use here is ignored, and Qt then offers it
 * to the parent widget; keys that a focused child ignores arrive here the same way.
 */
#include "ui/widgets/pin_keyboard_listener.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tillora {

std::optional<QString> pinDigitOf(const QString& typed)
{
    if (typed.size() != 1)
        return std::nullopt;
    const char16_t c = typed.at(0).unicode();
    if (c >= u'0' && c <= u'9')
        return typed;
    // U+0663 lies 3 past U+0660 and so gives "3".
    if (c >= 0x0660 && c <= 0x0669)
        return QString(QChar(u'0' + (c - 0x0660)));
    return std::nullopt;
}

PinKeyboardListener::PinKeyboardListener(std::function<void(const QString&)> onDigit,
    std::function<void()> onBackspace, std::function<void()> onSubmit, QWidget* child, QWidget* parent)
    : QWidget(parent),
      onDigit_(std::move(onDigit)),
      onBackspace_(std::move(onBackspace)),
      onSubmit_(std::move(onSubmit)),
      child_(child)
{
    setObjectName(QStringLiteral("pin_keyboard_listener"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void PinKeyboardListener::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        if (onBackspace_)
            onBackspace_();
        event->accept();
        return;
    }
    // Without a submit callback Enter skips this branch, matches no digit and is ignored at the
    // end.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onSubmit_) {
        // An Enter passed up from a focused child submits nothing and travels on.
        if (hasFocus()) {
            onSubmit_();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (const auto digit = pinDigitOf(event->text())) {
        if (onDigit_)
            onDigit_(*digit);
        event->accept();
        return;
    }
    event->ignore();
}

void PinKeyboardListener::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace tillora
