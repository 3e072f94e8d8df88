/*
 * Carries out the register's larger actions, which wait on dialogs, the controller or printers
 * between their steps. Each public task method hands a copy of the object to a matching run
 * coroutine, which does the work and, where there is something to tell, reports it with snack. The
 * container may be gone after a wait, so weak_ is tested before container_ is used for a further
 * step. Order type and table live in providers of their own, so hold, setOrderType and cancelEdit
 * set them beside the cart.
 */
#include "ui/pos/pos_actions.h"

#include "async/shared_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_selected_table.h"
#include "data/printing/print_service.h"
#include "data/printing/printers_provider.h"
#include "data/printing/receipt_printer.h"
#include "data/remote/api_exception.h"
#include "data/remote/failure_text.h"
#include "ui/app_keys.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/receipt/print_receipt.h"
#include "ui/screens/customer_picker_dialog.h"
#include "ui/screens/pos_orders_screen/pos_orders_screen.h"
#include "ui/screens/pos_tables_screen/pos_tables_screen.h"
#include "ui/screens/pos_tables_screen/table_picker_dialog.h"
#include "ui/widgets/confirm_dialog.h"

namespace tillora {

// container_ is a plain pointer and keeps nothing alive; weak_ is what tells whether it may still
// be followed.
PosActions::PosActions(state::Container& container, QWidget* context)
    : container_(&container), weak_(container.weak()), context_(context)
{
}

// Stays silent when the widget is gone or hidden, or has no overlay host, so callers need no check
// of their own but cannot count on the notice being seen.
void PosActions::snack(const QString& text, NoticeTone tone) const
{
    if (!context_ || !context_->isVisible())
        return;
    if (OverlayHost* host = overlayHostFor(context_))
        host->notices()->showNotice({text, tone});
}

// The pattern of the tasks below: a coroutine keeps its parameters in its own frame, so passing
// *this by value lets the task go on after a temporary PosActions is destroyed. A coroutine
// written as a member would hold a pointer to that temporary.
QCoro::Task<std::optional<Json>> PosActions::selectCustomer(bool requireCustomer) const
{
    return runSelectCustomer(*this, requireCustomer);
}

QCoro::Task<std::optional<Json>> PosActions::runSelectCustomer(PosActions self, bool requireCustomer)
{
    if (!self.context_ || !self.weak_)
        co_return std::nullopt;
    const PosState* state = self.container_->read(posControllerProvider).valueOrNull();
    // Copied out before the picker opens; stays empty while there is no state or no configuration.
    const QString countryCode =
        state && state->config ? jsonText(jsonMember(*state->config, "country_code")) : QString();
    QCoro::Task<std::optional<Json>> picking =
        showCustomerPicker(*self.container_, self.context_, countryCode, requireCustomer);
    co_return co_await std::move(picking);
}

QCoro::Task<> PosActions::openTables() const
{
    return runOpenTables(*this);
}

QCoro::Task<> PosActions::runOpenTables(PosActions self)
{
    // Without a widget or an overlay host there is nowhere to show the page, so the task ends
    // quietly.
    OverlayHost* host = self.context_ ? overlayHostFor(self.context_) : nullptr;
    if (!host)
        co_return;
    auto* page = new PosTablesScreen(*self.container_, host);
    page->setParent(nullptr);
    QCoro::Task<std::optional<bool>> showing = host->showPage(page);
    co_await std::move(showing);
}

QCoro::Task<> PosActions::openOrders() const
{
    return runOpenOrders(*this);
}

QCoro::Task<> PosActions::runOpenOrders(PosActions self)
{
    OverlayHost* host = self.context_ ? overlayHostFor(self.context_) : nullptr;
    if (!host)
        co_return;
    auto* page = new PosOrdersScreen(*self.container_, host);
    page->setParent(nullptr);
    QCoro::Task<std::optional<bool>> showing = host->showPage(page);
    co_await std::move(showing);
}

QCoro::Task<> PosActions::openDrawer() const
{
    return runOpenDrawer(*this);
}

QCoro::Task<> PosActions::runOpenDrawer(PosActions self)
{
    std::vector<ReceiptPrinter> cashiers =
        printersForRole(self.container_->read(printersProvider), PrinterRole::cashier);
    // The shared pointer keeps the print service alive during the wait even if the container lets
    // go of it.
    const std::shared_ptr<PrintService> printing = self.container_->read(printServiceProvider);
    QCoro::Task<int> kicking = printing->openCashDrawer(std::move(cashiers));
    const int kicked = co_await std::move(kicking);
    if (!self.weak_ || !self.context_)
        co_return;
    const AppLocalizations l10n = l10nOf(self.context_);
    if (kicked < 1)
        self.snack(l10n.t(QStringLiteral("No network receipt printer to open the drawer")), NoticeTone::error);
    else
        self.snack(l10n.t(QStringLiteral("Cash drawer opened")), NoticeTone::success);
}

QCoro::Task<bool> PosActions::hold() const
{
    return runHold(*this);
}

QCoro::Task<bool> PosActions::runHold(PosActions self)
{
    // A cart without lines is not parked; returning false here leaves type and table as they are.
    const PosState* state = self.container_->read(posControllerProvider).dataOrNull();
    if (!state || !state->cartMap().hasLines())
        co_return false;
    const AppLocalizations l10n = l10nOf(self.context_);
    const std::optional<Json> table = self.container_->read(posSelectedTableProvider);
    QString name;
    // The held order is named after the customer if that has a name, else after the table, else as
    // a walk-in: no customer and table 5 give "Table 5".
    if (const Json* customer = state->customer(); customer && !jsonText(jsonMember(*customer, "name")).isEmpty())
        name = jsonText(jsonMember(*customer, "name"));
    else if (table)
        name = l10n.t(QStringLiteral("Table")) + QLatin1Char(' ') + jsonText(jsonMember(*table, "name"));
    else
        name = l10n.t(QStringLiteral("Walk-in"));
    const QString orderType = self.container_->read(posOrderTypeProvider);
    QCoro::Task<bool> parking = self.container_->notifier(posControllerProvider)->hold(name, orderType, table);
    const bool parked = co_await std::move(parking);
    // The register says "held" only for a cart that really was parked.
    if (!parked || !self.weak_)
        co_return false;
    // Reached after a successful park, so the next sale starts as takeaway without a table.
    // Resetting earlier would lose the choice if parking failed.
    self.container_->notifier(posOrderTypeProvider)->set(QStringLiteral("takeaway"));
    self.container_->notifier(posSelectedTableProvider)->clear();
    self.snack(QStringLiteral("Order held \u2014 resume it from \u201CHeld Orders\u201D"), NoticeTone::neutral);
    co_return true;
}

QCoro::Task<> PosActions::clearCart() const
{
    return runClear(*this);
}

QCoro::Task<> PosActions::runClear(PosActions self)
{
    const PosState* state = self.container_->read(posControllerProvider).dataOrNull();
    // A cart without lines is cleared with no question. With lines the question needs an overlay
    // host, and without one nothing is cleared.
    if (state && state->cartMap().hasLines()) {
        OverlayHost* host = self.context_ ? overlayHostFor(self.context_) : nullptr;
        if (!host)
            co_return;
        const AppLocalizations l10n = l10nOf(self.context_);
        QCoro::Task<bool> asking = confirm(*host, {.title = l10n.t(QStringLiteral("Clear this order?")),
                                                   .message = l10n.t(QStringLiteral("Everything rung up so far will be removed.")),
                                                   .cancel = l10n.t(QStringLiteral("Cancel")),
                                                   .confirm = l10n.t(QStringLiteral("Clear the order")),
                                                   .objectName = QStringLiteral("clear_order_confirm"),
                                                   .destructive = true});
        const bool yes = co_await std::move(asking);
        if (!yes || !self.weak_)
            co_return;
    }
    QCoro::Task<> clearing = self.container_->notifier(posControllerProvider)->clearCart();
    co_await std::move(clearing);
}

QCoro::Task<> PosActions::setOrderType(QString type) const
{
    return runSetOrderType(*this, std::move(type));
}

// Changes the shown type and table first and asks the controller after, so the register responds
// at once; a refusal puts both back. For dine_in the table is settled before either changes, so
// cancelling the picker online leaves everything as it was.
QCoro::Task<> PosActions::runSetOrderType(PosActions self, QString type)
{
    const PosState* state = self.container_->read(posControllerProvider).dataOrNull();
    // Taken as a value now, since the state pointer may be stale once the picker has been awaited.
    const bool offline = state && state->offline;
    const QString shownType = self.container_->read(posOrderTypeProvider);
    const std::optional<Json> shownTable = self.container_->read(posSelectedTableProvider);
    if (type == QLatin1String("dine_in")) {
        OverlayHost* host = self.context_ ? overlayHostFor(self.context_) : nullptr;
        std::optional<Json> picked;
        // Having no host counts like a cancelled picker: picked stays empty.
        if (host) {
            QCoro::Task<std::optional<Json>> picking = showTablePicker(*self.container_, self.context_);
            picked = co_await std::move(picking);
            if (!self.weak_)
                co_return;
        }
        // The picker loaded an occupied table's order itself.
        if (picked && jsonMember(*picked, "__loaded__") == Json(true))
            co_return;
        if (!picked) {
            // Online a table is needed; offline the sale may go without one.
            if (!offline)
                co_return;
            self.container_->notifier(posSelectedTableProvider)->clear();
        } else {
            self.container_->notifier(posSelectedTableProvider)->select(*picked);
        }
    } else {
        self.container_->notifier(posSelectedTableProvider)->clear();
    }
    self.container_->notifier(posOrderTypeProvider)->set(type);
    try {
        QCoro::Task<> setting = self.container_->notifier(posControllerProvider)->setOrderType(type);
        co_await std::move(setting);
    } catch (const ApiException&) {
        // The register shows the refusal (the state's error); the type and
        // table shown go back to what the cart still has.
        if (self.container_->read(posOrderTypeProvider) == type) {
            // The test above skips this if another type was chosen during the wait, so a late
            // refusal does not undo the newer choice. If going from takeaway to delivery is
            // refused, takeaway returns with the table state it had.
            self.container_->notifier(posOrderTypeProvider)->set(shownType);
            if (shownTable)
                self.container_->notifier(posSelectedTableProvider)->select(*shownTable);
            else
                self.container_->notifier(posSelectedTableProvider)->clear();
        }
    }
}

// Does not wait for anything, unlike the tasks above, and ends at takeaway with no table, the same
// start as after a hold.
void PosActions::cancelEdit() const
{
    container_->notifier(posControllerProvider)->cancelEdit();
    container_->notifier(posOrderTypeProvider)->set(QStringLiteral("takeaway"));
    container_->notifier(posSelectedTableProvider)->clear();
}

QCoro::Task<> PosActions::collectPayment(PendingSubmission submission) const
{
    return runCollectPayment(*this, std::move(submission));
}

// The pay dialog is given the submission while it may still be running, and the submission is
// awaited afterwards. Payment needs the reference that the submission delivers, so the user's
// answer is merely kept in paid until then.
QCoro::Task<> PosActions::runCollectPayment(PosActions self, PendingSubmission submission)
{
    std::optional<PaymentResult> paid;
    if (self.context_) {
        QCoro::Task<std::optional<PaymentResult>> asking =
            showPayDialog(*self.container_, self.context_, {.pendingSubmission = submission, .printByDefault = true});
        paid = co_await std::move(asking);
    }
    // The submission's failure is the caller's to tell.
    QCoro::Task<std::optional<SubmitResult>> waiting = SharedTask<std::optional<SubmitResult>>::wait(submission);
    const std::optional<SubmitResult> submitted = co_await std::move(waiting);
    // No result or an empty reference means there is no order to pay, so an answer given in the
    // dialog is dropped.
    if (!submitted || submitted->reference.isEmpty() || !self.weak_)
        co_return;
    const QString reference = submitted->reference;
    // The dialog ended without a payment or could not be shown: for reference A7 the notice reads
    // "Order A7 created — payment pending".
    if (!paid) {
        self.snack(QStringLiteral("Order ") + reference + QStringLiteral(" created \u2014 payment pending"),
                   NoticeTone::pending);
        co_return;
    }
    try {
        QCoro::Task<> paying = self.payAndPrint(reference, *paid);
        co_await std::move(paying);
    } catch (const std::exception&) {
        // The order stays created; the payment is not tried again.
        if (self.weak_)
            self.snack(failureText(std::current_exception(), QStringLiteral("Payment")), NoticeTone::error);
        co_return;
    }
    if (self.weak_)
        self.snack(QStringLiteral("Order ") + reference + QStringLiteral(" paid \u2713"), NoticeTone::success);
}

QCoro::Task<> PosActions::payAndPrint(QString orderReference, PaymentResult result) const
{
    return runPayAndPrint(*this, std::move(orderReference), std::move(result));
}

// Pays first and prints after, so a refused payment throws out of this task before a receipt is
// asked for; runCollectPayment turns the exception into a notice.
QCoro::Task<> PosActions::runPayAndPrint(PosActions self, QString orderReference, PaymentResult result)
{
    QCoro::Task<> paying = self.container_->notifier(posControllerProvider)
                               ->payOrder(ApiId(orderReference), result.cashGiven, result.change, result.mode,
                                          result.payments, result.withPrint);
    co_await std::move(paying);
    if (!result.withPrint || !self.weak_)
        co_return;
    // Not forced: an order whose receipt printed in this run prints no second one.
    QCoro::Task<> printing = printReceiptOnce(self.weak_, Json(toUtf8(orderReference)));
    co_await std::move(printing);
}

}  // namespace tillora
