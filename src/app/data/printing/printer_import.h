#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

// Counters of one import of the back-office printers.
struct PrinterImportReport {
    qint64 total = 0;
    qint64 added = 0;
    qint64 updated = 0;
    qint64 unchanged = 0;
    qint64 withoutRole = 0;
    qint64 keptLocal = 0;
    qint64 otherBranch = 0;
    qint64 localOnly = 0;
    friend bool operator==(const PrinterImportReport&, const PrinterImportReport&) = default;
};

struct PrinterImportState {
    bool running = false;
    std::optional<PrinterImportReport> lastReport;
    friend bool operator==(const PrinterImportState&, const PrinterImportState&) = default;
};

// Imports the back-office printers of the selected branch into the device's
// list. The sync controller starts it after every successful pass.
class PrinterImportNotifier : public state::Notifier<PrinterImportState>,
                              public std::enable_shared_from_this<PrinterImportNotifier> {
public:
    PrinterImportState build(state::Ref& ref) override;

    // While a run is in progress, the last report (or all zeros) at once.
    QCoro::Task<PrinterImportReport> run();

protected:
    // Fetching and merging the branch's printers: the printing work fills
    // this in; until then an import finds nothing to add.
    virtual QCoro::Task<PrinterImportReport> importBranchPrinters();

private:
    static QCoro::Task<PrinterImportReport> runGuarded(std::shared_ptr<PrinterImportNotifier> self);
};

inline const state::NotifierProvider<PrinterImportNotifier> printerImportProvider({},
                                                                                  {.name = "printerImportProvider"});

}  // namespace tillora
