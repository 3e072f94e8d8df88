/*
 * Keeps a scrollable list of queued orders and a sync banner in step with two providers. Changes
 * to the orders, the type filter or the language all lead to showOrders, which reads the current
 * value, picks one Shown state and swaps in matching content through setContent. built_ and
 * builtFilter_ remember what that content was drawn from, so an unchanged value does not rebuild
 * it. The sync phase is handled apart in showSyncPhase and touches just the button and its ring.
 */
#include "ui/screens/pos_orders_screen/queued_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/offline_register.h"
#include "data/pos/queued_orders.h"
#include "data/sync/sync_controller.h"
#include "async/detached_task.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/order_list_panes.h"
#include "ui/screens/pos_orders_screen/pull_scroll.h"
#include "ui/screens/pos_orders_screen/queued_order_card.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kAmberText = 0xFF8A5300;

// The cached register settings; a cache that can't be read gives no
// currency and two decimals.
OfflineRegisterSettings settingsOf(state::Container& container)
{
    try {
        return container.read(offlineRegisterSettingsProvider);
    } catch (const std::exception&) {
        return OfflineRegisterSettings{};
    }
}

}  // namespace

QueuedTab::QueuedTab(state::Container& container, std::function<void()> clearFilter, QWidget* parent)
    : QWidget(parent), container_(container), clearFilter_(std::move(clearFilter)), banner_(new QFrame),
      bannerText_(new QLabel), sync_(new QPushButton), syncRing_(new ProgressRing(colors::color(kAmberText), 16, 2.0)),
      scroll_(new PullScroll)
{
    setObjectName(QStringLiteral("queued_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    banner_->setObjectName(QStringLiteral("queued_banner"));
    banner_->setStyleSheet(QStringLiteral("QFrame#queued_banner { background: #FFF3D6; border: none; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(glyphLabel(glyphs::cloudOff, 20, colors::color(kAmberText)));
    bannerText_->setObjectName(QStringLiteral("queued_banner_text"));
    bannerText_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(kAmberText), .size = 14, .weight = 600}).applyTo(bannerText_);
    row->addWidget(bannerText_, 1);
    row->addWidget(syncRing_);
    syncRing_->hide();
    sync_->setObjectName(QStringLiteral("queued_sync_now"));
    sync_->setProperty("variant", QStringLiteral("text"));
    sync_->setStyleSheet(QStringLiteral("QPushButton { color: #8A5300; }"));
    sync_->setCursor(Qt::PointingHandCursor);
    connect(sync_, &QPushButton::clicked, this, [this] {
        // The click starts the sync and returns at once. The button is not disabled here; that
        // follows from the phase change reported to showSyncPhase.
        runDetached(container_.notifier(syncControllerProvider)->syncNow(), QStringLiteral("queued sync"));
    });
    row->addWidget(sync_);
    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(16, 10, 16, 4);
    bannerBox->addWidget(banner_);
    layout->addLayout(bannerBox);
    banner_->hide();
    layout->addWidget(scroll_, 1);

    // The callbacks ignore their arguments because showOrders reads the provider itself, and
    // errors take the same path as values. They capture this, so the subscriptions are kept as
    // members of the tab.
    orders_ = container_.listen(
        queuedOrdersProvider, [this](const auto*, const auto&) { showOrders(); }, false,
        [this](std::exception_ptr) { showOrders(); });
    sync_phase_ = container_.listen(syncControllerProvider, [this](const auto*, const auto&) { showSyncPhase(); });
    // Draws the first state directly, so that the tab has content before any change is reported.
    showSyncPhase();
    showOrders();
}

void QueuedTab::setTypeFilter(std::optional<QString> typeId)
{
    // Selecting the same type again leaves the list and its scroll position alone.
    if (typeId == typeFilter_)
        return;
    typeFilter_ = std::move(typeId);
    showOrders();
}

std::vector<QueuedOrderCard*> QueuedTab::cards() const
{
    const QList<QueuedOrderCard*> found = scroll_->findChildren<QueuedOrderCard*>();
    return {found.begin(), found.end()};
}

QString QueuedTab::failureText() const
{
    const auto* label = scroll_->findChild<QLabel*>(QStringLiteral("queued_failure"));
    return label ? label->text() : QString();
}

void QueuedTab::setContent(QWidget* content)
{
    content->setAutoFillBackground(false);
    // The old content is taken out first because setWidget would delete it on the spot. The change
    // may come from a button inside that content, such as the one that clears the filter, so its
    // deletion waits for the event loop. Once taken out it has no parent, so cards and failureText
    // find the new content alone.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
}

void QueuedTab::showSyncPhase()
{
    const AppLocalizations l10n = l10nOf(this);
    const bool syncing = container_.read(syncControllerProvider).phase == SyncPhase::syncing;
    sync_->setEnabled(!syncing);
    sync_->setText(l10n.t(QStringLiteral("Sync now")));
    // The ring stands in for the icon while a sync runs.
    sync_->setIcon(syncing ? QIcon() : glyphIcon(glyphs::sync, colors::color(kAmberText)));
    syncRing_->setVisible(syncing);
}

void QueuedTab::showOrders()
{
    const AppLocalizations l10n = l10nOf(this);
    const state::AsyncValue<std::vector<OrderRow>> value = container_.read(queuedOrdersProvider);
    // An error that still carries an earlier value does not come in here: the known orders stay on
    // screen. The failure pane is for the case where there is nothing to show.
    if (value.isError() && !value.hasValue()) {
        shown_ = Shown::failed;
        // Forgetting the drawn rows makes the next value rebuild the content, even if it is the
        // same list as before the failure.
        built_.reset();
        banner_->hide();
        auto* label = new QLabel(describeError(value.error()));
        label->setObjectName(QStringLiteral("queued_failure"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        setContent(label);
        return;
    }
    if (!value.hasValue()) {
        shown_ = Shown::loading;
        built_.reset();
        banner_->hide();
        setContent(order_panes::skeleton());
        return;
    }
    const std::shared_ptr<const std::vector<OrderRow>>& rows = value.sharedValue();
    // Compares the shared pointers, not the orders, so the check is cheap and a new list counts as
    // a change even when its orders are equal. Skipping the rebuild keeps the existing cards and
    // the scroll position.
    if (rows == built_ && builtFilter_ == typeFilter_ && shown_ != Shown::loading)
        return;
    built_ = rows;
    builtFilter_ = typeFilter_;
    if (rows->empty()) {
        shown_ = Shown::empty;
        banner_->hide();
        setContent(order_panes::empty(glyphs::cloudDone, l10n.t(QStringLiteral("No queued tickets \u2014 everything is synced."))));
        return;
    }
    // Counts the rows before filtering. With five queued orders of which two match the filter, the
    // banner says 5 above two cards, since a sync is not limited to the selected type.
    bannerText_->setText(QString::number(rows->size()) + u' ' + l10n.t(QStringLiteral("ticket(s) waiting to sync")));
    banner_->show();
    // Holds pointers into the shared list rather than copies; built_ keeps that list alive while
    // the cards are made.
    std::vector<const OrderRow*> kept;
    for (const OrderRow& row : *rows) {
        if (!typeFilter_ || row.type == *typeFilter_)
            kept.push_back(&row);
    }
    if (kept.empty()) {
        shown_ = Shown::noMatch;
        setContent(order_panes::noMatch(clearFilter_, this));
        return;
    }
    shown_ = Shown::list;
    // Read once per rebuild, so the cards of one list share the same currency settings.
    const OfflineRegisterSettings settings = settingsOf(container_);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    for (const OrderRow* row : kept)
        column->addWidget(new QueuedOrderCard(container_, *row, settings, this));
    column->addStretch(1);
    setContent(list);
}

void QueuedTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // A new language leaves the rows and the filter as they were, so without this reset
        // showOrders would return early and keep the old texts.
        built_.reset();
        showSyncPhase();
        showOrders();
    }
}

}  // namespace tillora
