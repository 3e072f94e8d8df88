#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "ui/admin/field_editor.h"

class QComboBox;
class QLabel;

namespace tillora {

// A drop-down of the field's options in their order, each showing its
// translated label and standing for its value; it starts on the stored
// choice. Choosing hands the option's value to the form. Its check (always)
// wants a non-empty choice. Disabled while the form saves.
class SelectField : public FieldEditor {
    Q_OBJECT
public:
    SelectField(FieldDef field, std::optional<QString> chosen, std::function<void(const QString&)> changed,
        QWidget* parent = nullptr);

    QComboBox* combo() const { return combo_; }

protected:
    QStringList check() const override;
    void retranslate() override;

private:
    QLabel* caption_;
    QComboBox* combo_;
    std::optional<QString> chosen_;
};

// A drop-down of `options` (translated labels, values as item data),
// starting on `chosen` (no choice when it is none of them);
// `changed` gets each value the user picks.
QComboBox* makeOptionCombo(const std::vector<FieldOption>& options, const std::optional<QString>& chosen,
    std::function<void(const QString&)> changed, QWidget* parent = nullptr);
// Translates the labels of a combo made by makeOptionCombo.
void retranslateOptionCombo(QComboBox* combo, const std::vector<FieldOption>& options);

}  // namespace tillora
