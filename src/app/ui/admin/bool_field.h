#pragma once

#include <functional>

#include "ui/admin/field_editor.h"

class QLabel;

namespace tillora {

class ToggleSwitch;

// A switch row titled with the field's label; each toggle hands the new
// state to the form. No check.
class BoolField : public FieldEditor {
    Q_OBJECT
public:
    BoolField(FieldDef field, bool on, std::function<void(bool)> changed, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return switch_; }

protected:
    void retranslate() override;

private:
    QLabel* title_;
    ToggleSwitch* switch_;
};

}  // namespace tillora
