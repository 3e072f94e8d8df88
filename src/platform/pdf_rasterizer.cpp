#include "pdf_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <qcoro/qcorosignal.h>

#include "async/next_turn.h"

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

}  // namespace

QCoro::Task<> QtPdfRasterizer::rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    while (document.status() == QPdfDocument::Status::Loading)
        co_await qCoro(&document, &QPdfDocument::statusChanged);
    if (document.status() != QPdfDocument::Status::Ready)
        throw PdfRasterError("PDF could not be read: " + statusText(document).toStdString());

    for (int index = 0; index < document.pageCount(); ++index) {
        const QSizeF points = document.pagePointSize(index);
        const QSize pixels(std::max(1, static_cast<int>(std::lround(points.width() * dpi / 72.0))),
                           std::max(1, static_cast<int>(std::lround(points.height() * dpi / 72.0))));
        // QtPdf leaves what the page does not paint transparent.
        QImage image = document.render(index, pixels).convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull())
            throw PdfRasterError("PDF page " + std::to_string(index + 1) + " could not be drawn");
        RasterPage page{image.width(), image.height(), {}, points};
        page.rgba.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(page.rgba.data() + y * rowBytes, image.constScanLine(y), rowBytes);
        onPage(std::move(page));
        co_await nextTurn();
    }
}

}  // namespace tillora::platform
