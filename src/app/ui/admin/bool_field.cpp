/*
 * Puts a wrapping title beside a switch and passes each toggle to the callback given at
 * construction. The starting state is set before the signal is connected, so building the field
 * reports no change.
 */
#include "ui/admin/bool_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {

BoolField::BoolField(FieldDef field, bool on, std::function<void(bool)> changed, QWidget* parent)
    : FieldEditor(std::move(field), parent), title_(new QLabel), switch_(new ToggleSwitch)
{
    // The parameter `field` has been moved from and hides the accessor, hence `this->`.
    switch_->setObjectName(fieldInputName(this->field().key));
    switch_->setChecked(on);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15}).applyTo(title_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title_, 1);
    row->addWidget(switch_);
    body()->addLayout(row);
    connect(switch_, &ToggleSwitch::toggled, this, [changed = std::move(changed)](bool state) {
        // Calling an empty std::function would throw.
        if (changed)
            changed(state);
    });
    retranslate();
}

void BoolField::retranslate()
{
    title_->setText(translatedLabel());
    switch_->setAccessibleName(title_->text());
}

}  // namespace tillora
