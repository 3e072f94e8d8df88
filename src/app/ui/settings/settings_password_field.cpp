/*
 * Adds masking to a SettingsField whose editor is a line edit. hidden_ is the single source for
 * the echo mode, the eye icon and its tip: the eye button flips it through setMasked, and
 * showState applies it, also after a locale change. Typed text goes straight to the onChange
 * callback and no copy is kept beside the input.
 */
#include "ui/settings/settings_password_field.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

QLineEdit* secretInput(const QString& identity, const QString& startText)
{
    auto* input = new QLineEdit(startText);
    input->setObjectName(identity);
    // No suggestions, no corrections, nothing a platform keyboard would learn.
    input->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                               | Qt::ImhHiddenText);
    return input;
}

}  // namespace

// The input is made before the base class is constructed and handed to it; the cast is valid
// because editor() gives back that same line edit.
SettingsPasswordField::SettingsPasswordField(const QString& identity, const QString& label, const QString& help,
    const QString& startText, std::function<void(const QString&)> onChange, QWidget* parent)
    : SettingsField(label, help, secretInput(identity, startText), parent),
      input_(static_cast<QLineEdit*>(editor()))
{
    eye_ = input_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(identity + QStringLiteral(".eye"));
    connect(eye_, &QAction::triggered, this, [this] { setMasked(!hidden_); });
    // textEdited fires for the user's edits only, so the start text or a later setText in code is
    // not reported as a change.
    connect(input_, &QLineEdit::textEdited, this, [onChange = std::move(onChange)](const QString& text) {
        if (onChange)
            onChange(text);
    });
    showState();
}

void SettingsPasswordField::setMasked(bool masked)
{
    hidden_ = masked;
    showState();
}

void SettingsPasswordField::changeEvent(QEvent* event)
{
    SettingsField::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        showState();
}

void SettingsPasswordField::showState()
{
    const AppLocalizations l10n = l10nOf(this);
    input_->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
    // Icon and tip name what a click will do, not the present state: while the text is hidden they
    // offer to show it.
    eye_->setIcon(glyphIcon(hidden_ ? glyphs::visibility : glyphs::visibilityOff, colors::color(colors::muted)));
    const QString tip = l10n.t(hidden_ ? QStringLiteral("Show") : QStringLiteral("Hide"));
    eye_->setToolTip(tip);
    eye_->setText(tip);
}

}  // namespace tillora
