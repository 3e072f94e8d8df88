#pragma once

#include <memory>

#include "pdf_rasterizer.h"
#include "printing_service.h"

class QPrinter;

namespace tillora::platform {

// Operating-system printing over Qt PrintSupport (the Windows spooler there,
// CUPS on Linux). Jobs are painted from the PDF's pages rasterised at the
// printer's resolution (at most kMaxDotsPerInch), each on a page of the
// PDF's own size, drawn off the event loop so the till stays live meanwhile.
class QtPrintingService final : public PrintingService {
public:
    static constexpr int kMaxDotsPerInch = 300;

    explicit QtPrintingService(
        std::shared_ptr<PdfRasterizer> rasterizer = std::make_shared<WorkerThreadPdfRasterizer>());

    std::vector<OsPrinter> printers() const override;
    QCoro::Task<bool> printDirect(QByteArray pdf, QString printerId, QString jobName) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName) override;
    QWidget* createPreview(QByteArray pdf, QWidget* parent) override;

    // Paints every page of `pdf` on `printer`, which the caller has set up
    // (printer name or output file). True when pages went out; throws
    // PrintJobRefused when the job cannot start or ends in error.
    QCoro::Task<bool> paintJob(QByteArray pdf, QPrinter& printer);

    // The dialog a test answers (accept or reject); null when none is open.
    QWidget* openDialog() const;

private:
    std::shared_ptr<PdfRasterizer> rasterizer_;
    QWidget* dialog_ = nullptr;
};

}  // namespace tillora::platform
