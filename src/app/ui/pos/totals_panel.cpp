#include "ui/pos/totals_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

namespace {
constexpr int kEmbeddedMenuHeight = 420;
}  // namespace

TotalsPanel::TotalsPanel(QWidget* parent)
    : QWidget(parent),
      scroll_(new QScrollArea),
      column_(nullptr),
      title_(new QLabel),
      itemsLabel_(new QLabel),
      items_(new QLabel),
      totalLabel_(new QLabel),
      total_(new QLabel)
{
    setObjectName(QStringLiteral("pos_totals_panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_->setObjectName(QStringLiteral("pos_totals_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("pos_order_summary"));
    card->setProperty("tilloraRole", QStringLiteral("card"));
    auto* rows = new QGridLayout(card);
    rows->setContentsMargins(16, 14, 16, 14);
    rows->setVerticalSpacing(8);
    title_->setObjectName(QStringLiteral("pos_order_title"));
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    rows->addWidget(title_, 0, 0, 1, 2);
    for (QLabel* label : {itemsLabel_, totalLabel_})
        TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(label);
    items_->setObjectName(QStringLiteral("pos_order_items"));
    total_->setObjectName(QStringLiteral("pos_order_total"));
    for (QLabel* value : {items_, total_}) {
        TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(value);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    }
    rows->addWidget(itemsLabel_, 1, 0);
    rows->addWidget(items_, 1, 1);
    rows->addWidget(totalLabel_, 2, 0);
    rows->addWidget(total_, 2, 1);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(16, 0, 16, 0);
    padded->addWidget(card);
    column_->addLayout(padded);
    column_->addStretch(1);
    scroll_->setWidget(content);
    redraw();
}

void TotalsPanel::showState(const PosState& state, bool embeddedMenu, bool tall)
{
    state_ = state;
    embeddedMenu_ = embeddedMenu;
    tall_ = tall;
    redraw();
}

void TotalsPanel::embedMenu(QWidget* menu)
{
    if (menu_ == menu)
        return;
    if (menu_ && menu_->parentWidget() && column_->indexOf(menu_) >= 0)
        column_->removeWidget(menu_);
    menu_ = menu;
    if (menu) {
        menu->setMinimumHeight(kEmbeddedMenuHeight);
        menu->setMaximumHeight(kEmbeddedMenuHeight);
        column_->insertWidget(0, menu);
        menu->show();
    }
}

void TotalsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        redraw();
}

void TotalsPanel::redraw()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Order")));
    itemsLabel_->setText(l10n.t(QStringLiteral("Items")));
    totalLabel_->setText(l10n.t(QStringLiteral("Total")));
    items_->setText(state_ ? QString::number(state_->itemCount()) : QStringLiteral("0"));
    total_->setText(state_ ? state_->fmt("total") : QString());
}

}  // namespace tillora
