/*
 * Imports back-office printers one run at a time. A call to run() during a run gets the last
 * report, while runGuarded sets and clears the running flag around the real work. That work
 * fetches the rows, drops those of other branches, merges the rest and commits the result.
 */
#include "data/printing/printer_import.h"

#include "data/branch_store.h"
#include "data/printing/printer_directory.h"
#include "data/printing/printers_provider.h"

namespace tillora {

PrinterImportState PrinterImportNotifier::build(state::Ref&)
{
    return {};
}

QCoro::Task<PrinterImportReport> PrinterImportNotifier::run()
{
    if (state().running) {
        auto last = state().lastReport.value_or(PrinterImportReport{});
        // The report is a parameter, so it lives in the coroutine's frame; a capture would die
        // with the lambda at the end of this statement.
        return [](PrinterImportReport report) -> QCoro::Task<PrinterImportReport> { co_return report; }(last);
    }
    return runGuarded(shared_from_this());
}

QCoro::Task<PrinterImportReport> PrinterImportNotifier::runGuarded(std::shared_ptr<PrinterImportNotifier> self)
{
    const auto before = self->state().lastReport;
    self->setState({true, before});
    try {
        auto report = co_await self->importBranchPrinters();
        self->setState({false, report});
        co_return report;
    } catch (...) {
        // The flag must be cleared on failure too, or every later run would be turned away.
        self->setState({false, before});
        throw;
    }
}

QCoro::Task<PrinterImportReport> PrinterImportNotifier::importBranchPrinters()
{
    const auto container = ref().container().weak();
    const std::optional<qint64> branch = container->read(selectedBranchProvider);
    const auto directory = container->read(printerDirectoryApiProvider);
    const auto fetched = co_await directory->list(branch);
    if (!container)
        throw state::ContainerGoneError("the state container went during the printer import");

    std::vector<BackOfficePrinter> considered;
    for (const auto& printer : fetched) {
        // Rows that name no branch stay. With branch 2 selected, rows of 2, none and 5 leave two
        // considered and otherBranch 1.
        if (!branch || !printer.branchId || *printer.branchId == *branch)
            considered.push_back(printer);
    }
    const qint64 otherBranch = qint64(fetched.size()) - qint64(considered.size());
    // The till's list is read after the fetch, so edits made meanwhile take part in the merge.
    auto merged = mergeBackOfficePrinters(container->read(printersProvider), considered, otherBranch);
    if (merged.report.added > 0 || merged.report.updated > 0)
        co_await container->notifier(printersProvider)->commit(std::move(merged.printers));
    co_return merged.report;
}

}  // namespace tillora
