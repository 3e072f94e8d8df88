#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// What did not reach the kitchen, for the register to tell the cashier: a
// ticket lost without a word is a dish never cooked.
struct KitchenPrintOutcome {
    // The stations that did not take their ticket, in list order (each is
    // also logged under its print label).
    QStringList refusedStations;
    // The items no station prints: every station is routed and none claims them.
    Json unprintedItems = Json::array();

    bool allPrinted() const { return refusedStations.isEmpty() && unprintedItems.empty(); }
};

// Prints each kitchen station's ticket for an order: the active, reachable
// kitchen printers, routed by the back office's kitchens (fetched afresh,
// else the last fetched, else kitchensProvider's last value, else the
// stations' own categories). `items` are the order's cart lines (or, for an
// `addition`, the lines added), `products` the menu's product entries.
// Nothing is fetched or printed without a station or an item. A station that
// refuses is logged and skipped; a ticket that cannot be built fails the
// call, and the stations after it get nothing.
QCoro::Task<KitchenPrintOutcome> printKitchenTickets(state::WeakContainer container, bool addition, Json items,
                                                     Json products, std::optional<QString> orderNo,
                                                     QString orderTypeLabel, QString orderRef,
                                                     std::optional<QString> table);

}  // namespace tillora
