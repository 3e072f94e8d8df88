/*
 * Holds the till's printer list in memory and on disk. upsert and remove edit a copy of the state,
 * and both end in commit, which the import also calls directly.
 */
#include "data/printing/printers_provider.h"

#include <algorithm>

#include "data/printing/initial_printers_provider.h"
#include "data/printing/printer_store.h"

namespace tillora {

std::vector<ReceiptPrinter> PrintersNotifier::build(state::Ref& ref)
{
    // Read, not watched, so a later change of the initial list does not rebuild this one over the
    // user's edits.
    return ref.read(initialPrintersProvider).value_or(std::vector<ReceiptPrinter>{});
}

QCoro::Task<> PrintersNotifier::upsert(ReceiptPrinter printer)
{
    auto printers = state();
    auto same = std::find_if(printers.begin(), printers.end(),
                             [&](const ReceiptPrinter& stored) { return stored.id == printer.id; });
    // A known id is replaced in place, which keeps its position in the list; a new one goes to the
    // end.
    if (same != printers.end())
        *same = std::move(printer);
    else
        printers.push_back(std::move(printer));
    co_await commit(std::move(printers));
}

QCoro::Task<> PrintersNotifier::remove(QString id)
{
    auto printers = state();
    std::erase_if(printers, [&](const ReceiptPrinter& stored) { return stored.id == id; });
    co_await commit(std::move(printers));
}

QCoro::Task<> PrintersNotifier::commit(std::vector<ReceiptPrinter> printers)
{
    // Memory comes first, so the new list is in use even if the save fails.
    setState(printers);
    co_await PrinterStore().save(std::move(printers));
}

}  // namespace tillora
