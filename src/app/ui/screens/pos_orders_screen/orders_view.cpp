/*
 * Shows a branch's orders in four tabs under one order-type filter, driven by state providers. A
 * change in any of the three order providers leads to showLists(), which reads all of them afresh,
 * turns each state into a ServerTabAnswer through answerOf() and hands it to its tab together with
 * the current filter. Choosing a type takes the same path with the data already held, while a
 * refresh only invalidates the providers and lets the subscriptions bring the new answers back.
 * Buttons, pages and the Tab enum share one numbering, so their order must stay in step.
 */
#include "ui/screens/pos_orders_screen/orders_view.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_order_lists.h"
#include "data/remote/api_exception.h"
#include "data/sync/pending_push_count.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/order_type_filter.h"
#include "ui/screens/pos_orders_screen/orders_tab_button.h"
#include "ui/screens/pos_orders_screen/queued_tab.h"
#include "ui/screens/pos_orders_screen/server_orders_tab.h"
#include "ui/theme_colors.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Indexed by button id, in the order of OrdersView::Tab. Each entry is the key for translation
// and, lower-cased, the end of the button's object name, for example "orders_tab_active";
// rewording one changes both.
const char* const kTabLabels[] = {"Active", "Upcoming", "Completed", "Queued"};

// The error is tested before the value, so a state that holds both is shown as failed.
ServerTabAnswer answerOf(const state::AsyncValue<OrderTab>& value)
{
    // A reload keeps what the tab showed until its answer comes.
    if (value.hasError())
        return {ServerTabAnswer::Kind::failed, value.error()};
    // Neither an error nor a value means nothing has arrived yet, and the default answer stands
    // for that.
    if (!value.hasValue())
        return {};
    const std::shared_ptr<const OrderTab>& tab = value.sharedValue();
    if (tab->forbidden)
        return {ServerTabAnswer::Kind::forbidden};
    // The raw pointer to the list points into the shared tab and is valid only while that tab
    // lives, so the answer carries the shared pointer beside it.
    return {ServerTabAnswer::Kind::orders, nullptr, tab, &tab->orders};
}

// An exception_ptr can't be inspected directly, so it is rethrown and sorted by type. It must not
// be null; answerOf() calls this only after hasError().
bool isForbidden(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return failure.statusCode() == 403;
    } catch (const std::exception&) {
        return false;
    }
}

// The completed orders arrive as a bare list with no forbidden flag, so here a refusal shows up as
// an error: status 403 becomes the forbidden answer, and other errors stay failures.
ServerTabAnswer answerOf(const state::AsyncValue<std::vector<Json>>& value)
{
    if (value.hasError()) {
        if (isForbidden(value.error()))
            return {ServerTabAnswer::Kind::forbidden};
        return {ServerTabAnswer::Kind::failed, value.error()};
    }
    if (!value.hasValue())
        return {};
    const std::shared_ptr<const std::vector<Json>>& orders = value.sharedValue();
    return {ServerTabAnswer::Kind::orders, nullptr, orders, orders.get()};
}

}  // namespace

