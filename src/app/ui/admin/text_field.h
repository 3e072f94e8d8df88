#pragma once

#include "ui/admin/field_editor.h"

class QLabel;
class QLineEdit;

namespace tillora {

// A one-line text or number field under its label. A text field's check
// (only when required) wants a non-blank text; a number field's (always)
// wants a text that reads as a number. Hidden while typed when the field is
// obscure (numbers never are). It stays editable while the form saves.
class TextField : public FieldEditor {
    Q_OBJECT
public:
    TextField(FieldDef field, const QString& text, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }

    void setBusy(bool busy) override;

protected:
    QStringList check() const override;
    void retranslate() override;

private:
    QLabel* caption_;
    QLineEdit* input_;
};

}  // namespace tillora
