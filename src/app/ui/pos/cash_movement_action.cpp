/*
 * Asks for one cash movement in a dialog, hands the answer to the register controller and reports
 * the outcome as a notice. The public entry turns its arguments into weak handles, and the
 * coroutine behind it tests both again after each wait, since the container or the widget may be
 * gone by then.
 */
#include "ui/pos/cash_movement_action.h"

#include <QPointer>
#include <QWidget>

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/remote/failure_text.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/cash_movement_dialog.h"
#include "ui/pos/pos_actions.h"

namespace tillora {

namespace {

QCoro::Task<> run(state::WeakContainer container, QPointer<QWidget> context)
{
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    if (!host || !container)
        co_return;
    // Without loaded register data the dialog gets an empty object and falls back to its built-in
    // directions, with no reasons to choose from.
    const PosState* state = container->read(posControllerProvider).dataOrNull();
    const Json configuration = state ? *state->config : Json::object();
    const AppLocalizations l10n = l10nOf(context);
    QCoro::Task<std::optional<CashMovement>> asking = host->showDialog(new CashMovementDialog(configuration, l10n));
    const std::optional<CashMovement> movement = co_await std::move(asking);
    if (!movement || !container || !context)
        co_return;
    // Kept rather than reported in the handler, so that success and failure share one check that
    // the widget still exists.
    std::exception_ptr failure;
    try {
        QCoro::Task<> recording = container->notifier(posControllerProvider)
                                      ->recordCashMovement(movement->amount, movement->direction, movement->notes,
                                                           movement->reason, movement->reference);
        co_await std::move(recording);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!container || !context)
        co_return;
    const PosActions actions(*container, context);
    if (failure)
        actions.snack(failureText(failure, l10nOf(context).t(QStringLiteral("Cash movement"))), NoticeTone::error);
    else
        actions.snack(QStringLiteral("Cash movement recorded \u2713"), NoticeTone::success);
}

}  // namespace

QCoro::Task<> openCashMovement(state::Container& container, QWidget* context)
{
    return run(container.weak(), QPointer<QWidget>(context));
}

}  // namespace tillora
