/*
 * Lays out an icon, two stacked texts and a switch in one row, and relays the switch's toggled
 * signal as switched. The switch itself holds the on/off state, so the card keeps no copy that
 * could drift from it.
 */
#include "ui/widgets/switch_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {

SwitchCard::SwitchCard(char16_t glyph, QWidget* parent)
    : QFrame(parent), title_(new QLabel), description_(new QLabel), toggle_(new ToggleSwitch)
{
    setProperty("tilloraRole", QStringLiteral("card"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(glyphIcon(glyph, colors::color(colors::muted)).pixmap(22, 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 700}).applyTo(title_);
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(description_);
    texts->addWidget(title_);
    texts->addWidget(description_);
    // The texts take the spare width, which keeps the switch at the far end.
    row->addLayout(texts, 1);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    connect(toggle_, &QAbstractButton::toggled, this, &SwitchCard::switched);
}

void SwitchCard::setTexts(const QString& title, const QString& description)
{
    title_->setText(title);
    description_->setText(description);
}

void SwitchCard::setOn(bool on)
{
    // setChecked emits toggled on a change, which the constructor forwards as switched. Without
    // the blocker, the owner's own update would come back to it as a tap.
    const QSignalBlocker quiet(toggle_);
    toggle_->setChecked(on);
}

bool SwitchCard::isOn() const
{
    return toggle_->isChecked();
}

QString SwitchCard::title() const
{
    return title_->text();
}

}  // namespace tillora
