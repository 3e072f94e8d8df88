/*
 * Builds one panel holding an Arabic and an English input for the same field, filled from the two
 * entries of a locale map. The constructor lays out the widgets without label text, and
 * retranslate() then supplies every translated caption. check() reads the English input alone.
 */
#include "ui/admin/translatable_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/admin/lang_tag.h"
#include "ui/admin/locale_map.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

TranslatableField::TranslatableField(FieldDef field, const Json& localeMap, QWidget* parent)
    : FieldEditor(std::move(field), parent),
      title_(new ElidedLabel),
      arabicCaption_(makeCaption()),
      englishCaption_(makeCaption()),
      arabic_(new QLineEdit(localeEntry(localeMap, "ar"))),
      english_(new QLineEdit(localeEntry(localeMap, "en")))
{
    // The parameter `field` was moved into the base and hides the accessor, so the stored
    // definition is read through this->field(). For the key "name" the inputs become
    // "i18n.name.ar" and "i18n.name.en".
    const QString& key = this->field().key;
    arabic_->setObjectName(QStringLiteral("i18n.") + key + QStringLiteral(".ar"));
    english_->setObjectName(QStringLiteral("i18n.") + key + QStringLiteral(".en"));

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("i18n.") + key);
    panel->setProperty("tilloraRole", QStringLiteral("tinted"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(glyphLabel(glyphs::translate, 18, colors::color(colors::primary)));
    title_->setObjectName(panel->objectName() + QStringLiteral(".title"));
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    header->addWidget(title_);
    if (this->field().required) {
        auto* star = new QLabel(QStringLiteral(" *"));
        star->setObjectName(panel->objectName() + QStringLiteral(".required"));
        TilloraType::brand(14, {.color = colors::color(colors::error), .weight = 600}).applyTo(star);
        header->addWidget(star);
    }
    header->addStretch(1);
    layout->addLayout(header);

    layout->addWidget(arabicCaption_);
    layout->addWidget(languageInputRow(arabic_, QStringLiteral("ع"), true));
    layout->addWidget(englishCaption_);
    layout->addWidget(languageInputRow(english_, QStringLiteral("EN"), false));
    arabicCaption_->setBuddy(arabic_);
    englishCaption_->setBuddy(english_);
    body()->addWidget(panel);
    // Runs last because it writes to the title and both captions, which have no text until then.
    retranslate();
}

void TranslatableField::setBusy(bool)
{
    // Typing goes on while a save runs.
}

QStringList TranslatableField::check() const
{
    // Blank means empty after trimming, so spaces alone fail. The message is a list of pieces that
    // starts with the label as defined, not translatedLabel(); for the label "Name" they join to
    // "Name — English is required".
    if (field().required && english_->text().trimmed().isEmpty())
        return {field().label, QStringLiteral(" — "), QStringLiteral("English"), QStringLiteral(" "),
                QStringLiteral("is required")};
    return {};
}

void TranslatableField::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    const QString label = translatedLabel();
    title_->setText(label);
    // The title may be elided, so the tooltip carries the full label.
    title_->setToolTip(label);
    arabicCaption_->setText(l10n.t(QStringLiteral("Arabic")));
    englishCaption_->setText(l10n.t(QStringLiteral("English")));
    // Built from the caption texts, so the captions must be set first; otherwise the accessible
    // names would keep the previous language.
    arabic_->setAccessibleName(label + QStringLiteral(" — ") + arabicCaption_->text());
    english_->setAccessibleName(label + QStringLiteral(" — ") + englishCaption_->text());
}

}  // namespace tillora
