#include "data/printing/printer_import.h"

namespace tillora {

PrinterImportState PrinterImportNotifier::build(state::Ref&)
{
    return {};
}

QCoro::Task<PrinterImportReport> PrinterImportNotifier::run()
{
    if (state().running) {
        auto last = state().lastReport.value_or(PrinterImportReport{});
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
        self->setState({false, before});
        throw;
    }
}

QCoro::Task<PrinterImportReport> PrinterImportNotifier::importBranchPrinters()
{
    co_return PrinterImportReport{};
}

}  // namespace tillora
