/*
 * Exercises PrintService from page image to printer: turning pixels into ESC/POS bands, reaching
 * each printer by OS job, dialog or network connection, and keeping one printer's failure from
 * costing the others theirs. PrintServiceTest wires one service to a fake spooler and a fake
 * rasteriser, while LoopbackPrinter takes the network jobs on a local port. CountingBuilder makes
 * documents whose bytes name their width, so a test can tell which build reached which printer.
 * Time limits run on a ManualClock, which may be advanced only once the awaited timer is set.
 * Outcomes are read from the returned count, the recorded jobs and the diagnostics log.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <future>

#include <QFile>
#include <QScopeGuard>

#include "async/completion.h"
#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "data/printing/print_service.h"
#include "support/escpos_decoder.h"
#include "support/fake_os_printing.h"
#include "support/loopback_printer.h"
#include "support/network_printer.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"
#include "support/test_source.h"

using namespace tillora;
using platform::RasterPage;

namespace {

// A page image of `width` x `height`, every pixel `fill` (red, green, blue, alpha).
RasterPage pageOf(int width, int height, std::array<unsigned char, 4> fill = {255, 255, 255, 255})
{
    // The cast widens before the multiplication, so the byte count is not computed in int: 576 x
    // 1000 pixels take 2,304,000 bytes. A height of 0 gives an empty buffer, and the fill loop
    // then does nothing.
    RasterPage page{width, height, QByteArray(static_cast<qsizetype>(width) * height * 4, '\0'), QSizeF()};
    for (qsizetype i = 0; i < page.rgba.size(); i += 4)
        std::memcpy(page.rgba.data() + i, fill.data(), 4);
    return page;
}

// Rows lie one after the other, four bytes a pixel: in a page 3 wide, (0, 129) starts at byte (129
// * 3 + 0) * 4 = 1548. The coordinates are not checked and must lie inside the page.
void setPixel(RasterPage& page, int x, int y, std::array<unsigned char, 4> value)
{
    std::memcpy(page.rgba.data() + (static_cast<qsizetype>(y) * page.width + x) * 4, value.data(), 4);
}

constexpr std::array<unsigned char, 4> kBlack{0, 0, 0, 255};

// Reads expected bytes from a hex text file, one decoded line after another, so a fixture may be
// split over lines wherever that reads best.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(test::testSourcePath(QStringLiteral("app/data/printing/fixtures/escpos/%1.hex").arg(name)));
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed open the test
    // goes on with empty bytes and reports the file's name.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QByteArray bytes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Remarks must be dropped before decoding: fromHex skips characters that are not hex
        // digits, so the letters a to f in a remark would turn into bytes.
        if (line.startsWith('#'))
            continue;
        bytes += QByteArray::fromHex(line);
    }
    return bytes;
}

// The rasteriser: the pages it was given, each time, and the resolutions asked for.
class FakeRasterizer final : public platform::PdfRasterizer {
public:
    std::vector<RasterPage> pages;
    bool silent = false;
    std::vector<double> resolutions;

    QCoro::Task<> rasterize(QByteArray, double dpi, std::function<void(RasterPage)> onPage) override
    {
        // Noted before the silent branch, so a request that is never answered counts as well.
        resolutions.push_back(dpi);
        if (silent) {
            // Never answers: the job has to give up by itself.
            co_await Completion::wait(never_);
        }
        for (const auto& page : pages)
            onPage(page);
    }

private:
    // Nothing completes this, so a coroutine waiting on it stays suspended for good.
    std::shared_ptr<Completion> never_ = std::make_shared<Completion>();
};

// Builds an OS or dialog printer with its name as id. Only a system printer gets an identifier for
// the spooler, "os-" plus the name, which tests compare with the recorded job.
ReceiptPrinter osPrinter(const char* name, PrinterConnection connection, qint64 widthDots = 576)
{
    ReceiptPrinter printer;
    printer.id = QString::fromLatin1(name);
    printer.name = QString::fromLatin1(name);
    printer.connection = connection;
    if (connection == PrinterConnection::system)
        printer.printerUrl = QStringLiteral("os-") + printer.name;
    printer.widthDots = widthDots;
    return printer;
}

// A document whose bytes name the width it was built for, counting builds.
struct CountingBuilder {
    // Both counters are shared with the builds, so a test can read the widths and set the failures
    // from outside after handing the builder over.
    std::shared_ptr<std::vector<qint64>> widths = std::make_shared<std::vector<qint64>>();
    std::shared_ptr<int> failuresLeft = std::make_shared<int>(0);

    // Static, with the shared pointers taken by value, so the coroutine's own frame keeps the
    // counters alive and needs neither the CountingBuilder nor the lambda that started it.
    static QCoro::Task<QByteArray> build(std::shared_ptr<std::vector<qint64>> widths, std::shared_ptr<int> failuresLeft,
                                         qint64 widthDots)
    {
        // Recorded before the possible failure, so the list counts attempts and not just finished
        // documents.
        widths->push_back(widthDots);
        if (*failuresLeft > 0) {
            --*failuresLeft;
            throw std::runtime_error("layout failed");
        }
        co_return QByteArray("%PDF for ") + QByteArray::number(widthDots);
    }
    DocumentBuilder builder() const
    {
        // This lambda is not itself a coroutine: it passes copies of its captures to build, so
        // nothing dangles if the lambda is destroyed while a build is suspended.
        return [widths = widths, failuresLeft = failuresLeft](qint64 widthDots) {
            return build(widths, failuresLeft, widthDots);
        };
    }
};

class PrintServiceTest : public ::testing::Test {
protected:
    // Diagnostics is shared by the whole process, so it is reset before and after each test. The
    // folder is a member and therefore exists before init runs and until after TearDown.
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
    }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // A log file that does not exist reads as empty, so a check for a missing text passes and a
    // check for a present one fails.
    QByteArray log() const
    {
        return folder_.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray());
    }

    test::DecidedSupportFolder folder_;
    std::shared_ptr<test::FakeOsPrinting> os_ = std::make_shared<test::FakeOsPrinting>();
    std::shared_ptr<FakeRasterizer> rasterizer_ = std::make_shared<FakeRasterizer>();
    // Declared last because members are built in order and the service needs the two fakes. Tests
    // change their behaviour through os_ and rasterizer_, which the service shares.
    std::shared_ptr<PrintService> service_ = std::make_shared<PrintService>(os_, rasterizer_);
};

TEST(RasterToEscPosTest, PageImagesAgainstTheirBytes)
{
    RasterPage thresholds = pageOf(8, 1);
    // Alpha 32 and 33, and grey 160 and 159, are one step apart, so the fixture fixes on which
    // side of the cut-off each falls. Eight pixels in one row make exactly one byte of output.
    const std::array<std::array<unsigned char, 4>, 8> row{{{0, 0, 0, 255},
                                                            {0, 0, 0, 32},
                                                            {0, 0, 0, 33},
                                                            {160, 160, 160, 255},
                                                            {159, 159, 159, 255},
                                                            {255, 255, 255, 255},
                                                            {255, 0, 0, 255},
                                                            {255, 255, 255, 0}}};
    for (int x = 0; x < 8; ++x)
        setPixel(thresholds, x, 0, row[x]);
    // With 130 rows the second band holds rows 128 and 129, so the black pixels mark the first row
    // of the first band and the last row of the second.
    RasterPage bandEdges = pageOf(3, 130);
    setPixel(bandEdges, 0, 0, kBlack);
    setPixel(bandEdges, 0, 129, kBlack);

    const struct {
        const char* fixture;
        RasterPage page;
        qint64 widthDots;
    } cases[] = {
        {"thresholds", thresholds, 8},
        {"wider_than_head", pageOf(12, 2, kBlack), 10},
        {"narrower_than_head", pageOf(9, 1, kBlack), 16},
        {"band_edges", bandEdges, 576},
    };
    // Compared as spaced hex, so a failure shows the differing bytes in readable form.
    for (const auto& c : cases)
        EXPECT_EQ(PrintService::rasterToEscPos(c.page, c.widthDots).toHex(' '),
                  fixtureBytes(QString::fromLatin1(c.fixture)).toHex(' '))
            << c.fixture;
}

TEST(RasterToEscPosTest, BandsOfAt128RowsAndRowBytesFromTheHead)
{
    // Builds the eight bytes that precede each band: the command, the bytes per row and the number
    // of rows, low byte first. Both high bytes are fixed at 00, so it serves only values below
    // 256.
    const auto header = [](int x, int rows) {
        return QByteArray::fromHex(QByteArray("1d763000") + QByteArray::number(x % 256, 16).rightJustified(2, '0') +
                                   "00" + QByteArray::number(rows, 16).rightJustified(2, '0') + "00");
    };
    const QByteArray tall = PrintService::rasterToEscPos(pageOf(576, 300), 576);
    // 300 rows split into 128 + 128 + 44. Each band adds 8 header bytes to its 72 bytes a row, so
    // the second header starts at 8 + 72 * 128 = 9224 and the third at 18448.
    ASSERT_EQ(tall.size(), 3 * 8 + 72 * 300);
    EXPECT_EQ(tall.mid(0, 8), header(72, 128));
    EXPECT_EQ(tall.mid(8 + 72 * 128, 8), header(72, 128));
    EXPECT_EQ(tall.mid(2 * (8 + 72 * 128), 8), header(72, 44));

    // A page wider than the head is cut to it, 576 / 8 = 72 bytes a row. A narrower page is not
    // padded to the head: 500 dots round up to 63 bytes. A page without rows gives no bytes at
    // all, not even a header.
    EXPECT_EQ(PrintService::rasterToEscPos(pageOf(600, 1), 576).mid(0, 8), header(72, 1));
    EXPECT_EQ(PrintService::rasterToEscPos(pageOf(500, 1), 576).mid(0, 8), header(63, 1));
    EXPECT_TRUE(PrintService::rasterToEscPos(pageOf(576, 0), 576).isEmpty());
}

TEST_F(PrintServiceTest, AnEmptyListNeverBuilds)
{
    CountingBuilder builder;
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(builder.builder(), {})), 0);
    EXPECT_TRUE(builder.widths->empty());
}

TEST_F(PrintServiceTest, BuildsOncePerWidthAndAgainAfterAFailedBuild)
{
    CountingBuilder builder;
    // D repeats the width of A after C has asked for another, so remembering only the latest
    // document would not be enough: that would build 576 twice.
    const std::vector<ReceiptPrinter> printers{osPrinter("A", PrinterConnection::system, 576),
                                               osPrinter("B", PrinterConnection::system, 576),
                                               osPrinter("C", PrinterConnection::system, 384),
                                               osPrinter("D", PrinterConnection::system, 576)};
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(builder.builder(), printers)), 4);
    EXPECT_EQ(*builder.widths, (std::vector<qint64>{576, 384}));
    ASSERT_EQ(os_->jobs.size(), 4u);
    EXPECT_EQ(os_->jobs[2].pdf, QByteArray("%PDF for 384"));
    EXPECT_EQ(os_->jobs[3].pdf, QByteArray("%PDF for 576"));

    // A failed build is logged for its printer and not kept: the next
    // printer of that width builds again.
    CountingBuilder failingOnce;
    *failingOnce.failuresLeft = 1;
    // The fake keeps adding to its job list, so the first round is cleared away.
    os_->jobs.clear();
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(failingOnce.builder(), printers)), 3);
    // A's build fails, B builds 576 anew, C builds 384 and D reuses B's document: three attempts
    // and three printers served.
    EXPECT_EQ(*failingOnce.widths, (std::vector<qint64>{576, 576, 384}));
    EXPECT_TRUE(log().contains(" print to A (system)\n")) << log().toStdString();
    EXPECT_TRUE(log().contains("layout failed"));
}

TEST_F(PrintServiceTest, OsPrintersCountWhateverTheirFlagAndFailWhenRefused)
{
    // A false answer from the spooler is not a failure; only the exception set up further down is.
    os_->directAnswer = false;
    EXPECT_NO_THROW(test::runTask(service_->printPdfTo("%PDF", osPrinter("Desk", PrinterConnection::system))));
    ASSERT_EQ(os_->jobs.size(), 1u);
    EXPECT_EQ(os_->jobs[0].printerId, QStringLiteral("os-Desk"));
    EXPECT_EQ(os_->jobs[0].jobName, QStringLiteral("Tillora Desk"));

    // An OS printer without its identifier is asked for the empty one.
    auto bare = osPrinter("Bare", PrinterConnection::system);
    bare.printerUrl.reset();
    test::runTask(service_->printPdfTo("%PDF", bare));
    EXPECT_EQ(os_->jobs.back().printerId, QString());

    // printPdfTo lets the refusal through to its caller, while printBuiltPdfToAll logs it and goes
    // on. The count of 1 is the dialog printer that follows the refused one.
    os_->refuseDirect = true;
    EXPECT_THROW(test::runTask(service_->printPdfTo("%PDF", osPrinter("Desk", PrinterConnection::system))),
                 platform::PrintJobRefused);
    CountingBuilder builder;
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(
                  builder.builder(), {osPrinter("Desk", PrinterConnection::system), osPrinter("Pass", PrinterConnection::dialog)})),
              1);
    EXPECT_TRUE(log().contains(" print to Desk (system)\nthe spooler refused the job")) << log().toStdString();
}

TEST_F(PrintServiceTest, ADialogCountsPrintedOrCancelled)
{
    CountingBuilder builder;
    const std::vector<ReceiptPrinter> dialog{osPrinter("Ask", PrinterConnection::dialog)};
    os_->dialogPrints = true;
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(builder.builder(), dialog)), 1);
    os_->dialogPrints = false;
    // A cancelled dialog still counts as served, though it leaves no job: two dialogs shown, one
    // job recorded.
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(builder.builder(), dialog)), 1);
    EXPECT_EQ(os_->dialogsShown, 2);
    ASSERT_EQ(os_->jobs.size(), 1u);
    EXPECT_EQ(os_->jobs[0].jobName, QStringLiteral("Document"));
}

// One raster job per network printer at the head's resolution; a printer
// that refuses is logged under its label and the next one is served.
TEST_F(PrintServiceTest, NetworkPrintersGetTheRasterJobAndARefusalIsLoggedNotFatal)
{
    // The first page is one band of 128 rows and one of 2, the second a band of 10. Bands do not
    // run across pages, hence the three checked below.
    rasterizer_->pages = {pageOf(576, 130, kBlack), pageOf(576, 10)};
    test::LoopbackPrinter wide;
    test::LoopbackPrinter narrow;
    CountingBuilder builder;
    // The refusing printer comes first, so the two jobs after it prove that the loop went on.
    const std::vector<ReceiptPrinter> printers{test::networkPrinter("Grill", test::LoopbackPrinter::closedPort()),
                                               test::networkPrinter("Desk", wide.port(), 576),
                                               test::networkPrinter("Bar", narrow.port(), 384)};
    EXPECT_EQ(test::runTask(service_->printBuiltPdfToAll(builder.builder(), printers)), 2);
    EXPECT_TRUE(log().contains(" print to Grill (127.0.0.1)\n")) << log().toStdString();
    ASSERT_TRUE(wide.waitForJobs(1));
    ASSERT_TRUE(narrow.waitForJobs(1));
    EXPECT_EQ(wide.connectionsAccepted(), 1);

    // Three requests for three printers: Grill's page was rasterised too, before its connection
    // was refused. The resolution follows each printer's width, so index 1 is Desk and index 2 is
    // Bar.
    ASSERT_EQ(rasterizer_->resolutions.size(), 3u);
    EXPECT_DOUBLE_EQ(rasterizer_->resolutions[1], 182.88);
    EXPECT_DOUBLE_EQ(rasterizer_->resolutions[2], 171.1157894736842);

    const auto job = test::EscPosJob::decode(wide.jobs()[0]);
    ASSERT_EQ(job.bands.size(), 3u);
    EXPECT_EQ(job.bands[0].rows, 128);
    EXPECT_EQ(job.bands[1].rows, 2);
    EXPECT_EQ(job.bands[2].rows, 10);
    EXPECT_EQ(job.feedLines, 4);
    EXPECT_EQ(job.cutMode, 0);
    // The feed and the cut come once, at the end of the job and not after each page.
    EXPECT_TRUE(wide.jobs()[0].endsWith(QByteArray::fromHex("1b6404 1d5600")));
    EXPECT_EQ(job.image.pixelColor(0, 0), QColor(Qt::black));
    // Row 139 is the last of 130 + 10, so this pixel belongs to the white second page and shows
    // that the pages arrive in order.
    EXPECT_EQ(job.image.pixelColor(575, 139), QColor(Qt::white));
    // The narrow head prints 384 of the 576 columns.
    EXPECT_EQ(test::EscPosJob::decode(narrow.jobs()[0]).bands[0].bytesPerRow, 48);

    // The 12B is the length of "%PDF for 576". The second size is that of the whole job: 2 + 3 * 8
    // + 72 * 140 + 6 = 10112 bytes.
    const QByteArray notes = log();
    EXPECT_TRUE(notes.contains("print: raster start 12B for 127.0.0.1:" + QByteArray::number(wide.port()) +
                               " @576dots"))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains("print: raster done, " + QByteArray::number(wide.jobs()[0].size()) +
                               "B escpos; connecting 127.0.0.1:" + QByteArray::number(wide.port())));
    EXPECT_TRUE(notes.contains("print: sent + closed 127.0.0.1:" + QByteArray::number(wide.port())));
}

TEST_F(PrintServiceTest, ASilentRasterizerFailsTheJobBeforeAnyConnection)
{
    ManualClock clock;
    rasterizer_->silent = true;
    test::LoopbackPrinter printer;
    // The task starts running when it is called, so the silence timer is already set when the
    // clock is moved, before anything awaits the print.
    auto print = service_->printPdfTo("%PDF", test::networkPrinter("Desk", printer.port()));
    clock.advance(PrintService::kRasterSilenceLimit - std::chrono::milliseconds(1));
    // One timer left a millisecond early shows that the limit has not fired yet; the next
    // millisecond reaches it exactly.
    EXPECT_EQ(clock.pendingTimers(), 1u) << "still waiting just before the limit";
    clock.advance(std::chrono::milliseconds(1));
    try {
        test::runTask(std::move(print));
        ADD_FAILURE() << "the print did not fail";
    } catch (const PrinterDeliveryError& error) {
        EXPECT_STREQ(error.what(), "PDF rasterizer did not respond");
    }
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

// Tells when the rasteriser it wraps has ended, however it ended.
class EndNoting final : public platform::PdfRasterizer {
public:
    explicit EndNoting(std::shared_ptr<platform::PdfRasterizer> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);

    QCoro::Task<> rasterize(QByteArray pdf, double dpi, std::function<void(RasterPage)> onPage) override
    {
        // Copied into the coroutine's frame so that nothing after the co_await reads this object,
        // which may be gone by the time a late drawing ends.
        const auto inner = inner_;
        const auto noted = ended;
        try {
            co_await inner->rasterize(std::move(pdf), dpi, std::move(onPage));
        } catch (const std::exception&) {
            *noted = true;
            throw;
        }
        *noted = true;
    }

private:
    std::shared_ptr<platform::PdfRasterizer> inner_;
};

// A page that holds its drawing thread (as a huge or broken document can)
// holds up nothing here: the silence limit fails the print on time, before
// any connection, and the page the drawing delivers later is dropped.
TEST_F(PrintServiceTest, ARasterStuckOnItsThreadStillFailsAtTheLimit)
{
    ManualClock clock;
    auto release = std::make_shared<std::promise<void>>();
    // The drawing function keeps its own copy of this future and blocks on it, which holds the
    // worker thread until letGo is called.
    std::shared_future<void> released = release->get_future().share();
    // Let go at the latest when the test ends, so no thread stays blocked.
    const auto letGo = [release, done = std::make_shared<bool>(false)] {
        // A second set_value on one promise would throw. The flag sits behind a shared pointer
        // because the scope guard holds its own copy of this lambda, and both copies must see that
        // it has run.
        if (!std::exchange(*done, true))
            release->set_value();
    };
    const auto atEnd = qScopeGuard(letGo);
    auto slow = std::make_shared<EndNoting>(std::make_shared<platform::WorkerThreadPdfRasterizer>(
        [released](const QByteArray&, double, const std::function<void(RasterPage)>& deliver) {
            released.wait();
            deliver(pageOf(576, 8));
        }));
    auto service = std::make_shared<PrintService>(os_, slow);
    test::LoopbackPrinter printer;
    auto print = service->printPdfTo("%PDF", test::networkPrinter("Desk", printer.port()));
    // Advancing before the timer exists would not count towards it, and the print would then wait
    // for good.
    ASSERT_TRUE(test::waitUntil([&] { return clock.hasTimerDueIn(PrintService::kRasterSilenceLimit); }));
    clock.advance(PrintService::kRasterSilenceLimit);
    try {
        test::runTask(std::move(print));
        ADD_FAILURE() << "the print did not fail";
    } catch (const PrinterDeliveryError& error) {
        EXPECT_STREQ(error.what(), "PDF rasterizer did not respond");
    }
    EXPECT_FALSE(*slow->ended) << "the drawing still runs";

    letGo();
    // The late page is delivered only now, so the checks below cover what happens after the job
    // has given up.
    ASSERT_TRUE(test::waitUntil([&] { return *slow->ended; }));
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_FALSE(log().contains("rasterizer failed after the job gave up")) << "a late success is only dropped";
}

// A printer that takes the connection and then never reads must not hold
// the printers after it: the send limit gives up on it.
TEST_F(PrintServiceTest, APrinterThatNeverReadsIsGivenUpAndTheNextIsServed)
{
    ManualClock clock;
    // About 8.6 MB of bands: more than the socket buffers can swallow.
    rasterizer_->pages.assign(120, pageOf(576, 1000));
    test::LoopbackPrinter stuck(test::LoopbackPrinter::Mode::neverReads);
    test::LoopbackPrinter next;
    CountingBuilder builder;
    auto print = service_->printBuiltPdfToAll(
        builder.builder(), {test::networkPrinter("Stuck", stuck.port()), test::networkPrinter("Next", next.port())});
    ASSERT_TRUE(test::waitUntil([&] { return stuck.connectionsAccepted() == 1; }));
    // The printer has accepted before the till sees itself connected: move
    // time only once the send limit runs.
    ASSERT_TRUE(test::waitUntil([&] { return clock.hasTimerDueIn(PrintService::kSendLimit); }));
    clock.advance(PrintService::kSendLimit);
    // The clock is not moved again, so the second printer cannot run into a time limit however
    // long its 8.6 MB really take.
    EXPECT_EQ(test::runTask(std::move(print)), 1);
    ASSERT_TRUE(next.waitForJobs(1));
    // ESC @, eight bands a page (seven of 128 rows, one of 104), the feed and the cut.
    EXPECT_EQ(next.jobs()[0].size(), 2 + 120 * (8 * 8 + 72 * 1000) + 6);
    EXPECT_TRUE(log().contains(" print to Stuck (127.0.0.1)\n127.0.0.1:" + QByteArray::number(stuck.port()) +
                               " did not take the job within 20 s"))
        << log().right(600).toStdString();
}

TEST_F(PrintServiceTest, TheDrawerKickGoesToEachNetworkPrinterThatAnswers)
{
    test::LoopbackPrinter desk;
    const std::vector<ReceiptPrinter> refusing{osPrinter("Ask", PrinterConnection::dialog),
                                               test::networkPrinter("Gone", test::LoopbackPrinter::closedPort())};
    // The dialog printer is passed over without showing a dialog, and the unreachable one is not
    // counted and throws nothing. The desk is not in this list, so it must see no connection.
    EXPECT_EQ(test::runTask(service_->openCashDrawer(refusing)), 0);
    EXPECT_EQ(desk.connectionsAccepted(), 0);
    EXPECT_EQ(os_->dialogsShown, 0);

    EXPECT_EQ(test::runTask(service_->openCashDrawer({test::networkPrinter("Desk", desk.port()), refusing[1]})), 1);
    ASSERT_TRUE(desk.waitForJobs(1));
    // The kick is the reset followed by the pulse command, seven bytes in all, with no raster,
    // feed or cut.
    EXPECT_EQ(desk.jobs()[0], QByteArray::fromHex("1b40 1b70 0019 fa"));
}

}  // namespace
