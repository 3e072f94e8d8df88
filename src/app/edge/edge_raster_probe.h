#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "edge/edge_server.h"
#include "json/json.h"
#include "pdf_rasterizer.h"

namespace tillora {

// What one self-check of the PDF chain gave.
struct EdgeRasterProbeResult {
    // A page came out and its pixels are more than 0 bytes.
    bool ok = false;
    int pages = 0;
    qint64 pdfBytes = 0;
    // Over all pages.
    qint64 pixelBytes = 0;
    // Of the last page delivered; 0 when none was.
    int width = 0;
    int height = 0;
    // From the start of the check to its result, building the PDF included.
    qint64 elapsedMs = 0;
    // Only when the check failed.
    std::optional<QString> error;

    // {ok, pages, pdf_bytes, pixel_bytes, width, height, elapsed_ms, error
    // (when set)}, keys in that order.
    Json toJson() const;
};

// The self-check a tablet or a technician asks for: a small PDF page built
// here and rasterised by the platform's rasteriser, which renders on a
// thread of its own so that the edge goes on serving while it works. Time
// is the injectable clock's. At most one rendering runs at a time: a check
// asked for while an earlier rendering that stopped answering still runs
// fails at once instead of starting another.
class EdgeRasterProbe {
public:
    explicit EdgeRasterProbe(
        std::shared_ptr<platform::PdfRasterizer> rasterizer = std::make_shared<platform::WorkerThreadPdfRasterizer>());

    // Never throws: every failure, the time-out included, is a result with
    // ok false, recorded in the log under "edge-raster-probe".
    QCoro::Task<EdgeRasterProbeResult> run();

    // Whether a rendering this probe started has not ended yet (one given up
    // on included).
    bool isRendering() const { return *rendering_; }

    // The page: 80 × 60 mm, a 4 mm margin, "Tillora Edge" in bold, the
    // check's name, the protocol, the version and a black bar.
    static QByteArray buildPage();

    static constexpr double kDotsPerInch = 203.0;
    // How long the rasteriser may stay silent before a page, or between two.
    static constexpr std::chrono::seconds kSilenceLimit{15};

private:
    std::shared_ptr<platform::PdfRasterizer> rasterizer_;
    std::shared_ptr<bool> rendering_ = std::make_shared<bool>(false);
};

// POST /edge/v1/diagnostics/raster: 200 with the result when it is ok, else
// 500 with the result.
EdgeRoute edgeRasterRoute(std::shared_ptr<EdgeRasterProbe> probe = std::make_shared<EdgeRasterProbe>());

}  // namespace tillora
