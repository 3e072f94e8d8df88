/*
 * Builds the card for one locally stored order and runs its three coroutines: reading the lines
 * once at construction, printing the receipt, and opening the detail dialog. Each coroutine takes
 * the card as a QPointer, because the card can be destroyed while one is suspended; after an await
 * the pointer is checked before the card is used again. The busy flag ties print() to its button
 * and keeps a second print from starting while one is running.
 */
#include "ui/screens/pos_orders_screen/queued_order_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/offline_checkout.h"
#include "data/repositories/repository_providers.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/action_button.h"
#include "ui/receipt/print_receipt.h"
#include "ui/screens/pos_orders_screen/order_badge.h"
#include "ui/screens/pos_orders_screen/order_shell.h"
#include "ui/screens/pos_orders_screen/queued_order_detail_dialog.h"
#include "ui/screens/pos_orders_screen/queued_ticket_texts.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// QRgb is laid out as 0xAARRGGBB, so the leading FF makes each colour opaque. The first goes to
// the shell, the next two to the badge's text and fill, the last to the print button.
constexpr QRgb kAmber = 0xFFF5A800;
constexpr QRgb kAmberText = 0xFF8A5300;
constexpr QRgb kAmberFill = 0xFFFFF3D6;
constexpr QRgb kDark = 0xFF0E1030;

}  // namespace

