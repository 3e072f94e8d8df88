/*
 * Shows one stored order in a two-page stack: a progress ring at index 0, then the full details at
 * index 1. The constructor builds the ring page and starts readLines, which fetches the order's
 * items without blocking and passes them to showLines if the dialog still exists. showLines builds
 * the second page and switches to it, and that switch is what isLoaded reports. The object names
 * set in infoRow tie it to rows, which finds the labels again by those names.
 */
#include "ui/screens/pos_orders_screen/queued_order_detail_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/offline_checkout.h"
#include "data/printing/offline_receipt_data.h"
#include "data/repositories/repository_providers.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/queued_ticket_texts.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kMaxWidth = 460;
constexpr int kMaxHeight = 640;
constexpr QRgb kBlue = 0xFF3D4EF5;

// Returns a row without a parent; the layout it is added to takes ownership. The label has the
// stretch and wraps, so a long item name grows downwards while the amount stays on one line. Plain
// text format makes a name such as "<b>Tea</b>" appear literally instead of as markup.
QWidget* infoRow(const QString& label, const QString& value, bool strongValue = false, QRgb valueColor = colors::ink)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("queued_detail_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* left = new QLabel(label);
    left->setObjectName(QStringLiteral("queued_detail_label"));
    left->setTextFormat(Qt::PlainText);
    left->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(left);
    auto* right = new QLabel(value);
    right->setObjectName(QStringLiteral("queued_detail_value"));
    right->setTextFormat(Qt::PlainText);
    right->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    TilloraType::text({.color = colors::color(valueColor), .size = strongValue ? 16 : 14, .weight = strongValue ? 800 : 600})
        .applyTo(right);
    layout->addWidget(left, 1);
    layout->addWidget(right);
    return row;
}

}  // namespace

// The order and settings are moved into members, so the dialog goes on showing the sale as it was
// when opened. The container is kept as a bare pointer and has to outlive the dialog.
QueuedOrderDetailDialog::QueuedOrderDetailDialog(state::Container& container, OrderRow order,
                                                 OfflineRegisterSettings settings, QWidget* parent)
    : Overlay<bool>(parent), container_(&container), order_(std::move(order)), settings_(std::move(settings)),
      stack_(new QStackedWidget)
{
    setObjectName(QStringLiteral("queued_detail_dialog"));
    setMaximumSize(kMaxWidth, kMaxHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("queued_detail_loading"));
    waiting->setFixedHeight(200);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3.0), 0, Qt::AlignCenter);
    stack_->addWidget(waiting);
    layout->addWidget(stack_);
    // Started last because a QCoro task runs at once up to its first suspension. By then the ring
    // page must already be in the stack, or the details page would not land at index 1.
    runDetached(readLines(this), QStringLiteral("queued detail lines"));
}

QSize QueuedOrderDetailDialog::sizeHint() const
{
    const QSize natural = Overlay<bool>::sizeHint();
    // The width is fixed and the height follows the content up to the limit: a natural height of
    // 300 gives 460 by 300, one of 900 gives 460 by 640, and the rest is reached by scrolling.
    return {kMaxWidth, std::min(kMaxHeight, natural.height())};
}

bool QueuedOrderDetailDialog::isLoaded() const
{
    return stack_->currentIndex() == 1;
}

std::vector<std::pair<QString, QString>> QueuedOrderDetailDialog::rows() const
{
    std::vector<std::pair<QString, QString>> shown;
    // No row exists before showLines has run, so the result is empty while the ring is shown.
    for (const QWidget* row : findChildren<QWidget*>(QStringLiteral("queued_detail_row"))) {
        const auto* label = row->findChild<QLabel*>(QStringLiteral("queued_detail_label"));
        const auto* value = row->findChild<QLabel*>(QStringLiteral("queued_detail_value"));
        shown.emplace_back(label->text(), value->text());
    }
    return shown;
}

