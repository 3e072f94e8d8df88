/*
 * Lists the installed printers and prints PDF bytes, either directly to a named printer or after
 * the user accepts a print dialog. Both ways end in paintJob, which first rasterises the whole
 * document and then paints each page as one image over the full sheet. A result of false means
 * that the dialog was not accepted or that no pages came out; a refused job throws
 * PrintJobRefused. The preview stands apart and shows the PDF in a widget without the rasteriser.
 */
#include "printing/qt_printing_service.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <qcoro/qcorosignal.h>

namespace tillora::platform {

namespace {

// A view over a document of its own. The view lets go of the document
// before either goes: a document closing under a view that is half torn
// down tells the view of its status, and the view is no longer there.
class PdfPreview final : public QPdfView {
public:
    PdfPreview(const QByteArray& pdf, QWidget* parent)
        : QPdfView(parent), buffer_(new QBuffer(this)), document_(new QPdfDocument(this))
    {
        // The buffer keeps its own share of the bytes and must be filled and open before load(),
        // because the document reads from it.
        buffer_->setData(pdf);
        buffer_->open(QIODevice::ReadOnly);
        document_->load(buffer_);
        setDocument(document_);
        setPageMode(QPdfView::PageMode::MultiPage);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }
    ~PdfPreview() override { setDocument(nullptr); }

private:
    QBuffer* buffer_;
    QPdfDocument* document_;
};

}  // namespace

QtPrintingService::QtPrintingService(std::shared_ptr<PdfRasterizer> rasterizer) : rasterizer_(std::move(rasterizer)) {}

std::vector<OsPrinter> QtPrintingService::printers() const
{
    std::vector<OsPrinter> found;
    const QString fallback = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        // Some printers have no description; the name, which also serves as the id, is shown
        // instead.
        const QString shown = info.description().isEmpty() ? info.printerName() : info.description();
        found.push_back({info.printerName(), shown, info.isDefault() || info.printerName() == fallback});
    }
    return found;
}

QCoro::Task<bool> QtPrintingService::printDirect(QByteArray pdf, QString printerId, QString jobName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerId);
    if (info.isNull())
        throw PrintJobRefused("no printer \"" + printerId.toStdString() + "\" is installed");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Awaited here instead of passing the inner task on: paintJob holds a reference to the local
    // printer, which must live until the job is done.
    co_return co_await paintJob(std::move(pdf), printer);
}

QCoro::Task<bool> QtPrintingService::printWithDialog(QByteArray pdf, QString jobName)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    // open() returns at once and the answer comes with finished(). The
    // dialog goes later (not inside its own signal); the printer it points
    // at stays until it has gone.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    // The lambda exists only for its captured share of the printer, which goes when the connection
    // does.
    QObject::connect(dialog.data(), &QObject::destroyed, [keep = printer] { (void)keep; });
    // Lets openDialog() return the dialog while the answer is pending; cleared as soon as it
    // comes.
    dialog_ = dialog;
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    dialog_ = nullptr;
    // The guarded pointer is null if something else, such as a parent, deleted the dialog in the
    // meantime.
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    co_return co_await paintJob(std::move(pdf), *printer);
}

QWidget* QtPrintingService::openDialog() const
{
    return dialog_;
}

QCoro::Task<bool> QtPrintingService::paintJob(QByteArray pdf, QPrinter& printer)
{
    // The cap limits memory, as the pages are all held at once; on a finer printer the image is
    // scaled up when painted.
    const double dpi = std::min(printer.resolution(), kMaxDotsPerInch);
    std::vector<RasterPage> pages;
    const auto keep = [&pages](RasterPage page) { pages.push_back(std::move(page)); };
    // Finishes before the printer is touched, so a PDF that cannot be read throws without leaving
    // a partly printed job.
    co_await rasterizer_->rasterize(std::move(pdf), dpi, keep);
    if (pages.empty())
        co_return false;

    // Full page and zero margins make pageRect the whole sheet; otherwise the image would shrink
    // into the printable area.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Set before begin(), which starts the first page. ExactMatch keeps the PDF's own size instead
    // of snapping to a similar standard one.
    printer.setPageSize(QPageSize(pages.front().pointSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintJobRefused("the print job could not start");
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const RasterPage& page = pages[index];
        if (index > 0) {
            // Must come before newPage(), since a new size applies from the next page on; this
            // lets one job mix page sizes.
            printer.setPageSize(QPageSize(page.pointSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
            if (!printer.newPage())
                throw PrintJobRefused("the printer refused page " + std::to_string(index + 1));
        }
        // Wraps the page's bytes without copying, so the page must outlive the image. Rows are
        // packed, hence a stride of four bytes per pixel.
        const QImage image(reinterpret_cast<const uchar*>(page.rgba.constData()), page.width, page.height,
                           page.width * 4, QImage::Format_RGBA8888);
        // Stretched to the sheet in device pixels: a page 2479 pixels wide drawn for 300 dpi
        // covers about 4958 on a 600 dpi printer.
        painter.drawImage(QRectF(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size()), image);
    }
    // end() completes the job, so the printer's state is looked at only after it.
    if (!painter.end() || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw PrintJobRefused("the spooler did not take the job");
    co_return true;
}

// A parent deletes the preview along with itself; without one the caller owns the widget.
QWidget* QtPrintingService::createPreview(QByteArray pdf, QWidget* parent)
{
    return new PdfPreview(pdf, parent);
}

}  // namespace tillora::platform
