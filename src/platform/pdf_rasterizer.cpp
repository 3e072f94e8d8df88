/*
 * Draws the pages of a PDF as RGBA images with QtPdf. QtPdfRasterizer does so on the caller's
 * thread and yields to the event loop after each page. WorkerThreadPdfRasterizer runs a drawing
 * function on a separate thread, which puts each page in a PageHandoff queue and then posts a
 * notice to the caller's thread. The notice drains the queue there, so the page callback runs on
 * that thread and in drawing order.
 */
#include "pdf_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPdfDocument>
#include <qcoro/qcorosignal.h>

#include "async/next_turn.h"
#include "async/own_thread.h"

namespace tillora::platform {

namespace {

QString statusText(const QPdfDocument& document)
{
    switch (document.error()) {
    case QPdfDocument::Error::None:
        return QStringLiteral("no error");
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("file not found");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("not a PDF");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("the PDF is protected");
    case QPdfDocument::Error::DataNotYetAvailable:
        return QStringLiteral("the PDF is incomplete");
    case QPdfDocument::Error::Unknown:
        break;
    }
    return QStringLiteral("unknown error");
}

// One page drawn at `dpi`. Throws PdfRasterError when QtPdf draws nothing.
RasterPage renderPage(QPdfDocument& document, int index, double dpi)
{
    const QSizeF points = document.pagePointSize(index);
    // PDF points are 1/72 inch: a 595x842 page at 300 dpi becomes 2479x3508 pixels. The minimum of
    // 1 keeps a tiny page from asking for an empty image.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(points.width() * dpi / 72.0))),
                       std::max(1, static_cast<int>(std::lround(points.height() * dpi / 72.0))));
    // QtPdf leaves what the page does not paint transparent. A receipt page
    // is megabytes: converted where it lies, and handed on without a copy.
    QImage image = document.render(index, pixels);
    image.convertTo(QImage::Format_RGBA8888);
    // One check covers both steps, since converting a null image leaves it null. The message
    // counts pages from 1.
    if (image.isNull())
        throw PdfRasterError("PDF page " + std::to_string(index + 1) + " could not be drawn");
    RasterPage page{image.width(), image.height(), {}, points, {}};
    const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * 4;
    if (image.bytesPerLine() == rowBytes) {
        // fromRawData only borrows the pixels. Moving the image into storage keeps the same pixel
        // block alive, so rgba stays valid as long as storage goes with it.
        page.rgba = QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()), rowBytes * image.height());
        page.storage = std::move(image);
        return page;
    }
    // Rows with padding at their end are copied one by one, which closes the gaps that RasterPage
    // rules out.
    page.rgba = QByteArray(rowBytes * image.height(), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(page.rgba.data() + y * rowBytes, image.constScanLine(y), rowBytes);
    return page;
}

void throwUnlessReady(const QPdfDocument& document)
{
    if (document.status() != QPdfDocument::Status::Ready)
        throw PdfRasterError("PDF could not be read: " + statusText(document).toStdString());
}

// The pages a worker has drawn and the caller's thread has not yet handed
// on. Filled on the worker, drained on the caller's thread only.
struct PageHandoff {
    // Guards only the queue; onPage is set before the worker starts and is called from drain()
    // alone.
    std::mutex lock;
    std::deque<RasterPage> pages;
    std::function<void(RasterPage)> onPage;

    void push(RasterPage page)
    {
        const std::lock_guard guard(lock);
        pages.push_back(std::move(page));
    }
    void drain()
    {
        for (;;) {
            RasterPage page;
            {
                // Released before onPage runs, so a slow handler does not block the worker, and a
                // handler that runs the event loop can enter drain() again without a deadlock.
                const std::lock_guard guard(lock);
                if (pages.empty())
                    return;
                page = std::move(pages.front());
                pages.pop_front();
            }
            onPage(std::move(page));
        }
    }
};

void drawWithQtPdf(const QByteArray& pdf, double dpi, const std::function<void(RasterPage)>& deliver)
{
    // QBuffer wants a pointer to a non-const array; this copy shares its data with the caller's
    // bytes.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer and so destroyed before it: the document must not outlive the
    // device it reads.
    QPdfDocument document;
    {
        QEventLoop loading;
        QObject::connect(&document, &QPdfDocument::statusChanged, &loading, [&document, &loading] {
            if (document.status() != QPdfDocument::Status::Loading)
                loading.quit();
        });
        document.load(&buffer);
        // The load may already be over when load() returns. The quit() has then been and gone, and
        // exec() would wait for good.
        if (document.status() == QPdfDocument::Status::Loading)
            loading.exec();
    }
    throwUnlessReady(document);
    for (int index = 0; index < document.pageCount(); ++index)
        deliver(renderPage(document, index, dpi));
}

}  // namespace

QCoro::Task<> QtPdfRasterizer::rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage)
{
    // Points at the parameter, which lives in the coroutine's frame and so outlasts the
    // suspensions below.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Looks at the status before waiting, as no further signal comes once loading is over, and
    // again after a signal that still reports Loading.
    while (document.status() == QPdfDocument::Status::Loading)
        co_await qCoro(&document, &QPdfDocument::statusChanged);
    throwUnlessReady(document);

    for (int index = 0; index < document.pageCount(); ++index) {
        onPage(renderPage(document, index, dpi));
        co_await nextTurn();
    }
}

// An empty function selects the QtPdf drawer.
WorkerThreadPdfRasterizer::WorkerThreadPdfRasterizer(DrawDocument draw)
    : draw_(draw ? std::move(draw) : DrawDocument(drawWithQtPdf))
{
}

QCoro::Task<> WorkerThreadPdfRasterizer::rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage)
{
    auto handoff = std::make_shared<PageHandoff>();
    handoff->onPage = std::move(onPage);
    // Where the worker's page notices land: this thread. The object outlives
    // the worker, since this task waits for it.
    QObject caller;
    QObject* target = &caller;
    // The work holds its own copy of the drawer and a share of the handoff, so it does not reach
    // back into this rasteriser.
    std::function<void()> work = [pdf = std::move(pdf), dpi, handoff, target, draw = draw_] {
        const std::function<void(RasterPage)> deliver = [&handoff, target](RasterPage page) {
            handoff->push(std::move(page));
            // Notices and pages need not pair up: if two pages are queued before the first notice
            // runs, it hands on both and the second finds nothing.
            QMetaObject::invokeMethod(target, [handoff] { handoff->drain(); }, Qt::QueuedConnection);
        };
        draw(pdf, dpi, deliver);
    };
    // Held back so that pages drawn before the failure still reach onPage. Notices left over are
    // dropped along with the caller object, which makes the last drain necessary.
    std::exception_ptr failure;
    try {
        co_await runOnOwnThread(std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    // Pages whose notice has not come yet go before the end (or the failure).
    handoff->drain();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace tillora::platform
