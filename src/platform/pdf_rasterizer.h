#pragma once

#include <functional>
#include <stdexcept>

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <qcoro/qcorotask.h>

namespace tillora::platform {

// One page of a PDF as pixels: 8-bit red, green, blue and alpha (not
// premultiplied), row after row with no gap between rows.
struct RasterPage {
    int width = 0;
    int height = 0;
    QByteArray rgba;
    QSizeF pointSize;  // the page's own size in points
    // When set, the drawn image whose own bytes `rgba` reads (a receipt page
    // is megabytes: not copied); it goes wherever the page goes.
    QImage storage;
};

class PdfRasterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns PDF bytes into page images at a resolution in dots per inch.
class PdfRasterizer {
public:
    virtual ~PdfRasterizer() = default;

    // Hands each page to `onPage`, first to last, each on its own turn of
    // the event loop, and completes after the last. Throws PdfRasterError
    // when the bytes are not a readable PDF.
    virtual QCoro::Task<> rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage) = 0;
};

// The rasteriser over QtPdf, the one place that reads PDF files.
class QtPdfRasterizer final : public PdfRasterizer {
public:
    QCoro::Task<> rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage) override;
};

// The same over QtPdf on a thread started for each document, which makes and
// draws the document there: a page that takes long, or never ends, holds up
// nothing on the caller's event loop, so a time limit there still fires.
// Pages reach `onPage` on the caller's thread, in order, and the task
// completes there after the last. A caller that stops waiting leaves the
// thread to end by itself; what it delivers later still reaches `onPage`.
class WorkerThreadPdfRasterizer final : public PdfRasterizer {
public:
    // What runs on the worker: draws every page of the document, handing
    // each to `deliver` as it is done; throws PdfRasterError when it cannot.
    using DrawDocument =
        std::function<void(const QByteArray& pdf, double dpi, const std::function<void(RasterPage)>& deliver)>;

    // The pages drawn by QtPdf, unless another drawer is given.
    explicit WorkerThreadPdfRasterizer(DrawDocument draw = {});

    QCoro::Task<> rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage) override;

private:
    DrawDocument draw_;
};

}  // namespace tillora::platform
