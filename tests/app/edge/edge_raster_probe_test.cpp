/*
 * Checks the edge's raster self-check, which renders a small test page and reports to the tablet
 * what came out. One test uses the worker-thread rasteriser and another reads the test page itself
 * back; the rest put a scripted rasteriser in its place to bring about failures, missing pixels
 * and silence. startWith() has to run before a check is sent, as it builds the probe, starts the
 * edge and pairs the tablet. The probe is shared between fixture and route, so tests can watch
 * isRendering() while the edge serves.
 */
#include <deque>
#include <memory>

#include <QCoreApplication>

#include "async/completion.h"
#include "edge/edge_raster_probe.h"
#include "edge_server_fixture.h"
#include "support/pdf_read_back.h"
#include "support/raw_http_client.h"
#include "support/screenshot.h"

using namespace tillora;
using namespace std::chrono_literals;
using test::RawHttpClient;
using test::TabletClient;

namespace {

// A rasteriser that does what each call is scripted to: one page, a page
// without pixels, two pages, a failure, or nothing at all until released.
class ScriptedRasterizer final : public platform::PdfRasterizer {
public:
    enum class Act { page, pageWithoutPixels, twoPages, fails, silent };

    // One entry is taken per call. With the script empty a call delivers one ordinary page, so a
    // test has to script just the calls that differ.
    std::deque<Act> script;
    int calls = 0;
    double dpi = 0;
    // A silent call waits on this; finish() lets it end without having delivered a page.
    std::shared_ptr<Completion> release = std::make_shared<Completion>();

    QCoro::Task<> rasterize(QByteArray, double dotsPerInch, std::function<void(platform::RasterPage)> onPage) override
    {
        ++calls;
        dpi = dotsPerInch;
        const Act act = script.empty() ? Act::page : script.front();
        if (!script.empty())
            script.pop_front();
        switch (act) {
        case Act::page:
            onPage(page(640, 480));
            break;
        case Act::pageWithoutPixels:
            // The size is given but the pixel data is empty, so the page counts while its bytes
            // add up to 0.
            onPage(platform::RasterPage{640, 480, {}, {}});
            break;
        case Act::twoPages:
            onPage(page(640, 480));
            onPage(page(320, 200));
            break;
        case Act::fails:
            // Thrown inside a coroutine, this reaches the caller when it awaits the task, not at
            // the call.
            throw platform::PdfRasterError("PDF could not be read: not a PDF");
        case Act::silent:
            co_await Completion::wait(release);
            break;
        }
    }

    static platform::RasterPage page(int width, int height)
    {
        // Four bytes per pixel, so 640 × 480 gives 1,228,800 bytes. The cast makes the
        // multiplication run in qsizetype and not in int.
        return platform::RasterPage{width, height, QByteArray(qsizetype(width) * height * 4, '\xff'), {}};
    }
};

class EdgeRasterProbeTest : public test::EdgeServerTest {
protected:
    // The edge unconfigured: the check needs no branch.
    void startWith(std::shared_ptr<platform::PdfRasterizer> rasterizer)
    {
        // Kept in the fixture as well as in the route, so that a test can ask the probe about its
        // state.
        probe = std::make_shared<EdgeRasterProbe>(std::move(rasterizer));
        EdgeRoutes routes;
        routes.raster = edgeRasterRoute(probe);
        startEdge(std::nullopt, routes);
        token = pairTablet();
    }

    std::optional<TabletClient::Reply> check()
    {
        return tablet->request("POST", "/edge/v1/diagnostics/raster", token);
    }
    // The same request as check() makes, as bytes for a raw connection, for a test that must act
    // before the answer comes. The empty line ends the headers, and a length of 0 says that no
    // body follows.
    QByteArray rawCheck() const
    {
        return "POST /edge/v1/diagnostics/raster HTTP/1.1\r\nHost: edge\r\nAuthorization: Bearer " + token.toUtf8() +
               "\r\nContent-Length: 0\r\n\r\n";
    }

