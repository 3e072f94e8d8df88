#pragma once

#include <functional>

#include "ui/settings/settings_field.h"

class QAction;
class QLineEdit;

namespace tillora {

// A secret setting: a masked text field (named `identity`, so a reload makes
// a new one, masked again) with an eye button at its end that shows or
// hides the text. Every change reports the whole text. The text is never
// written anywhere but to `onChange`.
class SettingsPasswordField : public SettingsField {
    Q_OBJECT
public:
    SettingsPasswordField(const QString& identity, const QString& label, const QString& help, const QString& startText,
        std::function<void(const QString&)> onChange, QWidget* parent = nullptr);

    bool isMasked() const { return hidden_; }
    void setMasked(bool masked);
    QLineEdit* input() const { return input_; }
    // The eye button, named "<identity>.eye".
    QAction* eye() const { return eye_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();

    QLineEdit* input_;
    QAction* eye_;
    bool hidden_ = true;
};

}  // namespace tillora
