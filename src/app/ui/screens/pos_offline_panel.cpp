/*
 * Builds the offline selling view: a banner above a product menu and an order pane. showProducts()
 * turns the product list and the search text into one page of the menu: a progress ring, a message
 * or a grid. It runs again when the list, the search or the language changes, and replaces the
 * grid instead of patching it. The grid makes its cards through a callback that reads shown_, and
 * a tapped card adds its product to the cart in the shared container. arrange() moves the same
 * menu and pane between a side-by-side and a stacked layout.
 */
#include "ui/screens/pos_offline_panel.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/offline_cart.h"
#include "data/pos/offline_register.h"
#include "data/repositories/repository_providers.h"
#include "ui/localization.h"
#include "ui/pos/offline_banner.h"
#include "ui/pos/offline_order_pane.h"
#include "ui/pos/offline_product_card.h"
#include "ui/pos/product_grid.h"
#include "ui/pos/product_search.h"
#include "ui/pos/register_error_text.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

// At exactly 920 the parts stand side by side, and the menu gets 920 - 420 - 1 = 499 pixels beside
// the pane and the rule. At 919 they are stacked.
constexpr int kWideFrom = 920;
constexpr int kPaneWidth = 420;
constexpr int kNarrowMenuHeight = 420;

// The divider's colour standing between the menu and the pane (the theme's
// divider role is a horizontal line).
QFrame* verticalRule()
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("offline_rule"));
    line->setStyleSheet(QStringLiteral("QFrame#offline_rule { background: %1; border: none; }")
                            .arg(colors::color(colors::outlineVariant).name()));
    line->setFixedWidth(1);
    return line;
}

}  // namespace

