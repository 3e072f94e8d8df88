/*
 * Lays out a translated label and a logo between two stretches, which keep the pair centred, and
 * adds two helpers for text direction. The constructor sets the text through retranslate(), and
 * changeEvent() runs it again on a language change.
 */
#include "ui/screens/customer_display_powered_by.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/svg_image.h"

namespace tillora {

CustomerDisplayPoweredBy::CustomerDisplayPoweredBy(QWidget* parent) : QWidget(parent), label_(new QLabel)
{
    setObjectName(QStringLiteral("cd_powered_by"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    layout->addStretch(1);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(label_);
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    auto* logo = new SvgImage(16);
    logo->showAsset(QStringLiteral("logo-horizontal.svg"));
    layout->addWidget(logo, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    retranslate();
}

void CustomerDisplayPoweredBy::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void CustomerDisplayPoweredBy::retranslate()
{
    label_->setText(l10nOf(this).t(QStringLiteral("Powered by")));
}

void keepLeftToRight(QWidget* widget)
{
    widget->setLayoutDirection(Qt::LeftToRight);
}

void alignToStart(QLabel* label, bool rightToLeft)
{
    // Qt swaps left and right on a right-to-left widget unless Qt::AlignAbsolute is set. With the
    // flag, rightToLeft picks the physical side: true gives the right edge, false the left.
    label->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

}  // namespace tillora
