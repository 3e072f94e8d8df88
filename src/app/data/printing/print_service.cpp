#include "data/printing/print_service.h"

#include <map>

#include "async/clock.h"
#include "async/completion.h"
#include "async/detached_task.h"
#include "data/diagnostics.h"
#include "data/printing/printer_socket.h"
#include "data/printing/roll_paper.h"

namespace tillora {

namespace {

constexpr int kBandRows = 128;

void appendBytes(QByteArray& out, std::initializer_list<int> bytes)
{
    for (int byte : bytes)
        out.append(static_cast<char>(byte));
}

// The pages of one PDF as they arrive, folded into ESC/POS bands at once so
// only one page image is held at a time. The rasteriser gets 15 s per page;
// when it stays silent longer the job fails and whatever it sends later is
// dropped.
struct RasterRun {
    qint64 widthDots = 0;
    QByteArray bands;
    std::exception_ptr error;
    bool over = false;
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    Timer silence;

    void expectNextPage()
    {
        silence.start(PrintService::kRasterSilenceLimit, [this] {
            end(std::make_exception_ptr(PrinterDeliveryError("PDF rasterizer did not respond")));
        });
    }
    void end(std::exception_ptr failure)
    {
        if (over)
            return;
        over = true;
        error = std::move(failure);
        silence.stop();
        done->finish();
    }
};

QCoro::Task<> driveRasterizer(std::shared_ptr<platform::PdfRasterizer> rasterizer, QByteArray pdf, double dpi,
                              std::shared_ptr<RasterRun> run)
{
    const auto onPage = [run](platform::RasterPage page) {
        if (run->over)
            return;
        run->bands += PrintService::rasterToEscPos(page, run->widthDots);
        run->expectNextPage();
    };
    std::exception_ptr failure;
    try {
        co_await rasterizer->rasterize(std::move(pdf), dpi, onPage);
    } catch (...) {
        // Handed to the print that waits for these pages (or noted below
        // when it has given up waiting).
        failure = std::current_exception();
    }
    if (run->over && failure)
        Diagnostics::note(QStringLiteral("print: rasterizer failed after the job gave up: %1").arg(describeError(failure)));
    run->end(failure);
}

QString hostText(const ReceiptPrinter& printer)
{
    return printer.host.value_or(QString());
}

}  // namespace

PrintService::PrintService(std::shared_ptr<platform::PrintingService> osPrinting,
                           std::shared_ptr<platform::PdfRasterizer> rasterizer)
    : osPrinting_(std::move(osPrinting)), rasterizer_(std::move(rasterizer))
{
}

QString PrintService::failureLabel(const ReceiptPrinter& printer)
{
    const QString where = printer.host ? *printer.host : printerConnectionName(printer.connection);
    return QStringLiteral("print to %1 (%2)").arg(printer.name, where);
}

QCoro::Task<int> PrintService::printBuiltPdfToAll(DocumentBuilder build, std::vector<ReceiptPrinter> printers)
{
    const auto self = shared_from_this();
    int accepted = 0;
    std::map<qint64, QByteArray> built;
    for (const auto& printer : printers) {
        try {
            auto document = built.find(printer.widthDots);
            if (document == built.end()) {
                QByteArray bytes = co_await build(printer.widthDots);
                document = built.emplace(printer.widthDots, std::move(bytes)).first;
            }
            co_await self->printPdfTo(document->second, printer);
            ++accepted;
        } catch (...) {
            // Printing never stops the till: the failure is logged under the
            // printer's label and the next printer is served.
            Diagnostics::record(std::current_exception(), std::nullopt, failureLabel(printer));
        }
    }
    co_return accepted;
}

QCoro::Task<> PrintService::printPdfTo(QByteArray pdf, ReceiptPrinter printer)
{
    const auto self = shared_from_this();
    switch (printer.connection) {
    case PrinterConnection::network:
        co_await self->printNetwork(std::move(pdf), std::move(printer));
        break;
    case PrinterConnection::system:
        // The flag is not read: a print that returned is a print delivered.
        (void)co_await self->osPrinting_->printDirect(std::move(pdf), printer.printerUrl.value_or(QString()),
                                                      QStringLiteral("Tillora ") + printer.name);
        break;
    case PrinterConnection::dialog:
        (void)co_await self->osPrinting_->printWithDialog(std::move(pdf), QStringLiteral("Document"));
        break;
    }
}

QCoro::Task<QByteArray> PrintService::escPosJob(QByteArray pdf, qint64 widthDots)
{
    const auto self = shared_from_this();
    auto run = std::make_shared<RasterRun>();
    run->widthDots = widthDots;
    appendBytes(run->bands, {27, 64});
    const double dpi = static_cast<double>(widthDots) * 72.0 / rollPageWidthPoints(widthDots);
    run->expectNextPage();
    runDetached(driveRasterizer(self->rasterizer_, std::move(pdf), dpi, run), QStringLiteral("print rasterizer"));
    co_await Completion::wait(run->done);
    if (run->error)
        std::rethrow_exception(run->error);
    QByteArray job = std::move(run->bands);
    appendBytes(job, {27, 100, 4, 29, 86, 0});
    co_return job;
}

QCoro::Task<> PrintService::printNetwork(QByteArray pdf, ReceiptPrinter printer)
{
    const auto self = shared_from_this();
    const QString where = hostText(printer) + QLatin1Char(':') + QString::number(printer.port);
    if (!printer.host || printer.host->isEmpty())
        throw PrinterDeliveryError("the network printer has no host");
    Diagnostics::note(QStringLiteral("print: raster start %1B for %2 @%3dots")
                          .arg(pdf.size())
                          .arg(where)
                          .arg(printer.widthDots));
    // The whole job is built before any connection opens, so a slow
    // rasteriser never holds a printer.
    const QByteArray job = co_await self->escPosJob(std::move(pdf), printer.widthDots);
    Diagnostics::note(QStringLiteral("print: raster done, %1B escpos; connecting %2").arg(job.size()).arg(where));
    co_await sendToRawPrinter(*printer.host, static_cast<quint16>(printer.port), job, kConnectLimit, kSendLimit);
    Diagnostics::note(QStringLiteral("print: sent + closed %1").arg(where));
}

QCoro::Task<int> PrintService::openCashDrawer(std::vector<ReceiptPrinter> printers)
{
    const auto self = shared_from_this();
    int kicked = 0;
    for (const auto& printer : printers) {
        if (printer.connection != PrinterConnection::network || !printer.host)
            continue;
        try {
            co_await sendToRawPrinter(*printer.host, static_cast<quint16>(printer.port), kDrawerKick, kConnectLimit,
                                      kSendLimit);
            ++kicked;
        } catch (const PrinterDeliveryError&) {
            // A drawer that could not be kicked leaves no trace: the count tells.
        }
    }
    co_return kicked;
}

QByteArray PrintService::rasterToEscPos(const platform::RasterPage& page, qint64 widthDots)
{
    const qint64 width = page.width;
    const qint64 height = page.height;
    const qint64 columns = std::max<qint64>(0, std::min(width, widthDots));
    const qint64 rowBytes = (columns + 7) / 8;
    if (width < 0 || height < 0 || page.rgba.size() < width * height * 4)
        throw PrinterDeliveryError("a page image holds fewer pixels than its size says");
    const auto* pixels = reinterpret_cast<const unsigned char*>(page.rgba.constData());
    QByteArray out;
    out.reserve((height + kBandRows - 1) / kBandRows * 8 + rowBytes * height);
    for (qint64 top = 0; top < height; top += kBandRows) {
        const qint64 rows = std::min<qint64>(kBandRows, height - top);
        appendBytes(out, {29, 118, 48, 0, static_cast<int>(rowBytes % 256), static_cast<int>((rowBytes / 256) % 256),
                          static_cast<int>(rows % 256), static_cast<int>((rows / 256) % 256)});
        const qsizetype at = out.size();
        out.resize(at + rowBytes * rows);
        // Eight dots a byte, built whole and written once. Dark means
        // luminance (299 R + 587 G + 114 B) / 1000 below 160, compared
        // without the division.
        auto* band = reinterpret_cast<unsigned char*>(out.data() + at);
        for (qint64 j = 0; j < rows; ++j) {
            const unsigned char* row = pixels + (top + j) * width * 4;
            unsigned char* bytes = band + j * rowBytes;
            for (qint64 first = 0; first < columns; first += 8) {
                const qint64 last = std::min<qint64>(columns, first + 8);
                unsigned int dots = 0;
                for (qint64 k = first; k < last; ++k) {
                    const unsigned char* pixel = row + k * 4;
                    if (pixel[3] > 32 && 299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2] < 160'000)
                        dots |= 0x80u >> (k - first);
                }
                bytes[first / 8] = static_cast<unsigned char>(dots);
            }
        }
    }
    return out;
}

namespace detail {
std::shared_ptr<PrintService> buildPrintService(state::Ref& ref)
{
    // Drawn off the event loop, so the silence limit fires even while a
    // page takes long or never ends.
    return std::make_shared<PrintService>(ref.watch(printingServiceProvider),
                                          std::make_shared<platform::WorkerThreadPdfRasterizer>());
}
}  // namespace detail

}  // namespace tillora
