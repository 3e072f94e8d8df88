/*
 * Offers a field's options as a combo box whose items carry the value as data and the translated
 * label as text. The user's pick goes into chosen_ and then to the form's callback, and check()
 * judges chosen_ rather than the combo. The two free functions work without the field.
 */
#include "ui/admin/select_field.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/localization.h"

namespace tillora {

QComboBox* makeOptionCombo(const std::vector<FieldOption>& options, const std::optional<QString>& chosen,
    std::function<void(const QString&)> changed, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (const FieldOption& option : options)
        combo->addItem(option.label, option.value);
    // Qt selects the first item added to an empty combo, so no choice has to be set explicitly.
    // findData() also gives -1 for a value that is not among the options.
    combo->setCurrentIndex(chosen ? combo->findData(*chosen) : -1);
    retranslateOptionCombo(combo, options);
    // Only the user's picks: filling and translating the items are no choice.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, changed = std::move(changed)](int index) {
        if (changed && index >= 0)
            changed(combo->itemData(index).toString());
    });
    return combo;
}

// Items and options are matched by position, so `options` must keep the order the combo was filled
// with. The values and the selection stay untouched.
void retranslateOptionCombo(QComboBox* combo, const std::vector<FieldOption>& options)
{
    const AppLocalizations l10n = l10nOf(combo);
    for (int i = 0; i < combo->count() && size_t(i) < options.size(); ++i)
        combo->setItemText(i, l10n.t(options[size_t(i)].label));
}

SelectField::SelectField(FieldDef field, std::optional<QString> chosen, std::function<void(const QString&)> changed,
    QWidget* parent)
    : FieldEditor(std::move(field), parent), caption_(makeCaption()), chosen_(std::move(chosen))
{
    // The parameter `field` has been moved into the base class, so the stored definition is read
    // through this->field().
    combo_ = makeOptionCombo(this->field().options, chosen_, [this, changed = std::move(changed)](const QString& value) {
        chosen_ = value;
        if (changed)
            changed(value);
    });
    combo_->setObjectName(fieldInputName(this->field().key));
    caption_->setBuddy(combo_);
    body()->addWidget(caption_);
    body()->addWidget(combo_);
    retranslate();
}

QStringList SelectField::check() const
{
    if (!chosen_ || chosen_->isEmpty())
        return requiredMessage();
    return {};
}

void SelectField::retranslate()
{
    caption_->setText(translatedLabel());
    combo_->setAccessibleName(caption_->text());
    retranslateOptionCombo(combo_, field().options);
}

}  // namespace tillora
