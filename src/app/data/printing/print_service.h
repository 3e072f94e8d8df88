#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/printing_service_provider.h"
#include "data/printing/receipt_printer.h"
#include "pdf_rasterizer.h"
#include "state/state.h"

namespace tillora {

// Lays a document out for a paper width in printer dots and gives its PDF
// bytes. Capture what the document needs in a plain lambda that calls a
// coroutine function by value (`[order](qint64 dots) { return
// buildReceipt(order, dots); }`): the lambda itself must not be a coroutine.
using DocumentBuilder = std::function<QCoro::Task<QByteArray>(qint64 widthDots)>;

// A network printer that could not be reached or did not take the job.
class PrinterDeliveryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Delivers finished PDFs to the till's printers: raster ESC/POS over TCP to
// network printers, the operating system's printing for the other two
// connection kinds; and kicks the cash drawer. Printers of one call are
// served one after the other.
class PrintService : public std::enable_shared_from_this<PrintService> {
public:
    // Between two pages (or the request and the first page).
    static constexpr std::chrono::milliseconds kRasterSilenceLimit{15'000};
    static constexpr std::chrono::milliseconds kConnectLimit{6'000};
    // From the connection to the job handed over and the socket closed: a
    // printer that accepts but never reads must not hold the printers after
    // it for ever.
    static constexpr std::chrono::milliseconds kSendLimit{20'000};

    PrintService(std::shared_ptr<platform::PrintingService> osPrinting,
                 std::shared_ptr<platform::PdfRasterizer> rasterizer);

    // Builds the document once per paper width and sends it to each printer
    // in list order. A printer whose build or delivery fails is logged under
    // failureLabel and skipped. Gives the number of printers that took it.
    QCoro::Task<int> printBuiltPdfToAll(DocumentBuilder build, std::vector<ReceiptPrinter> printers);

    // Sends `pdf` to one printer by its connection; fails with the error of
    // the delivery. An OS printer counts as done once its print returns,
    // whatever its flag says; a dialog once it closes, printed or not.
    QCoro::Task<> printPdfTo(QByteArray pdf, ReceiptPrinter printer);

    // Kicks the drawer of each network printer in the list; a printer that
    // fails is skipped without a trace. Gives the number kicked.
    QCoro::Task<int> openCashDrawer(std::vector<ReceiptPrinter> printers);

    // The ESC/POS raster bands (GS v 0, at most 128 rows each) of one page
    // image; columns beyond the print head are dropped.
    static QByteArray rasterToEscPos(const platform::RasterPage& page, qint64 widthDots);
    // "print to <name> (<host, or the connection's name>)"
    static QString failureLabel(const ReceiptPrinter& printer);

    static inline const QByteArray kDrawerKick = QByteArray("\x1b\x40\x1b\x70\x00\x19\xfa", 7);

private:
    QCoro::Task<> printNetwork(QByteArray pdf, ReceiptPrinter printer);
    QCoro::Task<QByteArray> escPosJob(QByteArray pdf, qint64 widthDots);

    std::shared_ptr<platform::PrintingService> osPrinting_;
    std::shared_ptr<platform::PdfRasterizer> rasterizer_;
};

namespace detail {
std::shared_ptr<PrintService> buildPrintService(state::Ref& ref);
}

// The print service over the registered OS printing and the QtPdf rasteriser.
inline const state::Provider<std::shared_ptr<PrintService>> printServiceProvider(&detail::buildPrintService,
                                                                                {.name = "printServiceProvider"});

}  // namespace tillora
