/*
 * Checks the session report in two stages: the PDF built from a session map, and the route that
 * PDF takes to a printer or the system dialog. The first stage runs over fixture folders and
 * compares page size and text, or the error message. The second goes through a fixture that
 * overrides the printer list and the OS printing service in a fresh container for each print, with
 * loopback printers counting what reaches them. The last test sends two fixture reports through
 * the print service and saves the decoded images.
 */
#include "ui/receipt/session_report.h"

#include <gtest/gtest.h>

#include <QDir>

#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "data/printing/initial_printers_provider.h"
#include "data/printing/print_service.h"
#include "data/printing/printing_service_provider.h"
#include "support/escpos_decoder.h"
#include "support/fake_os_printing.h"
#include "support/loopback_printer.h"
#include "support/network_printer.h"
#include "support/pdf_read_back.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "support/json_fixture.h"
#include "support/test_source.h"

using namespace tillora;

namespace {

QString fixturesRoot()
{
    return test::testSourcePath(QStringLiteral("app/ui/receipt/fixtures/session_reports"));
}

// A report as a fixture's "report.json" describes it: the session map, the
// language, the roll and the clock's time.
QByteArray buildFromFixture(const Json& report)
{
    // The clock is not handed to the build, so it is created first and stays in scope until
    // runTask has returned the finished bytes.
    ManualClock clock(QDateTime::fromString(fromUtf8(report["now"].get<std::string>()), Qt::ISODate));
    return test::runTask(buildSessionReportPdf(report["session"], ReceiptFont::plex,
                                               fromUtf8(report["lang"].get<std::string>()),
                                               report["width_dots"].get<qint64>()));
}

// Each folder holds "report.json" and "expected.json": the page size and
// the text read back line by line, or the error a wrong value gives.
TEST(SessionReportTest, ReportsFromFixtureFolders)
{
    const QDir root(fixturesRoot());
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A missing or moved folder gives an empty list, and the loop would then pass without checking
    // anything. The minimum of 8 turns that into a failure.
    ASSERT_GE(cases.size(), 8) << root.path().toStdString();
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const Json expected = test::readJsonFile(root.filePath(name + QStringLiteral("/expected.json")));
        const Json report = test::readJsonFile(root.filePath(name + QStringLiteral("/report.json")));
        if (expected.contains("error")) {
            // The error has to come out through runTask. Only SessionReportError is caught here,
            // so an exception of another type escapes the loop and fails the test.
            try {
                buildFromFixture(report);
                ADD_FAILURE() << "the build did not fail";
            } catch (const SessionReportError& error) {
                EXPECT_EQ(error.what(), expected["error"].get<std::string>());
            }
            continue;
        }
        const test::PdfReadBack pdf(buildFromFixture(report));
        // ASSERT leaves the whole test, so an unreadable PDF also ends the check of the folders
        // after it. The EXPECT lines below let the loop go on.
        ASSERT_TRUE(pdf.loaded());
        EXPECT_EQ(pdf.pages(), 1);
        EXPECT_NEAR(pdf.pageSize().width(), expected["page_width"].get<double>(), 0.5);
        EXPECT_NEAR(pdf.pageSize().height(), expected["page_height"].get<double>(), 1.0);
        EXPECT_EQ(pdf.linesJson(), expected["lines"]) << pdf.linesJson().dump(1);
    }
}

class PrintSessionReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The support folder is a member, so it exists before SetUp runs, and init comes after it.
        // The reset drops what an earlier test left behind.
        Diagnostics::resetForTesting();
        Diagnostics::init();
        session = test::readJsonFile(fixturesRoot() + QStringLiteral("/exact/report.json"))["session"];
    }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // Runs one whole print with exactly these printers. The container is local and handed over as
    // a weak handle, so it must outlive the task, which runTask ensures by waiting. The fake OS
    // service is shared by every call in a test, so its counts add up.
    void print(std::vector<ReceiptPrinter> printers)
    {
        std::vector<state::Override> overrides;
        overrides.push_back(initialPrintersProvider.overrideWithValue(std::move(printers)));
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        state::Container container(std::move(overrides));
        test::runTask(printSessionReport(container.weak(), session));
    }
    QByteArray log() const { return folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()); }

    test::DecidedSupportFolder folder;
    std::shared_ptr<test::FakeOsPrinting> os = std::make_shared<test::FakeOsPrinting>();
    Json session;
};

