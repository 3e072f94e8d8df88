#pragma once

#include "ui/admin/field_editor.h"
#include "json/json.h"

class QLabel;
class QLineEdit;

namespace tillora {

class ElidedLabel;

// A translatable field: a tinted panel with the label (and a red " *" when
// required), then the Arabic input (right to left) and the English one
// (left to right), identified as "i18n." + key + ".ar" and ".en". Its check
// (only when required) wants the English text; the Arabic has none. Both
// stay editable while the form saves.
class TranslatableField : public FieldEditor {
    Q_OBJECT
public:
    // Starts with the map's "ar" and "en" entries.
    TranslatableField(FieldDef field, const Json& localeMap, QWidget* parent = nullptr);

    QLineEdit* arabic() const { return arabic_; }
    QLineEdit* english() const { return english_; }

    void setBusy(bool busy) override;

protected:
    QStringList check() const override;
    void retranslate() override;

private:
    ElidedLabel* title_;
    QLabel* arabicCaption_;
    QLabel* englishCaption_;
    QLineEdit* arabic_;
    QLineEdit* english_;
};

}  // namespace tillora
