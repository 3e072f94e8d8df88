#include <gtest/gtest.h>

#include "app/data/sync/sync_pass_fixture.h"
#include "cloud/printer_store.h"
#include "data/branch_store.h"
#include "data/locale_store.h"
#include "data/printing/printer_import.h"
#include "data/printing/printer_store.h"
#include "data/printing/printers_provider.h"
#include "support/captured_qt_messages.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::runTask;
using tillora::test::waitUntil;

namespace {

// The import as the till runs it: branch 4 selected, the back office's list
// from the stand-in over TCP, the printer file in a decided folder.
class PrinterImportTest : public test::SyncPassTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        // The base fixture's overrides are kept and extended; returning only the branch would lose
        // them.
        auto overrides = SyncPassTest::extraOverrides();
        overrides.push_back(initialSelectedBranchProvider.overrideWithValue(qint64(4)));
        return overrides;
    }
    void SetUp() override
    {
        // The base set-up goes first, and the list is then replaced as a whole. Printer 3 belongs
        // to branch 5, and printer 4 has neither branch nor role, which the counts below depend
        // on.
        SyncPassTest::SetUp();
        // Two branches, with and without role, device id and paper size.
        printer_state::printers(cloud.state()) = Json::parse(R"([
            {"id": 1, "name": {"en": "Front desk", "ar": "الاستقبال"}, "branch_id": 4, "role": "cashier",
             "host": "10.0.0.5", "port": 9100, "device_id": "desk-1", "paper_size": "80mm", "is_active": true},
            {"id": 2, "name": {"en": "Grill", "ar": "الشواية"}, "branch": {"id": 4, "name": "Downtown"},
             "role": "kitchen", "host": "10.0.0.6", "kitchen_id": "3", "paper_size": "58mm"},
            {"id": 3, "name": "Harbour bar", "branch_id": 5, "role": "cashier", "host": "10.0.0.7"},
            {"id": 4, "name": "Spare", "host": "10.0.0.8"}
        ])");
    }
    PrinterImportReport run() { return runTask(container->notifier(printerImportProvider)->run()); }
    const PrinterImportState& importState() { return container->read(printerImportProvider); }
    // Gives a reference into the container, so a test that compares before and after an import has
    // to take a copy first.
    const std::vector<ReceiptPrinter>& printers() { return container->read(printersProvider); }
    std::optional<QByteArray> printerFile() { return folder.contents(QLatin1String(PrinterStore::fileName)); }
    QList<CloudRequest> listCalls() { return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/printers")); }
};

TEST_F(PrinterImportTest, ImportsTheSelectedBranchAndASecondImportWritesNothing)
{
    const PrinterImportReport report = run();
    ASSERT_EQ(listCalls().size(), 1);
    EXPECT_EQ(listCalls()[0].queryValue(QStringLiteral("per_page")), QStringLiteral("200"));
    EXPECT_EQ(listCalls()[0].queryValue(QStringLiteral("branch_id")), QStringLiteral("4"));

    // Of four rows, Harbour bar is left out and Spare, which names no branch, is taken: 3 in
    // total. The request asked for branch 4 and the reply still held a row of branch 5, so the
    // import filters by itself as well. Counts not named here must be zero.
    EXPECT_EQ(report, (PrinterImportReport{.total = 3, .added = 3, .withoutRole = 1, .otherBranch = 1}));
    EXPECT_EQ(importState(), (PrinterImportState{false, report}));
    ASSERT_EQ(printers().size(), 3u);
    EXPECT_EQ(printers()[0].id, QStringLiteral("desk-1"));
    EXPECT_EQ(printers()[0].name, QStringLiteral("Front desk"));
    EXPECT_EQ(printers()[1].id, QStringLiteral("bo-2"));
    EXPECT_EQ(printers()[1].widthDots, 384);
    EXPECT_EQ(printers()[2].id, QStringLiteral("bo-4"));
    EXPECT_FALSE(printers()[2].active) << "no role: waits switched off";
    // The file must match the list in memory byte for byte once encoded.
    EXPECT_EQ(printerFile(), PrinterStore::encode(printers()));

    // With the file removed, any write by the second import would bring it back, even one with the
    // same content.
    QFile::remove(folder.filePath(QLatin1String(PrinterStore::fileName)));
    const auto before = printers();
    const PrinterImportReport again = run();
    EXPECT_EQ(again, (PrinterImportReport{.total = 3, .unchanged = 3, .withoutRole = 1, .otherBranch = 1}));
    EXPECT_EQ(printers(), before);
    EXPECT_EQ(printerFile(), std::nullopt) << "nothing changed, so nothing is written";
}