TEST_F(PrintSessionReportTest, WithoutACashierPrinterTheDialogOpensWithTheWideReport)
{
    // Both printers point at this one listener, one ruled out by its role and the other by being
    // inactive. Zero connections at the end therefore covers both.
    test::LoopbackPrinter kitchen;
    auto kitchenStation = test::networkPrinter("Grill", kitchen.port());
    kitchenStation.role = PrinterRole::kitchen;
    auto off = test::networkPrinter("Desk", kitchen.port());
    off.active = false;
    print({kitchenStation, off});
    ASSERT_EQ(os->dialogsShown, 1);
    ASSERT_EQ(os->jobs.size(), 1u);
    const test::PdfReadBack pdf(os->jobs[0].pdf);
    EXPECT_NEAR(pdf.pageSize().width(), 227, 0.5);
    EXPECT_TRUE(pdf.lines().contains(QStringLiteral("#42")));
    EXPECT_EQ(kitchen.connectionsAccepted(), 0);

    // Cancelled, the call ends all the same.
    os->dialogPrints = false;
    print({});
    EXPECT_EQ(os->dialogsShown, 2);
}

TEST_F(PrintSessionReportTest, WhenEveryPrinterRefusesTheDialogOpens)
{
    print({test::networkPrinter("Desk", test::LoopbackPrinter::closedPort()),
           test::networkPrinter("Back office", test::LoopbackPrinter::closedPort())});
    EXPECT_EQ(os->dialogsShown, 1);
    // The log names each printer that refused, with its address, so a failed print can be traced
    // even though the dialog took over.
    EXPECT_TRUE(log().contains(" print to Desk (127.0.0.1)\n"));
    EXPECT_TRUE(log().contains(" print to Back office (127.0.0.1)\n"));

    test::LoopbackPrinter desk;
    print({test::networkPrinter("Broken", test::LoopbackPrinter::closedPort()),
           test::networkPrinter("Desk", desk.port())});
    ASSERT_TRUE(desk.waitForJobs(1));
    // The count is still 1 from the first print above, so the second print added no dialog
    // although its first printer refused.
    EXPECT_EQ(os->dialogsShown, 1) << "one printer took it: no dialog";
}

TEST_F(PrintSessionReportTest, AWrongValueReachesTheCaller)
{
    // A plain string in this field makes the build fail. The error comes out both with no printer
    // and with a working one, and neither a connection nor a dialog follows, so nothing is sent
    // before the report is built.
    session["opened_by"] = "Mina";
    EXPECT_THROW(print({}), SessionReportError);
    test::LoopbackPrinter desk;
    EXPECT_THROW(print({test::networkPrinter("Desk", desk.port())}), SessionReportError);
    EXPECT_EQ(desk.connectionsAccepted(), 0);
    EXPECT_EQ(os->dialogsShown, 0);
}

// For a person to look at: the report in English and in Arabic as the
// cashier printer draws it.
TEST_F(PrintSessionReportTest, TheReportInEnglishAndArabicAsThePrinterDrawsIt)
{
    // The service is used directly with a real rasterizer, so the choice of printer and the dialog
    // play no part here.
    auto service = std::make_shared<PrintService>(os, std::make_shared<platform::QtPdfRasterizer>());
    for (const char* name : {"over_without_closed_by", "short_arabic"}) {
        const QByteArray pdf = buildFromFixture(test::readJsonFile(fixturesRoot() + u'/' + QLatin1String(name) +
                                                         QStringLiteral("/report.json")));
        test::LoopbackPrinter printer;
        test::runTask(service->printPdfTo(pdf, test::networkPrinter("Desk", printer.port())));
        // The job arrives over a socket, so it is awaited before jobs()[0] is read.
        ASSERT_TRUE(printer.waitForJobs(1));
        const auto job = test::EscPosJob::decode(printer.jobs()[0]);
        EXPECT_EQ(job.image.width(), 576);
        test::saveImage(job.image, QStringLiteral("session_report_%1").arg(QLatin1String(name)));
    }
}

}  // namespace
