/*
 * Stacks a caption, an editor and an optional help text into one widget. The editor comes
 * ready-made from the caller, and the layout makes it a child of the field, which from then on
 * deletes it.
 */
#include "ui/settings/settings_field.h"

#include <QVBoxLayout>

#include "ui/settings/settings_field_label.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

QLabel* makeSettingsHelp(const QString& text, QWidget* parent)
{
    auto* help = new QLabel(text, parent);
    help->setObjectName(QStringLiteral("settings_help"));
    help->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(help);
    return help;
}

SettingsField::SettingsField(const QString& label, const QString& help, QWidget* editor, QWidget* parent)
    : QWidget(parent), label_(new SettingsFieldLabel(label)), editor_(editor)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label_);
    layout->addWidget(editor_);
    if (!help.isEmpty()) {
        help_ = makeSettingsHelp(help);
        layout->addWidget(help_);
    }
    // As its buddy, the editor gets the focus when a shortcut marked with "&" in the label is
    // pressed.
    label_->setBuddy(editor_);
}

}  // namespace tillora
