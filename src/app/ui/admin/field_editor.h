#pragma once

#include <QStringList>
#include <QWidget>

#include "data/admin/field_def.h"

class QLabel;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;

// The base of the back-office form's editors: one field, its check, and the
// check's message under it. Checks run only when the form asks (on save);
// the message then stays until the next attempt.
class FieldEditor : public QWidget {
    Q_OBJECT
public:
    explicit FieldEditor(FieldDef field, QWidget* parent = nullptr);

    const FieldDef& field() const { return field_; }

    // Runs the check, shows its message (or takes the last one away), and
    // tells whether it passed.
    virtual bool validate();
    // The message shown under the editor, empty when none.
    QString message() const;

    // While the form saves: by default the whole editor is disabled; text
    // inputs stay editable.
    virtual void setBusy(bool busy);

protected:
    // What the check says, as source texts translated one by one and joined
    // (the label, " ", "is required"); empty when it passes or there is none.
    virtual QStringList check() const { return {}; }
    // Re-reads every shown text in the current language.
    virtual void retranslate() {}

    // The editor's own content goes here, above the message.
    QVBoxLayout* body() const { return body_; }
    // "<label> is required", as the checks say it.
    QStringList requiredMessage() const;
    QString translatedLabel() const;
    // A caption over an input, in the form's small label style.
    static QLabel* makeCaption(QWidget* parent = nullptr);

    void changeEvent(QEvent* event) override;

private:
    void showMessage();

    FieldDef field_;
    QVBoxLayout* body_;
    QLabel* message_;
    QStringList messagePieces_;
};

// The objectName of a field's input: "field." + key.
QString fieldInputName(const QString& key);

}  // namespace tillora
