/*
 * Takes digits from the pad and from the keyboard through the same typeDigit() and backspace(), so
 * both feed one entry. An empty first_ means the first PIN is being typed; once it is full it
 * moves to first_, and the next four digits are compared with it. refresh() copies the length of
 * the entry and the mismatch text to the child widgets, so it has to follow a change to either.
 */
#include "ui/widgets/pin_confirmation.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/pin_dots.h"
#include "ui/widgets/pin_keyboard_listener.h"
#include "ui/widgets/pin_pad.h"

namespace tillora {

namespace {
constexpr int kPinLength = 4;
}

PinConfirmation::PinConfirmation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pin_confirmation"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    dots_ = new PinDots(PinDots::dialog());
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    mismatchLine_ = new QLabel;
    mismatchLine_->setObjectName(QStringLiteral("pin_mismatch"));
    mismatchLine_->setAlignment(Qt::AlignCenter);
    mismatchLine_->setWordWrap(true);
    column->addWidget(mismatchLine_);
    auto* pad = PinPad::forDialog([this](const QString& d) { typeDigit(d); }, [this] { backspace(); });
    column->addWidget(pad, 0, Qt::AlignHCenter);

    auto* content = new QWidget;
    // The column was filled without a parent; setting it here makes the dots, the line and the pad
    // children of content.
    content->setLayout(column);
    // No submit key: the fourth digit moves on by itself.
    listener_ = new PinKeyboardListener([this](const QString& d) { typeDigit(d); }, [this] { backspace(); }, {},
        content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listener_);
    refresh();
}

void PinConfirmation::typeDigit(const QString& digit)
{
    // After a match the entry stays full, so further digits are dropped until a backspace makes
    // room.
    if (entered_.size() >= kPinLength)
        return;
    entered_ += digit;
    // The mismatch text lasts until the next digit; a backspace on the empty entry leaves it.
    mismatch_.clear();
    refresh();
    if (entered_.size() < kPinLength)
        return;
    // Typing 1234 and 1234 confirms; 1234 and then 1243 empties both entries and starts over.
    if (first_.isEmpty()) {
        first_ = entered_;
        entered_.clear();
        refresh();
        // Emitted after the fields have changed, so a slot reading isConfirming() gets true here
        // and false after a mismatch.
        emit stageChanged();
    } else if (first_ == entered_) {
        emit confirmed(entered_);
    } else {
        mismatch_ = l10nOf(this).t(QStringLiteral("PINs don’t match — try again"));
        first_.clear();
        entered_.clear();
        refresh();
        emit stageChanged();
    }
}

void PinConfirmation::backspace()
{
    if (entered_.isEmpty())
        return;
    entered_.chop(1);
    refresh();
}

void PinConfirmation::refresh()
{
    dots_->setFilled(entered_.size());
    mismatchLine_->setText(mismatch_);
    mismatchLine_->setVisible(!mismatch_.isEmpty());
}

void PinConfirmation::changeEvent(QEvent* event)
{
    // mismatch_ holds text already translated, so a new language needs a fresh lookup.
    if (event->type() == QEvent::LocaleChange && !mismatch_.isEmpty()) {
        mismatch_ = l10nOf(this).t(QStringLiteral("PINs don’t match — try again"));
        refresh();
    }
    QWidget::changeEvent(event);
}

void PinConfirmation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    TilloraType::text({.color = colors::color(colors::error), .size = 13, .weight = 600}).applyTo(mismatchLine_);
}

}  // namespace tillora