OfflineRegister::OfflineRegister(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      banner_(new OfflineBanner(container)),
      body_(new QWidget),
      menu_(new QWidget),
      search_(makeProductSearch(QStringLiteral("offline_search"), this,
                                [this](const QString& query) {
                                    query_ = query;
                                    showProducts();
                                })),
      menuPages_(new QStackedWidget),
      ring_(new ProgressRing(colors::color(colors::primary), 36, 3.5)),
      messagePage_(new QWidget),
      message_(new QLabel),
      detail_(new QLabel),
      gridArea_(makeBodyScroll(new QWidget, QStringLiteral("offline_grid_area"))),
      pane_(new OfflineOrderPane(container)),
      rule_(nullptr),
      narrowScroll_(nullptr)
{
    setObjectName(QStringLiteral("pos_offline_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(banner_);
    column->addWidget(body_, 1);
    new QVBoxLayout(body_);
    body_->layout()->setContentsMargins(0, 0, 0, 0);

    // The product menu: search, then the grid or what stands for it.
    menu_->setObjectName(QStringLiteral("offline_menu"));
    auto* menuColumn = new QVBoxLayout(menu_);
    menuColumn->setContentsMargins(12, 12, 12, 12);
    menuColumn->setSpacing(10);
    menuColumn->addWidget(search_);
    menuColumn->addWidget(menuPages_, 1);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(ring_, 0, Qt::AlignCenter);
    // This page must be added first, because showProducts() selects it by index 0.
    menuPages_->addWidget(loading);

    messagePage_->setObjectName(QStringLiteral("offline_menu_message"));
    auto* messageColumn = new QVBoxLayout(messagePage_);
    messageColumn->setContentsMargins(24, 0, 24, 0);
    messageColumn->setSpacing(8);
    messageColumn->addStretch(1);
    message_->setObjectName(QStringLiteral("offline_menu_title"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 16, .weight = 600}).applyTo(message_);
    messageColumn->addWidget(message_);
    detail_->setObjectName(QStringLiteral("offline_menu_detail"));
    detail_->setTextFormat(Qt::PlainText);
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(detail_);
    messageColumn->addWidget(detail_);
    messageColumn->addStretch(1);
    menuPages_->addWidget(messagePage_);

    // The viewport is watched instead of this widget because its width is what the grid is laid
    // out to, and it can change without the panel resizing, for example when a scroll bar appears.
    gridArea_->viewport()->installEventFilter(this);
    connect(gridArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleRows(); });
    menuPages_->addWidget(gridArea_);
    arrange();

    // The guarded pointer makes a late notification harmless once the panel is destroyed. The
    // first fill comes from retranslate() below.
    products_ = container_.listen(
        productListProvider,
        [self = QPointer<OfflineRegister>(this)](const state::AsyncValue<std::vector<Product>>*,
                                                 const state::AsyncValue<std::vector<Product>>&) {
            if (self)
                self->showProducts();
        },
        false);
    retranslate();
}

QString OfflineRegister::menuMessage() const
{
    return menuPages_->currentWidget() == messagePage_ ? message_->text() : QString();
}

QString OfflineRegister::menuDetail() const
{
    // isHidden() reports whether the label itself was hidden, so the detail can be read even while
    // the panel is not on screen. isVisible() would be false then.
    return menuPages_->currentWidget() == messagePage_ && !detail_->isHidden() ? detail_->text() : QString();
}

ProductGrid* OfflineRegister::grid() const
{
    return grid_;
}

std::vector<OfflineProductCard*> OfflineRegister::cards() const
{
    std::vector<OfflineProductCard*> cards;
    if (!grid_)
        return cards;
    // Covers just the tiles the grid has built so far, so the result can be shorter than shown_.
    for (QWidget* tile : grid_->builtWidgets()) {
        if (auto* card = qobject_cast<OfflineProductCard*>(tile))
            cards.push_back(card);
    }
    return cards;
}

// Picks the menu page in a fixed order: error, loading, no active product, no match, grid. Each
// early return leaves grid_ null, which the layout and scroll handlers take as nothing to do.
void OfflineRegister::showProducts()
{
    const AppLocalizations l10n = l10nOf(this);
    const state::AsyncValue<std::vector<Product>>& value = container_.read(productListProvider);
    const auto showMessage = [&](MenuView view, const QString& title, const QString& detail) {
        menuView_ = view;
        message_->setText(title);
        detail_->setText(detail);
        detail_->setVisible(!detail.isEmpty());
        menuPages_->setCurrentWidget(messagePage_);
    };
    // The old grid is let go before shown_ is cleared, since its card callback looks products up
    // in shown_ by index and would find the wrong ones or throw.
    if (grid_) {
        grid_->deleteLater();
        grid_ = nullptr;
    }
    shown_.clear();
    if (value.isError()) {
        showMessage(MenuView::failed, registerErrorText(value.error(), QStringLiteral("offline products")), QString());
        return;
    }
    const std::vector<Product>* rows = value.valueOrNull();
    if (!rows) {
        menuView_ = MenuView::loading;
        menuPages_->setCurrentIndex(0);
        return;
    }
    // Tells an empty catalog from an empty search. Three inactive products give the no-catalog
    // message whatever the query is; three active ones that all fail the query give the no-match
    // message.
    bool anyActive = false;
    for (const Product& product : *rows) {
        if (!product.isActive)
            continue;
        anyActive = true;
        // Only the name is lower-cased here, so query_ has to be in lower case already. The search
        // runs on the name in the current language, which is why a language change must filter
        // again.
        if (query_.isEmpty() || l10n.name(product.name).toLower().contains(query_))
            shown_.push_back(product);
    }
    if (!anyActive) {
        showMessage(MenuView::noCatalog, l10n.t(QStringLiteral("No catalog on this device yet")),
                    l10n.t(QStringLiteral("Connect once to sync your products, then they'll be available offline.")));
        return;
    }
    if (shown_.empty()) {
        showMessage(MenuView::noMatch, l10n.t(QStringLiteral("No products match your search.")), QString());
        return;
    }
    menuView_ = MenuView::products;
    std::vector<Json> entries;
    entries.reserve(shown_.size());
    // The grid takes JSON entries, so each one carries just a position in shown_. With two
    // products the entries are {"index": 0} and {"index": 1}, and the second builds its card from
    // shown_[1].
    for (std::size_t i = 0; i < shown_.size(); ++i)
        entries.push_back(Json{{"index", i}});
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    grid_ = new ProductGrid(
        std::move(entries), true,
        [this](const Json& entry, QWidget* parent) -> QWidget* {
            const Product& product = shown_.at(entry.at("index").get<std::size_t>());
            const AppLocalizations l10n = l10nOf(this);
            const QString price = container_.read(offlineRegisterSettingsProvider).format(l10n.lang(), product.price);
            auto* card = new OfflineProductCard(product, price, l10n, parent);
            // The product is captured by value, so the tap does not depend on shown_, which a
            // later search or list change clears.
            connect(card, &OfflineProductCard::tapped, this, [this, product] {
                container_.notifier(offlineCartProvider)->addProduct(product);
            });
            return card;
        },
        content);
    contentColumn->addWidget(grid_);
    contentColumn->addStretch(1);
    // QScrollArea deletes the widget it held before, so the previous content goes here and no
    // pointer into it may be used afterwards.
    gridArea_->setWidget(content);
    menuPages_->setCurrentWidget(gridArea_);
    // A new grid has not been given a width yet, and the viewport may keep its size, so no resize
    // event can be relied on to lay it out.
    layOutGrid();
}

void OfflineRegister::layOutGrid()
{
    if (!grid_)
        return;
    grid_->layOut(gridArea_->viewport()->width(), textScaleOf(this));
    // Applies the new positions at once. Otherwise the visible rows would be worked out from the
    // geometry before this layout.
    gridArea_->widget()->layout()->activate();
    showVisibleRows();
}

void OfflineRegister::showVisibleRows()
{
    if (!grid_)
        return;
    grid_->showRowsSeenIn(*gridArea_);
}

bool OfflineRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridArea_->viewport() && event->type() == QEvent::Resize)
        layOutGrid();
    return QWidget::eventFilter(watched, event);
}

