/*
 * Builds a caption above a line edit and judges the text when check() runs. The constructor and
 * retranslate() share the caption text, which also serves as the input's accessible name.
 */
#include "ui/admin/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/admin/form_number.h"

namespace tillora {

TextField::TextField(FieldDef field, const QString& text, QWidget* parent)
    : FieldEditor(std::move(field), parent), caption_(makeCaption()), input_(new QLineEdit)
{
    // The parameter `field` has been moved from and hides the accessor, hence this->field().
    input_->setObjectName(fieldInputName(this->field().key));
    input_->setText(text);
    if (this->field().type == FieldType::number)
        input_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    else if (this->field().obscure)
        input_->setEchoMode(QLineEdit::Password);
    caption_->setBuddy(input_);
    body()->addWidget(caption_);
    body()->addWidget(input_);
    retranslate();
}

void TextField::setBusy(bool)
{
    // Typing goes on while a save runs.
}

QStringList TextField::check() const
{
    const QString text = input_->text().trimmed();
    // Numbers return before the required test, so a blank one gets whatever readFormNumber makes
    // of it.
    if (field().type == FieldType::number)
        return readFormNumber(text) ? QStringList() : QStringList{QStringLiteral("Enter a number")};
    if (field().required && text.isEmpty())
        return requiredMessage();
    return {};
}

void TextField::retranslate()
{
    caption_->setText(translatedLabel());
    input_->setAccessibleName(caption_->text());
}

}  // namespace tillora
