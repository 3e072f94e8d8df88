/*
 * Lays out one form field as a body for the subclass's input with a message label below.
 * validate() stores what the subclass's check() returns and shows it; an empty list means the
 * field passed. The pieces are kept untranslated, so a language change can build the same message
 * again without running the check.
 */
#include "ui/admin/field_editor.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

FieldEditor::FieldEditor(FieldDef field, QWidget* parent)
    : QWidget(parent), field_(std::move(field)), body_(new QVBoxLayout), message_(new QLabel)
{
    // Reads field_ and not the parameter, which has been moved from by now.
    setObjectName(QStringLiteral("editor.") + field_.key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(6);
    layout->addLayout(body_);
    message_->setObjectName(QStringLiteral("field.") + field_.key + QStringLiteral(".message"));
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::error), .size = 12}).applyTo(message_);
    // Hidden explicitly, so that showing the editor does not show an empty label with it.
    message_->hide();
    layout->addWidget(message_);
}

bool FieldEditor::validate()
{
    messagePieces_ = check();
    showMessage();
    return messagePieces_.isEmpty();
}

QString FieldEditor::message() const
{
    // isHidden() asks about the label itself; isVisible() would also be false while the form
    // around it is not shown.
    return message_->isHidden() ? QString() : message_->text();
}

void FieldEditor::setBusy(bool busy)
{
    setEnabled(!busy);
}

QStringList FieldEditor::requiredMessage() const
{
    return {field_.label, QStringLiteral(" "), QStringLiteral("is required")};
}

QString FieldEditor::translatedLabel() const
{
    return l10nOf(this).t(field_.label);
}

QLabel* FieldEditor::makeCaption(QWidget* parent)
{
    auto* caption = new QLabel(parent);
    caption->setTextFormat(Qt::PlainText);
    TilloraType::brand(13, {.color = colors::color(colors::muted), .weight = 500}).applyTo(caption);
    return caption;
}

void FieldEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        showMessage();
    }
}

void FieldEditor::showMessage()
{
    const AppLocalizations l10n = l10nOf(this);
    QString text;
    for (const QString& piece : messagePieces_)
        text += l10n.t(piece);
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

QString fieldInputName(const QString& key)
{
    return QStringLiteral("field.") + key;
}

}  // namespace tillora
