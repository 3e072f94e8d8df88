/*
 * Checks that the PDF chain works by drawing a small page in memory and having the platform's
 * rasteriser render it. The check and the rendering are separate coroutines: the rendering runs
 * detached and reports into a shared RasterCheck, while the check waits for that object to be
 * finished by the rendering's end or by a silence timer. A second shared flag says whether a
 * rendering is still going, and outlives both the check and the probe. The route turns the result
 * into a 200 or 500 reply.
 */
#include "edge/edge_raster_probe.h"

#include <stdexcept>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "async/clock.h"
#include "async/completion.h"
#include "async/detached_task.h"
#include "data/app_version.h"
#include "data/diagnostics.h"

namespace tillora {

namespace {

const QString kTag = QStringLiteral("edge-raster-probe");

class RasterizerSilent : public std::runtime_error {
public:
    RasterizerSilent() : std::runtime_error("the rasterizer did not respond") {}
};

// A rendering that never ends is left to itself, and nothing starts beside
// it: QtPdf draws one page at a time for the whole process.
class RasterizerStillBusy : public std::runtime_error {
public:
    RasterizerStillBusy()
        : std::runtime_error("the rasterizer did not respond to an earlier check and is still busy with it")
    {
    }
};

// One check's pages as they arrive. The rasteriser gets kSilenceLimit before
// each page; when it stays silent longer the check ends, and whatever it
// delivers later is dropped.
struct RasterCheck {
    int pages = 0;
    qint64 pixelBytes = 0;
    int width = 0;
    int height = 0;
    std::exception_ptr error;
    bool over = false;
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    Timer silence;

    // Starts the limit afresh, so it bounds each wait and not the whole check: with 15 seconds,
    // pages at 10 and 22 seconds both count. The timer's callback uses this object, which the
    // waiting check keeps alive through its shared pointer.
    void expectNextPage()
    {
        silence.start(EdgeRasterProbe::kSilenceLimit, [this] { end(std::make_exception_ptr(RasterizerSilent())); });
    }
    // Called by the silence timer and by the rendering when it finishes; the first call decides
    // and the other changes nothing. A null failure means the rendering ended normally.
    void end(std::exception_ptr failure)
    {
        if (over)
            return;
        over = true;
        error = std::move(failure);
        // The error is stored before the waiter is woken, since the check reads it right after its
        // wait.
        silence.stop();
        done->finish();
    }
};

// Runs detached and may outlast the check and the probe, so it owns a share of all it touches. It
// clears the rendering flag on success and failure alike; otherwise later checks would be refused
// for good.
QCoro::Task<> render(std::shared_ptr<platform::PdfRasterizer> rasterizer, QByteArray pdf,
                     std::shared_ptr<RasterCheck> check, std::shared_ptr<bool> rendering)
{
    const auto onPage = [check](platform::RasterPage page) {
        if (check->over)
            return;
        ++check->pages;
        check->pixelBytes += page.rgba.size();
        check->width = page.width;
        check->height = page.height;
        check->expectNextPage();
    };
    std::exception_ptr failure;
    try {
        auto rasterizing = rasterizer->rasterize(std::move(pdf), EdgeRasterProbe::kDotsPerInch, onPage);
        co_await std::move(rasterizing);
    } catch (...) {
        // The check that waits for these pages reports it (or the note
        // below, when it has given up waiting).
        failure = std::current_exception();
    }
    *rendering = false;
    // Only the silence timer can have ended the check by now, so nobody is waiting for this
    // outcome and it goes to the log.
    if (check->over) {
        Diagnostics::note(QStringLiteral("edge: raster probe: the rasterizer ended after its check had given up%1")
                              .arg(failure ? QStringLiteral(" (") + describeError(failure) + u')' : QString()));
    }
    check->end(failure);
}

// The probe is held by value so that it lives through the wait.
QCoro::Task<EdgeReply> answerRasterCheck(std::shared_ptr<EdgeRasterProbe> probe)
{
    const EdgeRasterProbeResult result = co_await probe->run();
    co_return EdgeReply{result.ok ? 200 : 500, result.toJson()};
}

}  // namespace

Json EdgeRasterProbeResult::toJson() const
{
    Json json{{"ok", ok},         {"pages", pages}, {"pdf_bytes", pdfBytes}, {"pixel_bytes", pixelBytes},
              {"width", width},   {"height", height}, {"elapsed_ms", elapsedMs}};
    // Added last to keep the key order, and left out when there is no error.
    if (error)
        json["error"] = error->toStdString();
    return json;
}

EdgeRasterProbe::EdgeRasterProbe(std::shared_ptr<platform::PdfRasterizer> rasterizer)
    : rasterizer_(std::move(rasterizer))
{
}

// Throws when the painter can't begin or end. The margins leave 72 × 52 mm, about 204 × 147
// points, for the drawing.
QByteArray EdgeRasterProbe::buildPage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One unit is one point.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Tillora Edge"));
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(80, 60), QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("the test page could not be started");
    const QFont plain = painter.font();
    QFont bold = plain;
    bold.setBold(true);
    bold.setPointSizeF(14);
    // The origin is the margin's corner; one column, lines at their baselines.
    qreal top = 0;
    const auto line = [&](const QFont& font, const QString& text) {
        painter.setFont(font);
        // Measured for the PDF writer and not the screen, so heights are in the page's points.
        // With an ascent of 11 and a height of 14, a line at top 20 has its baseline at 31 and the
        // next starts at 34.
        const QFontMetricsF metrics(font, &writer);
        painter.drawText(QPointF(0, top + metrics.ascent()), text);
        top += metrics.height();
    };
    line(bold, QStringLiteral("Tillora Edge"));
    top += 6;
    line(plain, QStringLiteral("Rasterizer self-check"));
    line(plain, QStringLiteral("protocol 1"));
    line(plain, u'v' + appVersion());
    top += 6;
    painter.fillRect(QRectF(0, top, 60, 12), Qt::black);
    // Ending the painter completes the PDF, so the bytes must not be used before this.
    if (!painter.end())
        throw std::runtime_error("the test page could not be written");
    return bytes;
}

