/*
 * Sets up the wrapping caption label for a setting; the constructor fixes its font and colour
 * once.
 */
#include "ui/settings/settings_field_label.h"

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

SettingsFieldLabel::SettingsFieldLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
    TilloraType::brand(12.5, {.color = colors::color(colors::ink), .weight = 500}).applyTo(this);
}

}  // namespace tillora