// Static, with a QPointer in place of this, because the dialog can be closed and destroyed while
// the read is suspended. Before the first co_await the pointer needs no check, since the
// constructor passes a live dialog.
QCoro::Task<> QueuedOrderDetailDialog::readLines(QPointer<QueuedOrderDetailDialog> self)
{
    const auto orders = self->container_->read(orderRepositoryProvider);
    std::vector<OrderItemRow> items;
    try {
        // The try block covers both the call and the wait, so a failure at either point ends the
        // same way.
        auto reading = orders->itemsOf(self->order_.uuid);
        items = co_await std::move(reading);
    } catch (const std::exception&) {
        // The ring stays; a tap beside the dialog closes it.
        co_return;
    }
    // The pointer is null here if the dialog was destroyed during the wait, and the items are then
    // dropped.
    if (self)
        self->showLines(items);
}

void QueuedOrderDetailDialog::showLines(const std::vector<OrderItemRow>& items)
{
    const AppLocalizations l10n = l10nOf(this);
    const QString lang = l10n.lang();
    // Captures by reference, which is fine as long as the lambda is used within this method and
    // not stored in a widget's handler.
    const auto money = [&](double amount) { return offlineOrderMoney(order_, settings_, amount, lang); };
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 14, 10, 10);
    auto* title = new QLabel(queued_ticket::title(order_, l10n));
    title->setObjectName(QStringLiteral("queued_detail_title"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    bar->addWidget(title, 1);
    bar->addWidget(makeDialogCloseButton(*this, QStringLiteral("queued_detail_close")));
    column->addLayout(bar);

    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(2);
    // Without a reserved number the title is already the reference, so a row for it would say the
    // same thing twice.
    if (queued_ticket::hasReservedNumber(order_))
        list->addWidget(infoRow(l10n.t(QStringLiteral("Reference")), offlineOrderReference(order_)));
    list->addWidget(infoRow(l10n.t(QStringLiteral("Type")), queued_ticket::typeLabel(order_.type, l10n)));
    if (order_.customerName && !order_.customerName->isEmpty())
        list->addWidget(infoRow(l10n.t(QStringLiteral("Customer")), *order_.customerName));
    list->addWidget(infoRow(l10n.t(QStringLiteral("Status")), l10n.t(QStringLiteral("Queued \u00B7 will sync"))));
    list->addSpacing(8);
    list->addWidget(makeDivider());
    list->addSpacing(8);
    auto* items_heading = new QLabel(l10n.t(QStringLiteral("Items")));
    items_heading->setObjectName(QStringLiteral("queued_detail_items"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(items_heading);
    list->addWidget(items_heading);
    // A quantity of 2.0 and the name "Burger" give "2×  Burger". An item without a name still gets
    // its row, with the quantity and the amount.
    for (const OrderItemRow& item : items) {
        const QString label = queued_ticket::quantityText(item.quantity) + QStringLiteral("\u00D7  ") +
                              l10n.name(item.name.value_or(QString()));
        list->addWidget(infoRow(label, money(item.total)));
    }
    list->addSpacing(8);
    list->addWidget(makeDivider());
    list->addSpacing(8);
    list->addWidget(infoRow(l10n.t(QStringLiteral("Subtotal")), money(order_.subtotal)));
    // A tax total of zero gets no row.
    if (order_.taxTotal > 0)
        list->addWidget(infoRow(l10n.t(QStringLiteral("Tax")), money(order_.taxTotal)));
    list->addWidget(infoRow(l10n.t(QStringLiteral("Total")), money(order_.total), true, kBlue));
    list->addStretch(1);
    column->addWidget(makeBodyScroll(body, QStringLiteral("queued_detail_body")), 1);
    stack_->addWidget(page);
    stack_->setCurrentIndex(1);
    // The stack's minimum size takes in its hidden pages too, so the ring page's fixed height of
    // 200 would go on counting after the switch. Setting it to zero leaves the size to the details
    // page.
    stack_->widget(0)->setFixedHeight(0);
    // Tells the surrounding layout that sizeHint now gives another height.
    updateGeometry();
}

}  // namespace tillora
