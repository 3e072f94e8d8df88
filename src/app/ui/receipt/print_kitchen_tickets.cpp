/*
 * Sends an order's items to the kitchen printers, one ticket for each station that has something
 * to prepare. It takes what it needs from the container, fetches the kitchens, then routes the
 * items and builds and prints the tickets in station order. Routing answers with positions in
 * `items`, so that list must stay unchanged until the last tickets and the unprinted items have
 * been picked from it. A failed fetch or a refused print is handled here, while a failure to build
 * a ticket goes to the caller.
 */
#include "ui/receipt/print_kitchen_tickets.h"

#include "data/diagnostics.h"
#include "data/expected_failure.h"
#include "data/locale_store.h"
#include "data/printing/kitchen.h"
#include "data/printing/print_service.h"
#include "data/printing/printers_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "ui/receipt/kitchen_ticket.h"

namespace tillora {

namespace {

// Copies the items at the given positions, in that order. Positions are not checked, so they must
// come from a routing built on the same list. No positions give an empty array, not null.
Json itemsAt(const Json& items, const std::vector<std::size_t>& indexes)
{
    Json picked = Json::array();
    for (std::size_t index : indexes)
        picked.push_back(items[index]);
    return picked;
}

}  // namespace

QCoro::Task<KitchenPrintOutcome> printKitchenTickets(state::WeakContainer container, bool addition, Json items,
                                                     Json products, std::optional<QString> orderNo,
                                                     QString orderTypeLabel, QString orderRef,
                                                     std::optional<QString> table)
{
    KitchenPrintOutcome outcome;
    state::Container& app = *container;
    const std::vector<ReceiptPrinter> stations = printersForRole(app.read(printersProvider), PrinterRole::kitchen);
    // The outcome is still empty here, so allPrinted() answers true when there was nothing to do.
    if (stations.empty() || !items.is_array() || items.empty())
        co_return outcome;

    // Everything the tickets need is taken now; nothing of the container is
    // used after the fetch.
    const QString lang = app.read(localeProvider);
    const ReceiptDesign design = app.read(receiptDesignProvider).design;
    const auto printService = app.read(printServiceProvider);
    const auto api = app.read(kitchenApiProvider);
    const auto cache = app.read(kitchenCacheProvider);
    // Read without starting a load of its own: a holder never read has no
    // last value.
    std::vector<Kitchen> lastLoaded;
    if (app.exists(kitchensProvider)) {
        if (const auto* loaded = app.read(kitchensProvider).valueOrNull())
            lastLoaded = *loaded;
    }

    std::vector<Kitchen> kitchens;
    try {
        kitchens = co_await api->list();
        // Runs after a successful fetch alone, so a failed one leaves the earlier kitchens in the
        // cache for the fallback below.
        cache->replace(kitchens);
    } catch (...) {
        // Offline, refused or an odd reply: the tickets still go out, routed
        // by what is known.
        recordUnexpected(std::current_exception(), QStringLiteral("kitchens"));
        kitchens = !cache->kitchens().empty() ? cache->kitchens() : lastLoaded;
    }

    // Station numbers and item positions used below refer to these same two lists.
    const KitchenRouting routing(stations, kitchens, products, items);
    const ReceiptFont font = design.kitchenFont.value_or(design.font);
    for (std::size_t station = 0; station < stations.size(); ++station) {
        const auto own = routing.itemsForStation(station);
        // A station with no item of its own gets no ticket, even if other stations have some to
        // list.
        if (own.empty())
            continue;
        KitchenTicketOptions options;
        options.orderNo = orderNo;
        options.table = table;
        options.otherItems = itemsAt(items, routing.otherItemsForStation(station));
        options.addition = addition;
        options.font = font;
        options.bold = design.kitchenBold;
        options.textScale = design.kitchenTextScale;
        Json ticketItems = itemsAt(items, own);
        // The items are moved because they are picked anew for each station; the language and
        // order texts are copied, as the next round needs them again.
        const QByteArray ticket = co_await buildKitchenTicketPdf(std::move(ticketItems), lang, orderTypeLabel, orderRef,
                                                                 stations[station].name, stations[station].widthDots,
                                                                 std::move(options));
        try {
            co_await printService->printPdfTo(ticket, stations[station]);
        } catch (...) {
            // Printing goes on with the next station; the register hears of it.
            Diagnostics::record(std::current_exception(), std::nullopt, PrintService::failureLabel(stations[station]));
            outcome.refusedStations << stations[station].name;
        }
    }
    // Taken from the routing, not from the print results: items on a refused ticket are reported
    // through the station's name instead.
    outcome.unprintedItems = itemsAt(items, routing.unclaimedItems());
    co_return outcome;
}

}  // namespace tillora
