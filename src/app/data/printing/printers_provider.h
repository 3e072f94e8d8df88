#pragma once

#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_printer.h"
#include "state/state.h"

namespace tillora {

// The device's printer list for the life of the process. It starts from the
// list the start-up loaded (initialPrintersProvider); from then on memory is
// the truth and every change writes the whole list back.
class PrintersNotifier : public state::Notifier<std::vector<ReceiptPrinter>> {
public:
    std::vector<ReceiptPrinter> build(state::Ref& ref) override;

    // Replaces the printer with the same id where it stands, else appends it.
    QCoro::Task<> upsert(ReceiptPrinter printer);
    // Drops every printer with this id.
    QCoro::Task<> remove(QString id);
    // Makes `printers` the list (readers see it at once), then saves it. The
    // back-office import commits its merged list here.
    QCoro::Task<> commit(std::vector<ReceiptPrinter> printers);
};

inline const state::NotifierProvider<PrintersNotifier> printersProvider({}, {.name = "printersProvider"});

}  // namespace tillora
