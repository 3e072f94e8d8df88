#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "data/printing/printer_merge.h"
#include "state/state.h"

namespace tillora {

struct PrinterImportState {
    bool running = false;
    std::optional<PrinterImportReport> lastReport;
    friend bool operator==(const PrinterImportState&, const PrinterImportState&) = default;
};

// Imports the back-office printers of the selected branch into the device's
// list. The sync controller starts it after every successful pass; the
// printers screen on demand. A failure (no link, no right, a malformed row)
// leaves the list and the last report as they were.
class PrinterImportNotifier : public state::Notifier<PrinterImportState>,
                              public std::enable_shared_from_this<PrinterImportNotifier> {
public:
    PrinterImportState build(state::Ref& ref) override;

    // While a run is in progress, the last report (or all zeros) at once.
    QCoro::Task<PrinterImportReport> run();

private:
    // Fetches the branch's printers, merges them and commits the list when
    // the merge added or changed a printer.
    QCoro::Task<PrinterImportReport> importBranchPrinters();
    static QCoro::Task<PrinterImportReport> runGuarded(std::shared_ptr<PrinterImportNotifier> self);
};

inline const state::NotifierProvider<PrinterImportNotifier> printerImportProvider({},
                                                                                  {.name = "printerImportProvider"});

}  // namespace tillora