    std::shared_ptr<EdgeRasterProbe> probe;
    QString token;
};

TEST_F(EdgeRasterProbeTest, AWorkingCheckRasterisesTheEightyBySixtyPageAt203Dpi)
{
    startWith(std::make_shared<platform::WorkerThreadPdfRasterizer>());
    const auto reply = check();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << reply->body.toStdString();
    EXPECT_EQ(reply->headers.value("cache-control"), "no-store");
    const Json result = reply->json();
    // Collected in the order in which they stand in the reply, so the comparison covers the order
    // as well as the names.
    std::vector<std::string> keys;
    for (const auto& [key, value] : result.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ok", "pages", "pdf_bytes", "pixel_bytes", "width", "height",
                                              "elapsed_ms"}));
    EXPECT_EQ(result["ok"], true);
    EXPECT_EQ(result["pages"], 1);
    // 80 × 60 mm at 203 dpi is 639.4 × 479.5 pixels; the page's size in
    // whole points and the rasteriser's rounding may move each by a pixel.
    const int width = result["width"].get<int>();
    const int height = result["height"].get<int>();
    EXPECT_NEAR(width, 80 / 25.4 * 203, 1.5);
    EXPECT_NEAR(height, 60 / 25.4 * 203, 1.5);
    EXPECT_EQ(result["pixel_bytes"], qint64(width) * height * 4);
    // A page built anew has the same size as the one the check used, which is what makes this
    // comparison possible.
    EXPECT_EQ(result["pdf_bytes"], EdgeRasterProbe::buildPage().size());
    // Time stood still on the test's clock.
    EXPECT_EQ(result["elapsed_ms"], 0);
    EXPECT_FALSE(probe->isRendering());
    EXPECT_EQ(logCount(QStringLiteral("edge: raster probe start")), 1);
    EXPECT_EQ(logCount(QStringLiteral("edge: raster probe ok — 1 page(s), %1B in 0ms").arg(qint64(width) * height * 4)),
              1)
        << log().toStdString();
    EXPECT_TRUE(healthAnswers());
}

TEST_F(EdgeRasterProbeTest, TheTestPageHoldsTheEdgeTheCheckTheProtocolTheVersionAndABlackBar)
{
    const test::PdfReadBack page(EdgeRasterProbe::buildPage());
    ASSERT_TRUE(page.loaded());
    EXPECT_EQ(page.pages(), 1);
    // 80 mm is 80 / 25.4 × 72 = 226.77 points, and 60 mm is 170.08.
    EXPECT_NEAR(page.pageSize().width(), 226.77, 1.0);
    EXPECT_NEAR(page.pageSize().height(), 170.08, 1.0);
    EXPECT_EQ(page.lines(), (QStringList{"Tillora Edge", "Rasterizer self-check", "protocol 1", "v1.0.0+14"}));
    // The title is bold 14 pt, larger than the plain lines.
    ASSERT_TRUE(page.heightOf(QStringLiteral("Tillora Edge")) && page.heightOf(QStringLiteral("protocol 1")));
    EXPECT_GT(*page.heightOf(QStringLiteral("Tillora Edge")), *page.heightOf(QStringLiteral("protocol 1")));
    // The bar: 60 × 12 pt of black below the text, starting at the margin;
    // no line of text is that wide in black.
    const QImage image = page.page(72);
    test::saveImage(page.page(203), QStringLiteral("edge_raster_test_page"));
    int barRows = 0;
    int firstBarRow = -1;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1;
        int dark = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 60) {
                ++dark;
                if (left < 0)
                    left = x;
            }
        }
        // 55 leaves room for soft edges on a bar 60 wide. Rows that pass are taken as the bar, and
        // then their width and left end are checked more closely.
        if (dark >= 55) {
            ++barRows;
            if (firstBarRow < 0)
                firstBarRow = y;
            EXPECT_NEAR(dark, 60, 2) << "row " << y;
            EXPECT_NEAR(left, 11, 1) << "row " << y;
        }
    }
    EXPECT_NEAR(barRows, 12, 1);
    // Below the four lines: the title, a gap and three plain lines come first.
    EXPECT_GT(firstBarRow, 11 + 14 + 6 + 3 * 9);
    // The bar must also end above the bottom margin, so that it isn't cut off.
    EXPECT_LT(firstBarRow + barRows, image.height() - 11);
}

