/*
 * Builds the top of a list page: a title row, a subtitle and a search row, stacked in one column.
 * It sets up looks, names and starting visibility but connects no signals and sets no texts. The
 * owner reaches the parts through the accessors, fills them, and shows the count and the clear
 * action when they apply.
 */
#include "ui/admin/list_header.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

ListHeader::ListHeader(const QString& name, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel),
      count_(new QLabel),
      subtitle_(new QLabel),
      add_(new QPushButton),
      search_(new QLineEdit),
      clear_(nullptr),
      searchRow_(new QHBoxLayout)
{
    setObjectName(name + QStringLiteral("_header"));
    setProperty("tilloraRole", QStringLiteral("listArea"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    title_->setObjectName(name + QStringLiteral("_title"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 22, .weight = 600}).applyTo(title_);
    count_->setObjectName(name + QStringLiteral("_count"));
    count_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 11px; padding: 2px 10px;")
                              .arg(colors::color(colors::primaryContainer).name(),
                                   colors::color(colors::onPrimaryContainer).name()));
    TilloraType::text({.size = 12, .weight = 600}).applyTo(count_);
    // Hidden at the start, as the badge's padding and background would show even without a number.
    count_->hide();
    add_->setObjectName(name + QStringLiteral("_add"));
    add_->setIcon(glyphIcon(glyphs::add, colors::color(colors::white)));
    add_->setIconSize(QSize(20, 20));
    add_->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(title_);
    titleRow->addWidget(count_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so pushes the add button to the far side.
    titleRow->addStretch(1);
    titleRow->addWidget(add_, 0, Qt::AlignVCenter);
    subtitle_->setObjectName(name + QStringLiteral("_subtitle"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(subtitle_);
    search_->setObjectName(name + QStringLiteral("_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    // The line edit creates and owns this action, which is why clear_ starts as null and is set
    // here.
    clear_ = search_->addAction(glyphIcon(glyphs::close, colors::color(colors::muted)), QLineEdit::TrailingPosition);
    clear_->setObjectName(name + QStringLiteral("_clear"));
    clear_->setVisible(false);
    searchRow_->setSpacing(10);
    // The factor 3 matters once filters join the row: beside one filter of factor 1, the search
    // field gets about three quarters of the width.
    searchRow_->addWidget(search_, 3);
    layout->addLayout(titleRow);
    layout->addWidget(subtitle_);
    layout->addSpacing(8);
    layout->addLayout(searchRow_);
}

}  // namespace tillora
