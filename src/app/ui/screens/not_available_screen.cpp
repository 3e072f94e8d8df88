/*
 * Shows a centred icon, a translated entry name and a fixed message, and looks both texts up again
 * whenever the locale changes.
 */
#include "ui/screens/not_available_screen.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// The labels start without a parent; adding them to the layout below makes this widget their
// owner.
NotAvailableScreen::NotAvailableScreen(QString label, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), title_(new QLabel), message_(new QLabel)
{
    setObjectName(QStringLiteral("not_available_screen"));
    setProperty("tilloraRole", "page");
    // A QWidget subclass does not paint a style sheet background by itself, so this attribute is
    // needed for one to appear.
    setAttribute(Qt::WA_StyledBackground);

    auto* icon = new QLabel;
    icon->setPixmap(glyphIcon(glyphs::construction, colors::color(colors::muted)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    TilloraType::brand(20, {.color = colors::color(colors::ink)}).applyTo(title_);
    title_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(message_);
    message_->setAlignment(Qt::AlignCenter);
    message_->setObjectName(QStringLiteral("not_available_message"));

    auto* layout = new QVBoxLayout(this);
    // Equal stretches here and at the end keep the group vertically centred at any height.
    layout->addStretch();
    layout->addWidget(icon);
    layout->addSpacing(12);
    layout->addWidget(title_);
    layout->addSpacing(4);
    layout->addWidget(message_);
    layout->addStretch();
    retranslate();
}

void NotAvailableScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void NotAvailableScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    // label_ stays the untranslated key, so each language change translates from the source text
    // and not from the previous translation.
    title_->setText(l10n.t(label_));
    message_->setText(l10n.t(QStringLiteral("Not available")));
}

}  // namespace tillora