void OfflineRegister::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Switches the layout when the width crosses kWideFrom, and reuses menu_ and pane_ so that their
// state, such as the typed search, survives.
void OfflineRegister::arrange()
{
    const bool wide = width() >= kWideFrom;
    // arranged_ lets the first call through whatever wide_ holds; after that, resizes on the same
    // side of the limit cost nothing.
    if (arranged_ && wide == wide_)
        return;
    arranged_ = true;
    wide_ = wide;
    // Take the two parts out of the layout they were in, then build the other.
    menu_->setParent(nullptr);
    pane_->setParent(nullptr);
    // A widget can have just one layout, so the old one must go before a new one is installed.
    // Deleting a layout does not delete the widgets in it.
    delete body_->layout();
    if (rule_)
        rule_->deleteLater();
    // Safe for the menu and the pane only because they were taken out above; still inside, they
    // would be destroyed along with the scroll area.
    if (narrowScroll_) {
        narrowScroll_->deleteLater();
        narrowScroll_ = nullptr;
    }
    if (wide) {
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Undoes the fixed height of the stacked layout, which had set both the minimum and the
        // maximum.
        menu_->setMinimumHeight(0);
        menu_->setMaximumHeight(QWIDGETSIZE_MAX);
        pane_->setFixedWidth(kPaneWidth);
        pane_->setScrollsLines(true);
        rule_ = verticalRule();
        row->addWidget(menu_, 1);
        row->addWidget(rule_);
        row->addWidget(pane_);
    } else {
        auto* outer = new QVBoxLayout(body_);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* stacked = new QVBoxLayout(content);
        stacked->setContentsMargins(0, 0, 0, 0);
        stacked->setSpacing(0);
        // The page scrolls as a whole here, so the menu needs a height of its own, and the grid
        // keeps scrolling inside it.
        menu_->setFixedHeight(kNarrowMenuHeight);
        // Lifts the fixed 420 of the wide layout, so the pane can take the full width.
        pane_->setMinimumWidth(0);
        pane_->setMaximumWidth(QWIDGETSIZE_MAX);
        pane_->setScrollsLines(false);
        rule_ = makeDivider();
        stacked->addWidget(menu_);
        stacked->addWidget(rule_);
        stacked->addWidget(pane_);
        stacked->addStretch(1);
        narrowScroll_ = makeBodyScroll(content, QStringLiteral("offline_narrow_scroll"));
        outer->addWidget(narrowScroll_);
    }
    // Changing a widget's parent hides it, so both parts have to be shown again after the move.
    menu_->show();
    pane_->show();
}

void OfflineRegister::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void OfflineRegister::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search Products…")));
    // Product names, prices and messages depend on the language too, so the whole menu is rebuilt
    // and not just the placeholder.
    showProducts();
}

}  // namespace tillora
