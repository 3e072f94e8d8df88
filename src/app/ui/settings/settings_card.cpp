/*
 * Builds a titled box for a block of settings: a head row with an optional icon beside the two
 * texts, a divider, and a column that starts empty. The constructor lays all of this out once.
 * Callers then fill the column through addChild, and widgets appear in the order they were added.
 */
#include "ui/settings/settings_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

SettingsCard::SettingsCard(const QString& title, const QString& subtitle, std::optional<char16_t> glyph, QWidget* parent)
    : QFrame(parent), title_(new QLabel(title)), subtitle_(new QLabel(subtitle)), children_(new QVBoxLayout)
{
    setProperty("tilloraRole", "card");
    title_->setObjectName(QStringLiteral("settings_card_title"));
    title_->setWordWrap(true);
    TilloraType::brand(16, {.color = colors::color(colors::ink)}).applyTo(title_);
    subtitle_->setObjectName(QStringLiteral("settings_card_subtitle"));
    subtitle_->setWordWrap(true);
    subtitle_->setVisible(!subtitle.isEmpty());
    TilloraType::text({.color = colors::color(colors::muted), .size = 12.5}).applyTo(subtitle_);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(10);
    // No placeholder is added without a glyph, so the texts then start at the left margin.
    if (glyph)
        head->addWidget(glyphLabel(*glyph, 18, colors::color(colors::primary)), 0, Qt::AlignTop);
    head->addLayout(texts, 1);

    children_->setContentsMargins(0, 0, 0, 0);
    children_->setSpacing(16);
    // The labels were created without a parent. Joining the layout of this card makes them its
    // children, so Qt deletes them with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(14);
    layout->addLayout(head);
    layout->addWidget(makeDivider());
    layout->addLayout(children_);
}

void SettingsCard::addChild(QWidget* child)
{
    children_->addWidget(child);
}

}  // namespace tillora