TEST_F(EdgeRasterProbeTest, WhatTheRasteriserDeliversDecidesTheAnswer)
{
    struct Case {
        const char* name;
        ScriptedRasterizer::Act act;
        int status;
        Json expected;  // every key but elapsed_ms
        bool hasError;
    };
    // Pixels decide success, not pages: the page without pixels counts as 1 but answers 500, and
    // it has no error text because nothing failed. With two pages the bytes add up, (307,200 +
    // 64,000) × 4 = 1,484,800, while width and height are those of the last page. A failure leaves
    // every number at 0, pdf_bytes included.
    const Case cases[] = {
        {"one page", ScriptedRasterizer::Act::page, 200,
         Json{{"ok", true}, {"pages", 1}, {"pixel_bytes", 640 * 480 * 4}, {"width", 640}, {"height", 480}}, false},
        {"two pages: the last one's size", ScriptedRasterizer::Act::twoPages, 200,
         Json{{"ok", true}, {"pages", 2}, {"pixel_bytes", (640 * 480 + 320 * 200) * 4}, {"width", 320}, {"height", 200}},
         false},
        {"a page without pixels", ScriptedRasterizer::Act::pageWithoutPixels, 500,
         Json{{"ok", false}, {"pages", 1}, {"pixel_bytes", 0}, {"width", 640}, {"height", 480}}, false},
        {"a rasteriser that fails", ScriptedRasterizer::Act::fails, 500,
         Json{{"ok", false}, {"pages", 0}, {"pixel_bytes", 0}, {"width", 0}, {"height", 0}, {"pdf_bytes", 0}}, true},
    };
    auto rasterizer = std::make_shared<ScriptedRasterizer>();
    startWith(rasterizer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One rasteriser serves all rows; each row scripts the single call that its check makes.
        rasterizer->script = {c.act};
        const auto reply = check();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        const Json result = reply->json();
        for (const auto& [key, value] : c.expected.items())
            EXPECT_EQ(result[key], value) << key;
        // The failing row lists its own pdf_bytes of 0; in the other rows it must be the size of
        // the test page.
        if (!c.expected.contains("pdf_bytes"))
            EXPECT_EQ(result["pdf_bytes"], EdgeRasterProbe::buildPage().size());
        EXPECT_EQ(result.contains("error"), c.hasError) << result.dump();
        EXPECT_TRUE(healthAnswers());
    }
    EXPECT_EQ(rasterizer->dpi, 203);
    // This line comes from the row without pixels alone. The failure is logged as an error with
    // the exception's text instead.
    EXPECT_EQ(logCount(QStringLiteral("edge: raster probe produced nothing — 1 page(s), 0B in 0ms")), 1)
        << log().toStdString();
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-raster-probe\nPDF could not be read: not a PDF")), 1)
        << log().toStdString();
}

TEST_F(EdgeRasterProbeTest, ASilentRasteriserTimesOutAfterFifteenSecondsAndTheEdgeGoesOnServing)
{
    auto rasterizer = std::make_shared<ScriptedRasterizer>();
    rasterizer->script = {ScriptedRasterizer::Act::silent};
    startWith(rasterizer);

    // A raw connection sends and returns at once, so the test can move the clock while the check
    // is still waiting.
    RawHttpClient connection(port, /*tls=*/true);
    connection.send(rawCheck());
    // The timer exists once the check has begun to wait. Advancing the clock earlier would move it
    // before the limit was set, and the check would then go on waiting.
    ASSERT_TRUE(test::waitUntil([&] { return clock.hasTimerDueIn(EdgeRasterProbe::kSilenceLimit); }));
    clock.advance(EdgeRasterProbe::kSilenceLimit);
    const auto reply = connection.readReply(10s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    const Json result = parseJson(reply->body).value_or(Json());
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["pages"], 0);
    EXPECT_EQ(result["pdf_bytes"], 0);
    // The elapsed time is taken from the test's clock, so it is exactly the 15 seconds it was
    // advanced.
    EXPECT_EQ(result["elapsed_ms"], 15000);
    EXPECT_NE(result.value("error", std::string()).find("the rasterizer did not respond"), std::string::npos);
    EXPECT_TRUE(healthAnswers());

    // The rendering still hangs: a check asked for meanwhile starts no
    // second one and answers at once.
    ASSERT_TRUE(probe->isRendering());
    const auto busy = check();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 500);
    EXPECT_EQ(busy->json()["elapsed_ms"], 0);
    EXPECT_NE(busy->json().value("error", std::string()).find("still busy"), std::string::npos) << busy->body.toStdString();
    // The refused check never reached the rasteriser, so hanging renderings can't pile up.
    EXPECT_EQ(rasterizer->calls, 1);

    // Once it ends (late: whatever it brought is dropped), checks run again.
    rasterizer->release->finish();
    // The rendering ends through the event loop and not inside finish(), so its end has to be
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !probe->isRendering(); }));
    EXPECT_EQ(logCount(QStringLiteral("the rasterizer ended after its check had given up")), 1);
    const auto again = check();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body.toStdString();
    // The hung call and this one. The script is empty by now, so this call delivers an ordinary
    // page.
    EXPECT_EQ(rasterizer->calls, 2);
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-raster-probe\n")), 2) << log().toStdString();
}

}  // namespace