// The container is kept as a bare pointer and used again on later clicks, so it must outlive the
// card. The order and settings parameters are moved from in the initialiser list, so the body has
// to read order_ and settings_ instead.
QueuedOrderCard::QueuedOrderCard(state::Container& container, OrderRow order, OfflineRegisterSettings settings,
                                 QWidget* parent)
    : QWidget(parent), container_(&container), order_(std::move(order)), settings_(std::move(settings))
{
    setObjectName(QStringLiteral("queued_order_card"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    title_ = new QLabel(queued_ticket::title(order_, l10n));
    title_->setObjectName(QStringLiteral("queued_title"));
    title_->setTextFormat(Qt::PlainText);
    TilloraType::brand(16, {.color = colors::color(colors::ink), .weight = 700}).applyTo(title_);
    first->addWidget(title_);
    auto* badge = new OrderBadge(Json(l10n.t(QStringLiteral("Queued")).toStdString()), colors::color(kAmberText),
                                 colors::color(kAmberFill));
    badge->setObjectName(QStringLiteral("queued_badge"));
    first->addWidget(badge);
    auto* subtitle = new ElidedLabel;
    subtitle->setObjectName(QStringLiteral("queued_subtitle"));
    subtitle->setText(queued_ticket::subtitle(order_, l10n));
    subtitle->setMinimumWidth(40);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(subtitle);
    // Stretch 1 gives the subtitle the spare width of the row, while the title and badge have no
    // stretch.
    first->addWidget(subtitle, 1);
    column->addLayout(first);
    lines_ = new ElidedLabel;
    lines_->setObjectName(QStringLiteral("queued_lines"));
    lines_->setMinimumWidth(40);
    // Hidden until readLines() has something to show; linesText() relies on this state to report
    // an empty string.
    lines_->hide();
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(lines_);
    column->addWidget(lines_);

    auto* row = new QWidget;
    auto* actions = new QHBoxLayout(row);
    actions->setContentsMargins(0, 0, 0, 0);
    // Keeps the row from being squeezed below the minimum size its two buttons need.
    actions->setSizeConstraint(QLayout::SetMinimumSize);
    actions->setSpacing(6);
    view_ = new QToolButton;
    view_->setObjectName(QStringLiteral("queued_view"));
    view_->setIcon(glyphIcon(glyphs::visibility, colors::color(colors::ink)));
    view_->setIconSize(QSize(22, 22));
    view_->setAutoRaise(true);
    view_->setFixedSize(44, 44);
    view_->setToolTip(l10n.t(QStringLiteral("View")));
    view_->setCursor(Qt::PointingHandCursor);
    connect(view_, &QToolButton::clicked, this, [this] { runDetached(viewDetails(this), QStringLiteral("queued detail")); });
    actions->addWidget(view_);
    print_ = new ActionButton(glyphs::print, colors::color(kDark));
    print_->setObjectName(QStringLiteral("queued_print"));
    print_->setLabel(l10n.t(QStringLiteral("Print")));
    print_->setFixedHeight(44);
    print_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(print_, &QPushButton::clicked, this, [this] { runDetached(print(this), QStringLiteral("queued print")); });
    actions->addWidget(print_);

    const QString total = offlineOrderMoney(order_, settings_, order_.total, l10n.lang());
    // The shell's callback opens the same detail as the View button. It may capture the bare this
    // because the layout below makes the shell a child of the card, so the two go together.
    shell_ = new OrderShell(colors::color(kAmber), details, total, row,
                            [this] { runDetached(viewDetails(this), QStringLiteral("queued detail")); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    // Kept last because a QCoro task runs at once up to its first suspension, so lines_ must
    // already exist by then.
    runDetached(readLines(this), QStringLiteral("queued lines"));
}

QString QueuedOrderCard::titleText() const
{
    return title_->text();
}

QString QueuedOrderCard::linesText() const
{
    // isHidden() reflects the label's own hide and show calls, so the text is reported even while
    // the card itself is not on screen.
    return lines_->isHidden() ? QString() : lines_->text();
}

QCoro::Task<> QueuedOrderCard::readLines(QPointer<QueuedOrderCard> self)
{
    const auto orders = self->container_->read(orderRepositoryProvider);
    std::vector<OrderItemRow> items;
    try {
        auto reading = orders->itemsOf(self->order_.uuid);
        items = co_await std::move(reading);
    } catch (const std::exception&) {
        // Lines that can't be read are left out of the card.
        co_return;
    }
    // The card may have gone during the read, so this check comes before any member is used. An
    // order without items ends like a failed read, with the label still hidden.
    if (!self || items.empty())
        co_return;
    self->lines_->setText(queued_ticket::linesSummary(items, l10nOf(self)));
    self->lines_->show();
}

// The flag and the button change together: the disabled button stops clicks, and the flag stops
// direct calls to print(), which is public.
void QueuedOrderCard::setBusy(bool busy)
{
    busy_ = busy;
    print_->setBusy(busy);
    print_->setEnabled(!busy);
}

QCoro::Task<> QueuedOrderCard::print(QPointer<QueuedOrderCard> self)
{
    if (!self || self->busy_)
        co_return;
    // Set before the await, so a second call made during printing returns at the check above.
    self->setBusy(true);
    QCoro::Task<OfflineReceiptPrint> printing = printOfflineReceipt(self->container_->weak(), self->order_);
    const OfflineReceiptPrint outcome = co_await std::move(printing);
    if (!self)
        co_return;
    // Cleared before the host lookup, so that leaving early for want of a host does not keep the
    // button disabled.
    self->setBusy(false);
    const AppLocalizations l10n = l10nOf(self);
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    // Green only when something printed; a refusal was already told by
    // the printing layer, any other failure is told here.
    if (outcome == OfflineReceiptPrint::printed)
        host->notices()->showNotice({l10n.t(QStringLiteral("Receipt sent to printer")), NoticeTone::success});
    else if (outcome == OfflineReceiptPrint::failed)
        host->notices()->showNotice({l10n.t(QStringLiteral("Print failed")), NoticeTone::error});
}

QCoro::Task<> QueuedOrderCard::viewDetails(QPointer<QueuedOrderCard> self)
{
    if (!self)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    // The busy flag is not consulted, so the detail can be opened while a receipt prints. Nothing
    // reads self after the await, so no further check is needed.
    auto* dialog = new QueuedOrderDetailDialog(*self->container_, self->order_, self->settings_, self);
    (void)co_await host->showDialog(dialog);
}

}  // namespace tillora