QCoro::Task<EdgeRasterProbeResult> EdgeRasterProbe::run()
{
    // Held here: the probe may go while the check runs.
    const auto rasterizer = rasterizer_;
    const auto rendering = rendering_;
    const qint64 start = Clock::current().nowMs();
    Diagnostics::note(QStringLiteral("edge: raster probe start"));

    EdgeRasterProbeResult result;
    std::exception_ptr failure;
    QByteArray pdf;
    // Nothing suspends between this test and setting the flag below, so another check on the same
    // thread can't slip in between.
    if (*rendering) {
        failure = std::make_exception_ptr(RasterizerStillBusy());
    } else {
        try {
            pdf = buildPage();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        result.pdfBytes = pdf.size();
        auto check = std::make_shared<RasterCheck>();
        // The limit starts before the rendering does, which also covers a rasteriser that never
        // delivers a first page.
        check->expectNextPage();
        *rendering = true;
        runDetached(render(rasterizer, std::move(pdf), check, rendering), kTag);
        // Waits for the check, not for the rendering, and so can return while a silent rendering
        // still runs.
        co_await Completion::wait(check->done);
        failure = check->error;
        result.pages = check->pages;
        result.pixelBytes = check->pixelBytes;
        result.width = check->width;
        result.height = check->height;
    }
    const qint64 elapsed = Clock::current().nowMs() - start;
    if (failure) {
        Diagnostics::record(failure, std::nullopt, kTag);
        // A fresh result drops partial counts: one page followed by silence reports 0 pages, with
        // the time and the error.
        EdgeRasterProbeResult failed;
        failed.elapsedMs = elapsed;
        failed.error = describeError(failure);
        co_return failed;
    }
    result.elapsedMs = elapsed;
    // A rendering that ends without error but gives no pixels is not ok, and carries no error
    // text.
    result.ok = result.pages > 0 && result.pixelBytes > 0;
    Diagnostics::note(QStringLiteral("edge: raster probe %1 — %2 page(s), %3B in %4ms")
                          .arg(result.ok ? QStringLiteral("ok") : QStringLiteral("produced nothing"))
                          .arg(result.pages)
                          .arg(result.pixelBytes)
                          .arg(result.elapsedMs));
    co_return result;
}

EdgeRoute edgeRasterRoute(std::shared_ptr<EdgeRasterProbe> probe)
{
    // The route's calls share one probe, and with it the flag that keeps renderings from
    // overlapping.
    return [probe](EdgeRouteRequest) { return answerRasterCheck(probe); };
}

}  // namespace tillora