OrdersView::OrdersView(state::Container& container, std::function<void()> leaveAfterEdit, QWidget* parent)
    : QWidget(parent), container_(container), group_(new QButtonGroup(this)), refresh_(new QToolButton),
      filterBar_(new TypeFilterBar([this](std::optional<Json> type) { selectType(std::move(type)); })),
      pages_(new QStackedWidget), queued_(nullptr)
{
    setObjectName(QStringLiteral("orders_view"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("orders_tab_bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    barRow->setSpacing(0);
    auto* tabsRow = new QWidget;
    auto* tabsLayout = new QHBoxLayout(tabsRow);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    group_->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        auto* tab = new OrdersTabButton;
        tab->setObjectName(QStringLiteral("orders_tab_") + QString::fromLatin1(kTabLabels[i]).toLower());
        // The id given here is also the page index, which lets idClicked drive setCurrentIndex
        // directly below.
        group_->addButton(tab, i);
        tabsLayout->addWidget(tab);
        tabs_.push_back(tab);
    }
    tabsLayout->addStretch(1);
    auto* tabsScroll = new QScrollArea;
    tabsScroll->setFrameShape(QFrame::NoFrame);
    tabsScroll->setWidgetResizable(true);
    tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->setFixedHeight(46);
    tabsScroll->setWidget(tabsRow);
    tabsScroll->viewport()->setAutoFillBackground(false);
    tabsRow->setAutoFillBackground(false);
    barRow->addWidget(tabsScroll, 1);
    refresh_->setObjectName(QStringLiteral("orders_refresh"));
    refresh_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::ink)));
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setAutoRaise(true);
    refresh_->setFixedSize(44, 44);
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QToolButton::clicked, this, &OrdersView::refresh);
    barRow->addWidget(refresh_);
    layout->addWidget(bar);
    layout->addWidget(makeDivider());
    layout->addWidget(filterBar_);

    // The returned callback keeps a reference to the provider, so the provider has to outlive the
    // tab that holds the callback.
    const auto reloadOf = [this](const state::ProviderBase& provider) {
        return [this, &provider] { container_.invalidate(provider); };
    };
    const auto showAll = [this] { selectType(std::nullopt); };
    // The order of these three must follow Tab: serverTab() and showLists() pick the entries by
    // index.
    server_.push_back(new ServerOrdersTab(container_, QStringLiteral("No active orders"), reloadOf(posActiveOrdersProvider),
                                          showAll, leaveAfterEdit));
    server_.push_back(new ServerOrdersTab(container_, QStringLiteral("No upcoming orders"),
                                          reloadOf(posUpcomingOrdersProvider), showAll, leaveAfterEdit));
    server_.push_back(new ServerOrdersTab(container_, QStringLiteral("No completed orders"),
                                          reloadOf(posCompletedOrdersProvider), showAll, leaveAfterEdit));
    for (ServerOrdersTab* tab : server_)
        pages_->addWidget(tab);
    // Added after the three server pages, so it lands on index 3, the value of Tab::queued.
    queued_ = new QueuedTab(container_, showAll);
    pages_->addWidget(queued_);
    layout->addWidget(pages_, 1);
    // QButtonGroup emits idClicked for user clicks only, not for setChecked(), which is why
    // setCurrentTab() moves the page itself.
    connect(group_, &QButtonGroup::idClicked, pages_, &QStackedWidget::setCurrentIndex);
    tabs_[0]->setChecked(true);

    // All three lists load as soon as the view is there, whichever tab shows.
    const auto redraw = [this](const auto*, const auto&) { showLists(); };
    subscriptions_.push_back(container_.listen(posActiveOrdersProvider, redraw));
    subscriptions_.push_back(container_.listen(posUpcomingOrdersProvider, redraw));
    subscriptions_.push_back(container_.listen(posCompletedOrdersProvider, redraw));
    subscriptions_.push_back(container_.listen(pendingPushCountProvider, [this](const auto*, const auto&) { showPendingCount(); }));
    retranslate();
    // The first drawing is done by hand, so the view shows the present state without waiting for a
    // provider to change.
    showLists();
    showPendingCount();
}

OrdersView::~OrdersView() = default;

OrdersView::Tab OrdersView::currentTab() const
{
    return Tab(pages_->currentIndex());
}

void OrdersView::setCurrentTab(Tab tab)
{
    tabs_[int(tab)]->setChecked(true);
    pages_->setCurrentIndex(int(tab));
}

// server_ has entries 0 to 2 only, so the queued tab, number 3, must be turned away before
// indexing.
ServerOrdersTab* OrdersView::serverTab(Tab tab) const
{
    return tab == Tab::queued ? nullptr : server_[int(tab)];
}

OrdersTabButton* OrdersView::tabButton(Tab tab) const
{
    return tabs_[int(tab)];
}

void OrdersView::refresh()
{
    container_.invalidate(posActiveOrdersProvider);
    container_.invalidate(posUpcomingOrdersProvider);
    container_.invalidate(posCompletedOrdersProvider);
}

// An empty type means all orders. No list is loaded again; the answers already held are shown with
// the new filter.
void OrdersView::selectType(std::optional<Json> type)
{
    typeFilter_ = std::move(type);
    showLists();
}

// One provider's change redraws all the tabs, because the chips are worked out from the active and
// upcoming lists together. The completed list adds no types to the bar.
void OrdersView::showLists()
{
    const state::AsyncValue<OrderTab> active = container_.read(posActiveOrdersProvider);
    const state::AsyncValue<OrderTab> upcoming = container_.read(posUpcomingOrdersProvider);
    const state::AsyncValue<std::vector<Json>> completed = container_.read(posCompletedOrdersProvider);
    filterBar_->setTypes(order_filter::typesInData(active.valueOrNull(), upcoming.valueOrNull(), typeFilter_), typeFilter_);
    server_[0]->showAnswer(answerOf(active), typeFilter_);
    server_[1]->showAnswer(answerOf(upcoming), typeFilter_);
    server_[2]->showAnswer(answerOf(completed), typeFilter_);
    // The queued tab is filtered by the type's id as text, whereas the server tabs get the whole
    // JSON value.
    queued_->setTypeFilter(typeFilter_ ? std::optional<QString>(jsonText(jsonMember(*typeFilter_, "id"))) : std::nullopt);
}

void OrdersView::showPendingCount()
{
    const qint64* count = container_.read(pendingPushCountProvider).valueOrNull();
    tabs_[3]->setCount(count ? *count : 0);
}

void OrdersView::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    for (int i = 0; i < 4; ++i)
        tabs_[i]->setText(l10n.t(QString::fromLatin1(kTabLabels[i])));
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    refresh_->setAccessibleName(l10n.t(QStringLiteral("Refresh")));
}

// A new language needs no new data: the buttons are relabelled, each server tab is told to forget,
// and then showLists() hands the same answers over again. The forgetting has to come before that
// call.
void OrdersView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        for (ServerOrdersTab* tab : server_)
            tab->forget();
        showLists();
    }
}

}  // namespace tillora
