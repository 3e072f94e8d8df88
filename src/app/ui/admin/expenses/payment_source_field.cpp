/*
 * Offers the payment sources as a row of chips, with a hint and an error line below. The field
 * does not change its own choice: a click reports the value through the callback, and the owner
 * answers with setChosen(). What is shown is derived from chosen_ and error_ in refresh(), which
 * the constructor, the setters for those two, a click and a change of locale run. Enabling is the
 * exception, applied straight to the chips.
 */
#include "ui/admin/expenses/payment_source_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

namespace tillora::expenses {

namespace {

constexpr QRgb kAccent = 0xFF2E3BD1;
constexpr QRgb kGrey = 0xFF5B5D75;
constexpr QRgb kAmber = 0xFF8A5300;

// These two values select the icon and the hint. Another choice still gets a chip, with the
// business icon and no hint.
const QString kDrawer = QStringLiteral("cashier_drawer");
const QString kAdministration = QStringLiteral("administration");

}  // namespace

PaymentSourceField::PaymentSourceField(std::vector<Choice> choices, std::optional<QString> chosen, OnChange onChange,
    QWidget* parent)
    : QWidget(parent),
      choices_(std::move(choices)),
      chosen_(std::move(chosen)),
      onChange_(std::move(onChange)),
      heading_(new QLabel),
      hint_(new QWidget),
      hintIcon_(new QLabel),
      hintText_(new QLabel),
      errorLabel_(new QLabel)
{
    setObjectName(QStringLiteral("payment_source"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    heading_->setTextFormat(Qt::RichText);
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 600}).applyTo(heading_);
    layout->addWidget(heading_);

    auto* chipArea = new QWidget;
    auto* flow = new FlowLayout(chipArea, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Choice& choice : choices_) {
        auto* chip = new QPushButton;
        chip->setObjectName(QStringLiteral("payment_source.") + choice.value);
        chip->setCheckable(true);
        chip->setProperty("variant", QStringLiteral("outlined"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setIconSize(QSize(18, 18));
        chip->setMinimumHeight(40);
        const QString value = choice.value;
        // A checkable button has already flipped its own state when clicked arrives. If the owner
        // ignores the value, refresh() puts the check mark back to chosen_; if it calls
        // setChosen() from the callback, chosen_ is already the new one.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            if (enabled_ && onChange_)
                onChange_(value);
            refresh();  // the owner decides; the chip shows what it decided
        });
        flow->addWidget(chip);
        // Pushed once per choice and in the same order, so chips_[i] belongs to choices_[i];
        // chip() and refresh() rely on that.
        chips_.push_back(chip);
    }
    layout->addWidget(chipArea);

    auto* hintRow = new QHBoxLayout(hint_);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    hint_->setObjectName(QStringLiteral("payment_source_hint"));
    hintText_->setWordWrap(true);
    hintRow->addWidget(hintIcon_, 0, Qt::AlignTop);
    hintRow->addWidget(hintText_, 1);
    layout->addWidget(hint_);

    errorLabel_->setObjectName(QStringLiteral("payment_source_error"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::error), .size = 13}).applyTo(errorLabel_);
    layout->addWidget(errorLabel_);
    refresh();
}

// Does not call onChange_, so the owner can use it inside the callback without starting a loop.
void PaymentSourceField::setChosen(std::optional<QString> chosen)
{
    chosen_ = std::move(chosen);
    refresh();
}

void PaymentSourceField::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    refresh();
}

void PaymentSourceField::setFieldEnabled(bool enabled)
{
    enabled_ = enabled;
    for (QPushButton* chip : chips_)
        chip->setEnabled(enabled);
}

QString PaymentSourceField::hintText() const
{
    // Asks whether the hint would show if this field were visible, so the text can be read even
    // while the field or its page is hidden.
    return hint_->isVisibleTo(this) ? hintText_->text() : QString();
}

QString PaymentSourceField::errorText() const
{
    return errorLabel_->isVisibleTo(this) ? errorLabel_->text() : QString();
}

// Finds the chip through its choice's position and returns null for a value that is not among the
// choices.
QPushButton* PaymentSourceField::chip(const QString& value) const
{
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i].value == value)
            return chips_[i];
    }
    return nullptr;
}

void PaymentSourceField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        refresh();
}

void PaymentSourceField::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    // The heading is rich text for the sake of the red asterisk, so the translated words are
    // escaped.
    heading_->setText(l10n.t(QStringLiteral("Payment source")).toHtmlEscaped()
                      + QStringLiteral(" <span style=\"color:%1\">*</span>").arg(colors::color(colors::error).name()));
    for (size_t i = 0; i < choices_.size(); ++i) {
        const Choice& choice = choices_[i];
        QPushButton* chip = chips_[i];
        // With nothing chosen the optional is empty and equals no value, so no chip is checked.
        const bool selected = chosen_ == choice.value;
        chip->setChecked(selected);
        // Only labels marked ownText go through translation; others are shown as they were given.
        chip->setText(choice.ownText ? l10n.t(choice.label) : choice.label);
        chip->setIcon(glyphIcon(choice.value == kDrawer ? glyphs::pointOfSale : glyphs::business,
                                QColor::fromRgba(selected ? kAccent : kGrey)));
    }
    // Beyond this test chosen_ is one of two values, so a single flag picks the tone, icon,
    // sentence and weight. An empty or different choice hides the hint.
    if (chosen_ == kDrawer || chosen_ == kAdministration) {
        const bool drawer = chosen_ == kDrawer;
        const QColor tone = QColor::fromRgba(drawer ? kAmber : kGrey);
        hintIcon_->setPixmap(glyphIcon(drawer ? glyphs::infoOutline : glyphs::checkCircle, tone).pixmap(18, 18));
        hintText_->setText(l10n.t(drawer ? QStringLiteral("Money leaves the open cashier drawer.")
                                         : QStringLiteral("Management pays — the drawer is untouched.")));
        TilloraType::text({.color = tone, .size = 13, .weight = drawer ? 600 : 400}).applyTo(hintText_);
        hint_->show();
    } else {
        hint_->hide();
    }
    errorLabel_->setText(error_ ? l10n.t(*error_) : QString());
    // Visibility follows whether an error is set, not its text; nullopt clears the line and frees
    // its space.
    errorLabel_->setVisible(error_.has_value());
}

}  // namespace tillora::expenses
