/*
 * Builds one order's card from its JSON and runs the actions its buttons, menu and detail dialog
 * start. The constructor makes the details and the action row, then hands both to the shell. The
 * actions are static coroutines holding a QPointer to the card, which turns null if the card is
 * deleted while they wait, so each checks it again before touching the card. Actions that change
 * the order on the server ask what they need first and then go through wrap, which handles the
 * busy state, the reloading and the message; printing and editing handle these themselves.
 */
#include "ui/screens/pos_orders_screen/order_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_order_lists.h"
#include "data/pos/pos_selected_table.h"
#include "data/remote/failure_text.h"
#include "ui/app_keys.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/action_button.h"
#include "ui/receipt/print_receipt.h"
#include "ui/screens/pos_orders_screen/order_badge.h"
#include "ui/screens/pos_orders_screen/order_card_rules.h"
#include "ui/screens/pos_orders_screen/order_detail_dialog.h"
#include "ui/screens/pos_orders_screen/order_payment.h"
#include "ui/screens/pos_orders_screen/order_shell.h"
#include "ui/screens/pos_orders_screen/reason_dialog.h"
#include "ui/screens/pos_orders_screen/register_settled.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr QRgb kDark = 0xFF0E1030;
constexpr QRgb kBlue = 0xFF3D4EF5;

