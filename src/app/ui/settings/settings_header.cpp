/*
 * Builds the top block of a settings page from nested Qt layouts: an icon beside a column of two
 * labels, then an optional control, then a divider. The constructor styles and places everything
 * once; after that only the two label texts change, through setTexts, which also fills in the
 * first texts.
 */
#include "ui/settings/settings_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

SettingsHeader::SettingsHeader(const QString& title, const QString& subtitle, QWidget* bottom, QWidget* parent)
    : QWidget(parent), title_(new QLabel), subtitle_(new QLabel)
{
    setObjectName(QStringLiteral("settings_header"));
    title_->setObjectName(QStringLiteral("settings_title"));
    subtitle_->setObjectName(QStringLiteral("settings_subtitle"));
    subtitle_->setWordWrap(true);
    TilloraType::brand(20, {.color = colors::color(colors::ink)}).applyTo(title_);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12.5}).applyTo(subtitle_);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(glyphLabel(glyphs::settings, 26, colors::color(colors::primary)), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(row);
    // Null leaves the control out. Otherwise addWidget makes it a child of this header, which then
    // owns it.
    if (bottom)
        layout->addWidget(bottom);
    // The layout's own spacing of 12 still applies before the divider, so only the difference is
    // added: 14 - 12 = 2.
    layout->addSpacing(14 - layout->spacing());
    layout->addWidget(makeDivider());
    setTexts(title, subtitle);
}

void SettingsHeader::setTexts(const QString& title, const QString& subtitle)
{
    title_->setText(title);
    subtitle_->setText(subtitle);
}

}  // namespace tillora
