// The totals panel's submission: the customer and zone questions, settling,
// the submit, kitchen tickets, the pay dialog and the notices, busy while it
// runs.
#include <cmath>

#include <QPlainTextEdit>

#include "async/detached_task.h"
#include "async/shared_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/pos/pos_selected_table.h"
#include "data/remote/api_exception.h"
#include "data/remote/failure_text.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repository_providers.h"
#include "ui/cart/cart_controller.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/delivery_zone_dialog.h"
#include "ui/pos/order_types.h"
#include "ui/pos/pos_actions.h"
#include "ui/pos/totals_panel.h"
#include "ui/receipt/print_kitchen_tickets.h"
#include "ui/receipt/print_receipt.h"
#include "ui/receipt/print_text.h"

namespace tillora {

// The values of one submission, shared by its steps.
struct TotalsPanel::Submission {
    state::WeakContainer container;
    QString action;
    QString orderType;
    QString orderTypeLabel;
    bool pay = false;
    QString notes;
    std::optional<PosState> settled;
    std::optional<Json> table;
    std::optional<QString> tableName;
    Json products = Json::array();
    bool addition = false;
    Json kitchenItems = Json::array();
};

namespace {

constexpr std::chrono::seconds kProblemNotice{10};

// What the kitchen did not get, for the cashier to tell it by word: the
// stations that refused their ticket, the items no station prints.
QString kitchenProblemText(const KitchenPrintOutcome& outcome, const AppLocalizations& l10n)
{
    QStringList lines;
    if (!outcome.refusedStations.isEmpty()) {
        lines << l10n.t(QStringLiteral("The kitchen ticket did not print at: {stations}"))
                     .replace(QStringLiteral("{stations}"), outcome.refusedStations.join(QStringLiteral(", ")));
    }
    if (!outcome.unprintedItems.empty()) {
        QStringList items;
        for (const Json& line : outcome.unprintedItems) {
            const QString qty = jsonText(jsonMember(line, "qty"));
            items << qty + QStringLiteral(" \u00D7 ") + printedName(jsonMember(jsonMember(line, "item"), "name"), l10n.lang());
        }
        lines << l10n.t(QStringLiteral("No kitchen printer prints: {items}"))
                     .replace(QStringLiteral("{items}"), items.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

QString kitchenFailureText(std::exception_ptr error, const AppLocalizations& l10n)
{
    return l10n.t(QStringLiteral("Kitchen tickets did not print: {error}"))
        .replace(QStringLiteral("{error}"), failureText(error, QStringLiteral("Print")));
}

// A validation reply that names the table: the cashier must pick another.
bool namesTheTable(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        if (failure.statusCode() != 422 || !failure.body())
            return false;
        const Json& errors = jsonMember(*failure.body(), "errors");
        return errors.is_object() && errors.contains("table_id");
    } catch (const std::exception&) {
        return false;
    }
}

// Clears the panel's busy flag however the submission ends.
class BusyRelease {
public:
    explicit BusyRelease(QPointer<TotalsPanel> panel) : panel_(std::move(panel)) {}
    BusyRelease(const BusyRelease&) = delete;
    BusyRelease& operator=(const BusyRelease&) = delete;
    ~BusyRelease()
    {
        if (panel_)
            panel_->setBusy(false);
    }

private:
    QPointer<TotalsPanel> panel_;
};

}  // namespace

QCoro::Task<> TotalsPanel::submit(QString action)
{
    return runSubmit(QPointer<TotalsPanel>(this), std::move(action));
}

QCoro::Task<> TotalsPanel::runSubmit(QPointer<TotalsPanel> self, QString action)
{
    if (!self || self->busy_ || !self->state_)
        co_return;
    state::Container& container = self->container_;
    const state::WeakContainer weak = container.weak();
    const AppLocalizations l10n = l10nOf(self);
    const QString orderType = container.read(posOrderTypeProvider);
    const bool holding = action == QLatin1String("hold_order");

    // A delivery or pick-up goes to someone: the picker attaches them.
    if (!holding && (orderType == QLatin1String("delivery") || orderType == QLatin1String("pick_up")) &&
        !self->state_->customer()) {
        QCoro::Task<std::optional<Json>> picking = PosActions(container, self).selectCustomer(true);
        co_await std::move(picking);
        if (!self || !weak)
            co_return;
        const PosState* now = container.notifier(posControllerProvider)->current();
        if (!now || !now->customer()) {
            PosActions(container, self)
                .snack(l10n.t(QStringLiteral("This order needs a customer. Select one or add a new customer.")),
                       NoticeTone::error);
            co_return;
        }
    }

    // The zone sets the delivery fee; asked only when there is a choice.
    if (!holding && orderType == QLatin1String("delivery")) {
        const PosState* now = container.notifier(posControllerProvider)->current();
        const std::vector<Json> zones = now ? branchDeliveryZones(*now->config) : std::vector<Json>();
        if (zones.size() >= 2) {
            const Json* customer = now->customer();
            const std::optional<qint64> customerZone =
                customer ? cloudNumberTruncated(&jsonMember(*customer, "delivery_zone_id")) : std::nullopt;
            OverlayHost* host = overlayHostFor(self);
            if (!host)
                co_return;
            auto* dialog = new DeliveryZoneDialog(zones, customerZone, host);
            dialog->setParent(nullptr);
            QCoro::Task<std::optional<Json>> asking = host->showDialog(dialog);
            const std::optional<Json> zone = co_await std::move(asking);
            if (!self || !weak || !zone)
                co_return;
            if (const Json& id = jsonMember(*zone, "id"); id.is_number()) {
                QCoro::Task<> setting =
                    container.notifier(posControllerProvider)->setDeliveryZone(*cloudNumberTruncated(&id));
                co_await std::move(setting);
                if (!self || !weak)
                    co_return;
            }
        }
    }

    if (!self->isVisible() || self->busy_ || !self->state_)
        co_return;
    self->setBusy(true);
    const BusyRelease release(self);
    auto submission = std::make_shared<Submission>();
    submission->container = weak;
    submission->action = action;
    submission->orderType = orderType;
    submission->orderTypeLabel = l10n.t(orderTypeLabel(orderType));
    submission->pay = action == QLatin1String("pay_and_fire") && !self->state_->offline;
    submission->notes = self->notes_->toPlainText();

    std::exception_ptr failure;
    try {
        const PendingSubmission pending = SharedTask<std::optional<SubmitResult>>::start(submitOrder(self, submission));
        if (submission->pay) {
            QCoro::Task<> collecting = PosActions(container, self).collectPayment(pending);
            co_await std::move(collecting);
        } else {
            QCoro::Task<std::optional<SubmitResult>> waiting = SharedTask<std::optional<SubmitResult>>::wait(pending);
            co_await std::move(waiting);
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!failure || !self || !weak)
        co_return;
    if (namesTheTable(failure))
        container.notifier(posSelectedTableProvider)->clear();
    PosActions(container, self).snack(failureText(failure, QStringLiteral("Order")), NoticeTone::error);
}

QCoro::Task<std::optional<SubmitResult>> TotalsPanel::submitOrder(QPointer<TotalsPanel> self,
                                                                  std::shared_ptr<Submission> submission)
{
    const state::WeakContainer& weak = submission->container;
    std::shared_ptr<PosController> controller = weak->notifier(posControllerProvider);
    QCoro::Task<std::optional<PosState>> settling = controller->settleForSale();
    submission->settled = co_await std::move(settling);
    if (!self || !weak || !submission->settled || !submission->settled->cartMap().hasLines())
        co_return std::nullopt;
    const PosState& settled = *submission->settled;

    submission->table = weak->read(posSelectedTableProvider);
    if (submission->table) {
        const Json& name = jsonMember(*submission->table, "name");
        if (!name.is_null())
            submission->tableName = jsonText(name);
    }
    const Json items = settled.items();
    if (const Json* menu = weak->read(posMenuProvider).valueOrNull()) {
        if (const Json& products = jsonMember(*menu, "products"); products.is_array())
            submission->products = products;
    }
    submission->addition = !settled.editOrderId.is_null() && settled.baselineQuantities.has_value();
    // An addition to an edited order prints only what was added.
    for (const Json& line : items) {
        if (!submission->addition) {
            submission->kitchenItems.push_back(line);
            continue;
        }
        const Json& qty = jsonMember(line, "qty");
        const auto& baseline = *settled.baselineQuantities;
        const auto known = baseline.find(jsonText(jsonMember(line, "id")));
        const double delta = (qty.is_number() ? qty.get<double>() : 0.0) - (known == baseline.end() ? 0.0 : known->second);
        if (delta > 0) {
            Json added = line;
            added["qty"] = delta == std::floor(delta) ? Json(static_cast<qint64>(delta)) : Json(delta);
            submission->kitchenItems.push_back(std::move(added));
        }
    }
    std::optional<qint64> tableId;
    if (submission->orderType == QLatin1String("dine_in") && submission->table)
        tableId = cloudNumberTruncated(&jsonMember(*submission->table, "id"));

    PosController::OnCreated onCreated;
    if (submission->pay) {
        // The after-save work runs beside the pay dialog, which waits for the payment data.
        onCreated = [self, submission](const QString& reference) {
            runDetached(orderSaved(self, submission, reference), QStringLiteral("register order saved"));
        };
    }
    QCoro::Task<std::optional<SubmitResult>> submitting = controller->submit(
        submission->action, submission->orderType, submission->notes, std::move(onCreated), submission->pay, tableId);
    std::optional<SubmitResult> result = co_await std::move(submitting);
    if (result && (!submission->pay || settled.offline)) {
        QCoro::Task<> saving = orderSaved(self, submission, result->reference);
        co_await std::move(saving);
    }
    co_return result;
}

QCoro::Task<> TotalsPanel::orderSaved(QPointer<TotalsPanel> self, std::shared_ptr<Submission> submission,
                                      QString reference)
{
    const state::WeakContainer& weak = submission->container;
    if (!self || !weak)
        co_return;
    state::Container& container = self->container_;
    self->notes_->clear();
    container.notifier(posSelectedTableProvider)->clear();
    const AppLocalizations l10n = l10nOf(self);
    const std::shared_ptr<PosController> controller = container.notifier(posControllerProvider);
    const std::optional<QString> orderNo = controller->orderNumber();
    const bool offline = submission->settled && submission->settled->offline;

    // Tickets go after the order is saved. A ticket that did not print is a
    // printing problem told beside the saved order: submitting again would
    // make the order twice.
    QString kitchenProblem;
    if (submission->action != QLatin1String("hold_order") && !submission->kitchenItems.empty()) {
        if (submission->pay) {
            runDetached(printForPay(self, submission, reference), QStringLiteral("register kitchen tickets"));
        } else {
            try {
                QCoro::Task<KitchenPrintOutcome> printing =
                    printKitchenTickets(weak, submission->addition, submission->kitchenItems, submission->products,
                                        orderNo, submission->orderTypeLabel, reference, submission->tableName);
                const KitchenPrintOutcome outcome = co_await std::move(printing);
                kitchenProblem = kitchenProblemText(outcome, l10n);
            } catch (const std::exception&) {
                kitchenProblem = kitchenFailureText(std::current_exception(), l10n);
            }
            if (!self || !weak)
                co_return;
        }
    }

    QString saved;
    NoticeTone tone = NoticeTone::success;
    if (offline) {
        const QString orderText = orderNo ? l10n.t(QStringLiteral("Order")) + QLatin1Char(' ') + *orderNo : reference;
        if (submission->action == QLatin1String("pay_and_fire")) {
            if (const std::optional<QString> uuid = controller->offlineOrderUuid()) {
                QCoro::Task<std::optional<OrderRow>> reading = container.read(orderRepositoryProvider)->getByUuid(*uuid);
                const std::optional<OrderRow> row = co_await std::move(reading);
                if (!self || !weak)
                    co_return;
                if (row) {
                    // A refusal was told by the printing layer; the sale is saved either way.
                    QCoro::Task<OfflineReceiptPrint> printing = printOfflineReceipt(weak, *row, false);
                    co_await std::move(printing);
                    if (!self || !weak)
                        co_return;
                }
            }
            saved = l10n.t(QStringLiteral("{order} paid offline \u2014 awaiting sync")).replace(QStringLiteral("{order}"), orderText);
        } else {
            saved = l10n.t(QStringLiteral("{order} saved offline \u2014 awaiting sync")).replace(QStringLiteral("{order}"), orderText);
        }
    } else if (submission->action == QLatin1String("hold_order")) {
        saved = QStringLiteral("Order ") + reference + QStringLiteral(" held (pending)");
        tone = NoticeTone::neutral;
    } else if (!submission->pay) {
        saved = QStringLiteral("Order ") + reference + QStringLiteral(" sent to kitchen \u2713");
    }
    if (!self->isVisible())
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    if (!kitchenProblem.isEmpty()) {
        host->notices()->showNotice({saved.isEmpty() ? kitchenProblem : saved + QLatin1Char('\n') + kitchenProblem,
                                     NoticeTone::pending, kProblemNotice});
    } else if (!saved.isEmpty()) {
        PosActions(container, self).snack(saved, tone);
    }
}

// On the pay path the tickets print beside the pay dialog; what they could
// not print is told without stopping the payment.
QCoro::Task<> TotalsPanel::printForPay(QPointer<TotalsPanel> self, std::shared_ptr<Submission> submission,
                                       QString reference)
{
    const state::WeakContainer& weak = submission->container;
    if (!self || !weak)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    const std::optional<QString> orderNo = weak->notifier(posControllerProvider)->orderNumber();
    QString problem;
    try {
        QCoro::Task<KitchenPrintOutcome> printing =
            printKitchenTickets(weak, submission->addition, submission->kitchenItems, submission->products, orderNo,
                                submission->orderTypeLabel, reference, submission->tableName);
        const KitchenPrintOutcome outcome = co_await std::move(printing);
        problem = kitchenProblemText(outcome, l10n);
    } catch (const std::exception&) {
        problem = kitchenFailureText(std::current_exception(), l10n);
    }
    if (problem.isEmpty() || !self || !weak || !self->isVisible())
        co_return;
    if (OverlayHost* host = overlayHostFor(self))
        host->notices()->showNotice({problem, NoticeTone::error, kProblemNotice});
}

}  // namespace tillora