TEST_F(PrinterImportTest, WithoutABranchEveryPrinterIsConsideredInTheAppLanguage)
{
    container->notifier(selectedBranchProvider)->clear();
    container->notifier(localeProvider)->setLanguage(QStringLiteral("ar"));
    const PrinterImportReport report = run();
    // Without a branch the parameter is absent altogether, not sent empty, and the row of branch 5
    // now counts: 4 in total.
    EXPECT_EQ(listCalls().back().queryValue(QStringLiteral("branch_id")), std::nullopt);
    EXPECT_EQ(report.total, 4);
    EXPECT_EQ(report.otherBranch, 0);
    EXPECT_EQ(printers()[0].name, QStringLiteral("الاستقبال"));
}

TEST_F(PrinterImportTest, ARunDuringARunAnswersTheLastReportAndDoesNoWork)
{
    const PrinterImportReport first = run();
    // The call runs up to its first wait before it returns, so the state already says running
    // although nothing has awaited the task yet.
    auto running = container->notifier(printerImportProvider)->run();
    EXPECT_TRUE(importState().running);
    EXPECT_EQ(runTask(container->notifier(printerImportProvider)->run()), first) << "answered at once";
    // Finished before the requests are counted, so the 2 are the first import and this one.
    runTask(std::move(running));
    EXPECT_EQ(listCalls().size(), 2) << "the overlapping call fetched nothing";
    EXPECT_FALSE(importState().running);

    // With no report yet, the overlapping call answers zeros.
    container->invalidate(printerImportProvider);
    // Invalidating dropped the last report along with the state, so this run starts without one to
    // hand out.
    auto fresh = container->notifier(printerImportProvider)->run();
    EXPECT_EQ(runTask(container->notifier(printerImportProvider)->run()), PrinterImportReport{});
    // Awaited so that no import is still under way when the fixture is torn down.
    runTask(std::move(fresh));
}

TEST_F(PrinterImportTest, AFailureLeavesTheListAndTheLastReportAsTheyWere)
{
    const PrinterImportReport first = run();
    const auto before = printers();
    printer_state::printers(cloud.state())[0]["name"] = "Front till";  // a change the failures must not bring
    const CloudReply refused = CloudReply::json(403, Json{{"message", "This action is unauthorized."}});
    // The first row is good and carries the new name, the second has a text for its id. One bad
    // row refuses the whole reply, so not even the good row is applied.
    const CloudReply malformed = CloudReply::json(
        200, Json{{"data", Json::parse(R"([{"id": 1, "name": "Front till"}, {"id": "2", "name": "Grill"}])")}});
    for (const CloudReply& reply : {refused, malformed}) {
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("printers"), reply);
        EXPECT_ANY_THROW(run());
        EXPECT_EQ(importState(), (PrinterImportState{false, first}));
        EXPECT_EQ(printers(), before);
    }
    EXPECT_EQ(run().updated, 1) << "the next good reply is taken";
}

TEST_F(PrinterImportTest, ASuccessfulSyncPassStartsAnImport)
{
    EXPECT_EQ(syncNow().phase, SyncPhase::idle);
    // The import may still be under way when the sync pass returns, so the test waits for a report
    // and for the run to end.
    ASSERT_TRUE(waitUntil([&] { return importState().lastReport.has_value() && !importState().running; }));
    EXPECT_EQ(importState().lastReport->added, 3);
    EXPECT_EQ(printers().size(), 3u);
}

// The pass's import is a convenience: a refusal leaves the pass a success
// and is not logged as a fault.
TEST_F(PrinterImportTest, AnImportRefusedAfterASyncPassIsIgnored)
{
    // Set up before the pass, so that a warning given at any point during it is caught.
    test::CapturedQtMessages messages;
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("printers"),
                    CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    EXPECT_EQ(syncNow().phase, SyncPhase::idle);
    // Not running is also true before the import has begun, so the request must have been seen as
    // well.
    ASSERT_TRUE(waitUntil([&] { return listCalls().size() == 1 && !importState().running; }));
    // A refused first import leaves no report at all, not one full of zeros.
    EXPECT_EQ(importState().lastReport, std::nullopt);
    EXPECT_TRUE(printers().empty());
    EXPECT_FALSE(messages.warnings().join(u'\n').contains(QStringLiteral("printer-import"))) << messages.warnings().join(u'\n').toStdString();
}

}  // namespace