// The button shows only a glyph, so the tip also serves as its accessible name. It is made without
// a parent and belongs to the row once the row's layout takes it.
QToolButton* iconButton(const char* name, char16_t glyph, const QString& tip)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(glyphIcon(glyph, colors::color(colors::ink)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(44, 44);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The card's filled buttons: the colour given, 44 tall, corners of 12.
QPushButton* compactFilled(const char* name, char16_t glyph, QColor color, const QString& label)
{
    auto* button = new ActionButton(glyph, color);
    button->setObjectName(QString::fromLatin1(name));
    button->setLabel(label);
    button->setFixedHeight(44);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// A cancellation or a refund, once the register (whose id goes with it) is known.
QCoro::Task<> reverseOrder(state::WeakContainer container, ApiId id, QString note, qint64 reasonId,
                           std::optional<QString> method, bool refund)
{
    // Waiting comes first because the register's id is sent along with the request. The function
    // takes values and a weak container rather than the card, so the request still goes out if the
    // card is deleted meanwhile.
    QCoro::Task<> settling = registerSettled(container);
    co_await std::move(settling);
    // The container may have been torn down during the wait, in which case nothing is sent.
    if (!container)
        co_return;
    auto controller = container->notifier(posControllerProvider);
    // Only the chosen branch is evaluated, so the arguments are moved once even though both
    // branches name them.
    QCoro::Task<> sending = refund ? controller->refundOrder(std::move(id), std::move(note), reasonId, std::move(method))
                                   : controller->cancelOrder(std::move(id), std::move(note), reasonId, std::move(method));
    co_await std::move(sending);
}

}  // namespace

// The order must be stored before the two build calls, since both read it, and the shell comes
// last because it takes their widgets. The stored order never changes afterwards: a changed order
// needs a new card.
OrderCard::OrderCard(state::Container& container, Json order, std::function<void()> leaveAfterEdit, QWidget* parent)
    : QWidget(parent), container_(&container), order_(std::move(order)), leaveAfterEdit_(std::move(leaveAfterEdit))
{
    setObjectName(QStringLiteral("order_card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* details = buildDetails();
    actionRow_ = buildActionRow();
    shell_ = new OrderShell(order_card::typeColor(order_), details, order_detail::money(jsonMember(order_, "total")),
                            actionRow_, [this] { run(viewDetails(this), "order details"); });
    layout->addWidget(shell_);
}

QWidget* OrderCard::buildDetails()
{
    // The texts come from the parent's localization and are fixed here; nothing in the card
    // translates them again later.
    const AppLocalizations l10n = l10nOf(parentWidget());
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("order_details"));
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    // Plain text keeps a reference that happens to contain markup from being rendered as rich
    // text, which QLabel would otherwise detect by itself.
    auto* reference = new QLabel(jsonText(jsonMember(order_, "reference_no")));
    reference->setObjectName(QStringLiteral("order_reference"));
    reference->setTextFormat(Qt::PlainText);
    TilloraType::brand(16, {.color = colors::color(colors::ink), .weight = 700}).applyTo(reference);
    first->addWidget(reference);
    if (const QString number = order_card::numberText(order_); !number.isEmpty()) {
        auto* numberLabel = new QLabel(number);
        numberLabel->setObjectName(QStringLiteral("order_number"));
        numberLabel->setTextFormat(Qt::PlainText);
        TilloraType::text({.color = colors::color(colors::muted), .size = 14, .weight = 600}).applyTo(numberLabel);
        first->addWidget(numberLabel);
    }
    const Json& type = jsonMember(order_, "type");
    // Built directly rather than with OrderBadge::of so that a type without a usable colour gets
    // the same fallback as the shell, not the badge's own default tone.
    OrderBadge* typeBadge = new OrderBadge(jsonMember(type, "name"), order_card::typeColor(order_));
    typeBadge->setObjectName(QStringLiteral("order_type_badge"));
    first->addWidget(typeBadge);
    first->addStretch(1);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    OrderBadge* status = OrderBadge::of(jsonMember(order_, "status"));
    status->setObjectName(QStringLiteral("order_status_badge"));
    second->addWidget(status);
    OrderBadge* payment = OrderBadge::of(jsonMember(order_, "payment_status"));
    payment->setObjectName(QStringLiteral("order_payment_badge"));
    second->addWidget(payment);
    // Kept whole in the member because the label may show it cut, while subtitleText() has to
    // return all of it.
    subtitle_ = order_card::subtitle(order_, l10n);
    // Exactly one item in this row stretches: the subtitle when there is one, otherwise an empty
    // stretch that keeps the badges together at the start.
    if (!subtitle_.isEmpty()) {
        auto* subtitle = new ElidedLabel;
        subtitle->setObjectName(QStringLiteral("order_subtitle"));
        subtitle->setText(subtitle_);
        TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(subtitle);
        subtitle->setMinimumWidth(40);
        second->addWidget(subtitle, 1);
    } else {
        second->addStretch(1);
    }
    column->addLayout(second);
    return details;
}

// Decides once, from the order, which controls exist. View and print are made for every order; the
// other button members stay nullptr when their control is off, and the accessors pass that on to
// callers.
QWidget* OrderCard::buildActionRow()
{
    const AppLocalizations l10n = l10nOf(parentWidget());
    // The same rules fill the button row and the menu, so this is the one place where the card
    // asks what the order allows.
    const OrderControls controls = order_card::controlsFor(order_, l10n);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("order_action_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The row keeps its buttons whole; a narrow card scrolls it sideways.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    view_ = iconButton("order_view", glyphs::visibility, l10n.t(QStringLiteral("View")));
    connect(view_, &QToolButton::clicked, this, [this] { run(viewDetails(this), "order details"); });
    layout->addWidget(view_);
    print_ = iconButton("order_print", glyphs::print, l10n.t(QStringLiteral("Print")));
    connect(print_, &QToolButton::clicked, this, [this] { run(print(this), "order print"); });
    layout->addWidget(print_);
    // Without an entry to offer there is no button and no menu, so the menu never opens empty.
    if (controls.hasMore()) {
        more_ = iconButton("order_more", glyphs::moreVert, l10n.t(QStringLiteral("More actions")));
        // The button is the menu's parent, so the menu is deleted with it.
        menu_ = new QMenu(more_);
        menu_->setObjectName(QStringLiteral("order_more_menu"));
        menu_->setStyleSheet(QStringLiteral("QMenu::item { padding: 12px 20px 12px 12px; min-height: 20px; }"));
        if (controls.edit) {
            QAction* edit = menu_->addAction(glyphIcon(glyphs::edit, colors::color(colors::ink)), l10n.t(QStringLiteral("Edit")));
            edit->setObjectName(QStringLiteral("order_menu_edit"));
            connect(edit, &QAction::triggered, this, [this] { run(editOrder(this), "order edit"); });
        }
        if (controls.cancel) {
            QAction* cancel = menu_->addAction(glyphIcon(glyphs::cancel, colors::color(colors::ink)), l10n.t(QStringLiteral("Cancel")));
            cancel->setObjectName(QStringLiteral("order_menu_cancel"));
            // Cancel and refund share one dialog; the word passed here picks the reasons asked for
            // and, later, the request sent.
            connect(cancel, &QAction::triggered, this,
                    [this] { run(reasonDialog(this, QStringLiteral("cancellation")), "order cancel"); });
        }
        if (controls.refund) {
            QAction* refund = menu_->addAction(glyphIcon(glyphs::undo, colors::color(colors::ink)), l10n.t(QStringLiteral("Refund")));
            refund->setObjectName(QStringLiteral("order_menu_refund"));
            connect(refund, &QAction::triggered, this,
                    [this] { run(reasonDialog(this, QStringLiteral("refund")), "order refund"); });
        }
        more_->setMenu(menu_);
        // A plain click opens the menu; with the default mode the button would have to be held
        // down.
        more_->setPopupMode(QToolButton::InstantPopup);
        // Hides the small arrow Qt draws on a button with a menu, leaving just the glyph.
        more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        layout->addWidget(more_);
    }
    if (controls.markServed) {
        markServed_ = compactFilled("order_mark_served", glyphs::restaurant, colors::color(kDark),
                                    l10n.t(QStringLiteral("Mark Served")));
        // No question is asked here: a click goes straight to the request.
        connect(markServed_, &QPushButton::clicked, this, [this] { run(markServed(this), "order served"); });
        layout->addWidget(markServed_);
    }
    if (controls.pay) {
        pay_ = compactFilled("order_pay", glyphs::payments, colors::color(kBlue), l10n.t(QStringLiteral("Pay")));
        connect(pay_, &QPushButton::clicked, this, [this] { run(payDialog(this), "order pay"); });
        layout->addWidget(pay_);
    }
    if (controls.status) {
        // Glyph and label depend on the order's next status, unlike those of the other buttons, so
        // both come from the rules.
        status_ = compactFilled("order_status_button", controls.statusGlyph, colors::color(kDark), controls.statusLabel);
        connect(status_, &QPushButton::clicked, this, [this] { run(updateStatus(this), "order status"); });
        layout->addWidget(status_);
    }
    return row;
}

QStringList OrderCard::menuEntries() const
{
    QStringList entries;
    // An order without a menu gives an empty list.
    if (menu_) {
        for (const QAction* action : menu_->actions())
            entries << action->text();
    }
    return entries;
}

void OrderCard::run(QCoro::Task<> task, const char* what)
{
    // The caller does not wait for the task, so it must not depend on the card outliving it; that
    // is why the coroutines take a QPointer instead of using this.
    runDetached(std::move(task), QString::fromLatin1(what));
}

// Disabling the row and the shell stops new clicks, while the flag stops calls that arrive another
// way, such as a choice made in a dialog that was already open.
void OrderCard::setBusy(bool busy)
{
    busy_ = busy;
    actionRow_->setEnabled(!busy);
    shell_->setOpenEnabled(!busy);
}

void OrderCard::snack(const QString& text, NoticeTone tone) const
{
    // Without an overlay host above the card the message is dropped.
    if (OverlayHost* host = overlayHostFor(this))
        host->notices()->showNotice({text, tone});
}

void OrderCard::reloadLists() const
{
    // All three are invalidated because an action can move an order from one list to another, for
    // example from active to completed.
    container_->invalidate(posActiveOrdersProvider);
    container_->invalidate(posUpcomingOrdersProvider);
    container_->invalidate(posCompletedOrdersProvider);
}

// The sequence is: mark busy, run the action, check that the card still exists, report, clear
// busy. The action starts only inside, so anything it sends is covered by the busy state.
QCoro::Task<> OrderCard::wrap(QPointer<OrderCard> self, Action action, QString successText)
{
    // Callers have checked this already, but most of them then waited on a dialog with the card
    // not busy. Another action may have started in that time, and this second check keeps the two
    // from overlapping.
    if (!self || self->busy_)
        co_return;
    self->setBusy(true);
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = action();
        co_await std::move(running);
    } catch (const std::exception&) {
        // The failure is only stored here and reported further down, after the check that there is
        // still a card to report on.
        failure = std::current_exception();
    }
    // The action has run to its end by now. With the card gone there is no busy state to clear,
    // and the lists are not reloaded from here.
    if (!self)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    // A failed action leaves the lists as they are and shows its own text, with the translated
    // "Failed" as the fallback.
    if (failure) {
        self->snack(failureText(failure, l10n.t(QStringLiteral("Failed"))), NoticeTone::error);
    } else {
        self->reloadLists();
        self->snack(l10n.t(successText), NoticeTone::success);
    }
    // Reached after success and failure alike, so a failed action can be tried again.
    self->setBusy(false);
}

// The dialog only returns which action was chosen; the card then runs it just as its own button
// would. The card is not marked busy while the dialog is open, as the chosen action would
// otherwise stop at its own busy check.
QCoro::Task<> OrderCard::viewDetails(QPointer<OrderCard> self)
{
    if (!self || self->busy_)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    auto* dialog = new OrderDetailDialog(*self->container_, jsonMember(self->order_, "id"), self->order_, self);
    const std::optional<OrderDetailAction> chosen = co_await host->showDialog(dialog);
    // No value means the dialog was closed without choosing an action.
    if (!self || !chosen)
        co_return;
    switch (*chosen) {
    case OrderDetailAction::pay:
        co_await payDialog(self);
        break;
    case OrderDetailAction::print:
        co_await print(self);
        break;
    case OrderDetailAction::markServed:
        co_await markServed(self);
        break;
    case OrderDetailAction::updateStatus:
        co_await updateStatus(self);
        break;
    case OrderDetailAction::edit:
        co_await editOrder(self);
        break;
    case OrderDetailAction::cancel:
        co_await reasonDialog(self, QStringLiteral("cancellation"));
        break;
    case OrderDetailAction::refund:
        co_await reasonDialog(self, QStringLiteral("refund"));
        break;
    }
}

// Asking and paying are separate steps: the dialog returns a callable that records the payment,
// and nothing is recorded until wrap runs it. Closing the dialog without a value leaves the order
// untouched.
QCoro::Task<> OrderCard::payDialog(QPointer<OrderCard> self)
{
    if (!self || self->busy_)
        co_return;
    const QString orderId = jsonText(jsonMember(self->order_, "id"));
    QCoro::Task<std::optional<RecordPayment>> asking = askOrderPayment(*self->container_, self, orderId);
    std::optional<RecordPayment> record = co_await std::move(asking);
    if (!self || !record)
        co_return;
    co_await wrap(self, std::move(*record), QStringLiteral("Payment recorded"));
}

// Does not use wrap because printing leaves the order as it is: the lists need no reloading, and
// the messages are its own.
QCoro::Task<> OrderCard::print(QPointer<OrderCard> self)
{
    if (!self || self->busy_)
        co_return;
    self->setBusy(true);
    // The container and the id are copied out because the card may be deleted during the waits
    // below. Printing then carries on, and only the message is left out.
    const state::WeakContainer container = self->container_->weak();
    const Json id = jsonMember(self->order_, "id");
    std::exception_ptr failure;
    try {
        auto controller = container->notifier(posControllerProvider);
        // The receipt is printed from the order loaded here, not from the card's copy, which comes
        // from a list and may be older.
        auto loading = controller->showOrder(apiIdOf(id));
        Json order = co_await std::move(loading);
        if (!container)
            co_return;
        auto printing = printReceiptOnce(container, id, ReceiptPrintOptions{.force = true, .order = std::move(order)});
        co_await std::move(printing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    if (failure)
        self->snack(failureText(failure, l10n.t(QStringLiteral("Print failed"))), NoticeTone::error);
    else
        self->snack(l10n.t(QStringLiteral("Receipt printed")), NoticeTone::success);
    self->setBusy(false);
}

// Needs no busy check of its own, since it waits for nothing before wrap makes that check.
QCoro::Task<> OrderCard::markServed(QPointer<OrderCard> self)
{
    if (!self)
        co_return;
    const ApiId id = apiIdOf(jsonMember(self->order_, "id"));
    auto controller = self->container_->notifier(posControllerProvider);
    // Captures the controller and the id, not the card, so the action does not depend on the card
    // still being there.
    Action serving = [controller, id] { return controller->markServed(id); };
    co_await wrap(self, std::move(serving), QStringLiteral("Order marked served"));
}

QCoro::Task<> OrderCard::updateStatus(QPointer<OrderCard> self)
{
    if (!self || self->busy_)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    // Used for the question only. The request below carries just the order's id, so this name does
    // not decide which status the order moves to.
    const QString target = order_card::nextStatusName(self->order_, l10n, QStringLiteral("next status"));
    // For reference A-12 and next status Ready, the English question is: Move A-12 to "Ready"?
    const QString question = l10n.t(QStringLiteral("Move")) + u' ' + jsonText(jsonMember(self->order_, "reference_no")) +
                             u' ' + l10n.t(QStringLiteral("to")) + QStringLiteral(" \"") + target + QStringLiteral("\"?");
    QCoro::Task<bool> asking = confirm(*host, {.title = l10n.t(QStringLiteral("Update status")),
                                               .message = question,
                                               .cancel = l10n.t(QStringLiteral("Cancel")),
                                               .confirm = l10n.t(QStringLiteral("Confirm")),
                                               .objectName = QStringLiteral("update_status_confirm")});
    const bool yes = co_await std::move(asking);
    // The card may have gone while the question was open, even when the answer was yes.
    if (!self || !yes)
        co_return;
    const ApiId id = apiIdOf(jsonMember(self->order_, "id"));
    auto controller = self->container_->notifier(posControllerProvider);
    Action moving = [controller, id] { return controller->moveStatus(id); };
    co_await wrap(self, std::move(moving), QStringLiteral("Status updated"));
}

// Loads the order into the register, sets the order type and table to match, then leaves for the
// register page. The lists are not reloaded, because the order itself has not been changed yet.
QCoro::Task<> OrderCard::editOrder(QPointer<OrderCard> self)
{
    if (!self || self->busy_)
        co_return;
    self->setBusy(true);
    const state::WeakContainer container = self->container_->weak();
    const AppLocalizations l10n = l10nOf(self);
    const QString notice = l10n.t(QStringLiteral("Editing")) + u' ' + jsonText(jsonMember(self->order_, "reference_no")) +
                           QStringLiteral(" \u2014 ") + l10n.t(QStringLiteral("update it in the register"));
    const Json id = jsonMember(self->order_, "id");
    QString typeId = order_card::typeId(self->order_);
    // An order without a type id is edited as takeaway.
    if (typeId.isEmpty())
        typeId = QStringLiteral("takeaway");
    std::exception_ptr failure;
    try {
        // The register has to be settled before the order is loaded into it.
        QCoro::Task<> settling = registerSettled(container);
        co_await std::move(settling);
        if (!container)
            co_return;
        auto controller = container->notifier(posControllerProvider);
        auto loading = controller->beginEdit(id);
        const Json reply = co_await std::move(loading);
        if (!container)
            co_return;
        // Type and table are set only after the order has loaded, so a failed load leaves the
        // register's current choice alone.
        container->notifier(posOrderTypeProvider)->set(typeId);
        const Json& table = jsonMember(jsonMember(reply, "form"), "table");
        // The table comes from the reply, not from the card's order. Without one the selection is
        // cleared; otherwise a table picked earlier would stay attached to this order.
        if (table.is_object())
            container->notifier(posSelectedTableProvider)->select(table);
        else
            container->notifier(posSelectedTableProvider)->clear();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // On failure the cashier stays on this screen, and the card accepts actions again.
    if (failure) {
        self->snack(failureText(failure, l10n.t(QStringLiteral("Failed"))), NoticeTone::error);
        self->setBusy(false);
        co_return;
    }
    // The notice outlives the screen that closes now.
    QPointer<OverlayHost> host = overlayHostFor(self);
    // This has to come before leaving, since the callback may close the screen and delete the
    // card. After the callback only locals are used: the host pointer and the text built earlier.
    self->setBusy(false);
    if (self->leaveAfterEdit_)
        self->leaveAfterEdit_();
    if (host)
        host->notices()->showNotice({notice, NoticeTone::plain});
}

// Serves both reversals. "refund" sends a refund and any other value a cancellation, so a new
// reason type would need its own branch here.
QCoro::Task<> OrderCard::reasonDialog(QPointer<OrderCard> self, QString reasonType)
{
    if (!self || self->busy_)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    auto* dialog = new ReasonDialog(*self->container_, reasonType, self);
    const std::optional<ReasonChoice> choice = co_await host->showDialog(dialog);
    // Without a choice nothing is sent.
    if (!self || !choice)
        co_return;
    const state::WeakContainer container = self->container_->weak();
    const ApiId id = apiIdOf(jsonMember(self->order_, "id"));
    const bool refund = reasonType == QLatin1String("refund");
    // A cancellation never sends a method.
    const std::optional<QString> method = refund ? choice->method : std::nullopt;
    const ReasonChoice chosen = *choice;
    // The lambda is not a coroutine itself: it passes its captures by value to reverseOrder, which
    // keeps its own copies across its waits.
    Action reversing = [container, id, chosen, method, refund]() -> QCoro::Task<> {
        return reverseOrder(container, id, chosen.note, chosen.reasonId, method, refund);
    };
    co_await wrap(self, std::move(reversing), refund ? QStringLiteral("Order refunded") : QStringLiteral("Order cancelled"));
}

}  // namespace tillora
