/*
 * Shows one on/off value as a row with a switch, where both the switch and the row can turn it.
 * Both ways meet in report, which brings value_ and the switch in step and then tells the owner.
 * setValue does the first half alone, for values that come from the owner.
 */
#include "ui/settings/settings_switch_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/settings/settings_field.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {

SettingsSwitchTile::SettingsSwitchTile(const QString& label, const QString& help, bool value,
    std::function<void(bool)> onChange, QWidget* parent)
    : QFrame(parent), value_(value), onChange_(std::move(onChange)), label_(new QLabel(label)), toggle_(new ToggleSwitch)
{
    setCursor(Qt::PointingHandCursor);
    label_->setWordWrap(true);
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 500}).applyTo(label_);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(label_);
    if (!help.isEmpty())
        texts->addWidget(makeSettingsHelp(help));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(texts, 1);
    layout->addWidget(toggle_, 0, Qt::AlignVCenter);

    toggle_->setChecked(value_);
    toggle_->setAccessibleName(label);
    connect(toggle_, &ToggleSwitch::clicked, this, [this](bool checked) { report(checked); });
}

void SettingsSwitchTile::setValue(bool value)
{
    value_ = value;
    // After a click the switch has already turned itself, so it is set only when it differs.
    if (toggle_->isChecked() != value)
        toggle_->setChecked(value);
}

// The value is stored before the callback, so an owner that reads value() inside it gets the new
// one. With false stored, a tap on the row reports true.
void SettingsSwitchTile::report(bool value)
{
    setValue(value);
    if (onChange_)
        onChange_(value);
}

void SettingsSwitchTile::mousePressEvent(QMouseEvent* event)
{
    // Another button clears the mark. Accepting the press makes Qt send the matching release here
    // too.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// Letting go outside the row cancels the tap.
void SettingsSwitchTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap: pressed and let go on the row (the switch takes its own clicks).
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tapped)
        report(!value_);
}

}  // namespace tillora
