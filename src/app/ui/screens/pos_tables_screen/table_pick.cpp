/*
 * Turns a tap on a taken table into either an order loaded for editing or the table's detail
 * opened over the picker. pickOccupiedTable waits for the detail, decides by the order in it, and
 * hands an editable one to loadOrderIntoRegister. Both are coroutines that may outlive the picker
 * and the container, so they hold both weakly and look again after a wait. Only a successful load
 * ends the picker here.
 */
#include "ui/screens/pos_tables_screen/table_pick.h"

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_selected_table.h"
#include "data/pos/pos_tables.h"
#include "data/remote/failure_text.h"
#include "ui/app_keys.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/pos_tables_screen/table_detail_dialog.h"
#include "ui/screens/pos_tables_screen/table_status.h"

namespace tillora {

namespace {

bool stillOpen(const QPointer<Overlay<Json>>& picker)
{
    return picker && !picker->isFinished();
}

// The detail of one table, waited for while this keeps its holder watched.
QCoro::Task<Json> readTableDetail(state::WeakContainer weak, qint64 tableId)
{
    state::Container& container = *weak;
    const auto member = tableDetailProvider(tableId);
    // The callback does nothing; the subscription itself counts, and it lives in the coroutine's
    // frame across each wait below.
    const state::Subscription watching = container.listen(*member, [](const auto*, const auto&) {});
    auto node = container.nodeFor(*member);
    while (node->peek() && node->peek()->isLoading()) {
        co_await node->settled();
        // Must come before the loop peeks at the node again; the throw ends up in the caller's
        // catch.
        if (!weak || node->isDisposed())
            throw state::ContainerGoneError("the table's detail went while it loaded");
    }
    co_return node->get().requireValue();
}

void openDetail(state::WeakContainer weak, const QPointer<Overlay<Json>>& picker, const Json& table)
{
    const std::optional<qint64> id = tables::idOf(jsonMember(table, "id"));
    if (state::Container* container = weak.get(); container && id && stillOpen(picker))
        showTableDetail(*container, picker, *id, jsonText(jsonMember(table, "name")));
}

}  // namespace

QCoro::Task<> pickOccupiedTable(state::WeakContainer container, QPointer<Overlay<Json>> picker, Json table)
{
    const std::optional<qint64> tableId = tables::idOf(jsonMember(table, "id"));
    if (!container || !tableId)
        co_return;
    Json detail;
    try {
        QCoro::Task<Json> reading = readTableDetail(container, *tableId);
        detail = co_await std::move(reading);
    } catch (const std::exception&) {
        // The detail shows its own failure.
        openDetail(container, picker, table);
        co_return;
    }
    // The picker may have closed during the wait; stopping here keeps the register from being
    // changed for nobody.
    if (!stillOpen(picker))
        co_return;
    const Json& order = jsonMember(jsonMember(detail, "table"), "order");
    const std::optional<qint64> orderId = tables::idOf(jsonMember(order, "id"));
    // Only a literal false blocks editing: with allow_edit null, order 12 is still loaded, with
    // false the detail opens.
    if (orderId && jsonMember(order, "allow_edit") != Json(false)) {
        QCoro::Task<bool> loading = loadOrderIntoRegister(container, picker, Json(*orderId), tables::picked(table));
        const bool loaded = co_await std::move(loading);
        if (loaded && stillOpen(picker))
            picker->accept(Json{{"__loaded__", true}});
        co_return;
    }
    openDetail(container, picker, table);
}

QCoro::Task<bool> loadOrderIntoRegister(state::WeakContainer container, QPointer<Overlay<Json>> picker, Json orderId,
                                        Json picked)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> loading = container->notifier(posControllerProvider)->beginEdit(std::move(orderId));
        const Json reply = co_await std::move(loading);
        if (!container)
            co_return false;
        // Order type and table change only after beginEdit has succeeded, so a failure touches
        // neither.
        container->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
        const Json& table = jsonMember(jsonMember(reply, "form"), "table");
        // The table in the reply wins over the tapped one; `picked` steps in when form.table is
        // null or not an object.
        container->notifier(posSelectedTableProvider)->select(table.is_object() ? table : picked);
        co_return true;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (stillOpen(picker)) {
        if (OverlayHost* host = overlayHostFor(picker)) {
            const QString text = failureText(failure, l10nOf(picker).t(QStringLiteral("Failed")));
            host->notices()->showNotice({text, NoticeTone::error});
        }
    }
    co_return false;
}

}  // namespace tillora
