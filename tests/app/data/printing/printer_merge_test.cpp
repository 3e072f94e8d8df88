/*
 * Checks the merge of a back office printer list into the till's own list against fixture folders,
 * and checks which import reports need caveats. Each folder's input is read into till printers and
 * back office rows and merged, and the resulting list and report are compared with the expected
 * file as dumped JSON text. The result is then merged with the same rows again, which has to
 * change nothing. The second test needs no files: it builds reports by hand and looks at the
 * caveat answer alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/printing/printer_merge.h"
#include "support/test_source.h"

using namespace tillora;

namespace {

// The open check is an EXPECT because gtest's ASSERT macros need a void function, so parsing still
// goes on after a failed open.
Json readFixture(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return Json::parse(file.readAll().toStdString());
}

// The caveat answer is put beside the counters so that each fixture pins it too. The keys must
// match those in the expected files, since the two are compared as text.
Json reportJson(const PrinterImportReport& report)
{
    return Json{{"total", report.total},         {"added", report.added},
                {"updated", report.updated},     {"unchanged", report.unchanged},
                {"withoutRole", report.withoutRole}, {"keptLocal", report.keptLocal},
                {"otherBranch", report.otherBranch}, {"localOnly", report.localOnly},
                {"hasCaveats", report.hasCaveats()}};
}

Json listJson(const std::vector<ReceiptPrinter>& printers)
{
    Json list = Json::array();
    for (const auto& printer : printers)
        list.push_back(printer.toJson());
    return list;
}

std::vector<ReceiptPrinter> printersOf(const Json& list)
{
    std::vector<ReceiptPrinter> printers;
    for (const auto& map : list)
        printers.push_back(ReceiptPrinter::fromJson(map));
    return printers;
}

// One folder per case: the till's list, the back office's rows (read as the
// import reads them) and the other-branch count in; the merged list and the
// report out.
TEST(PrinterMergeTest, EachCaseMergesAsItsFixtureSays)
{
    const QDir cases(test::testSourcePath(QStringLiteral("app/data/printing/fixtures/printer_merge")));
    const auto names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Json input = readFixture(cases.filePath(name + QStringLiteral("/input.json")));
        const Json expected = readFixture(cases.filePath(name + QStringLiteral("/expected.json")));
        const auto till = printersOf(input["till"]);
        std::vector<BackOfficePrinter> backOffice;
        for (const auto& row : input["back_office"])
            backOffice.push_back(BackOfficePrinter::fromJson(row, fromUtf8(input["language"].get<std::string>())));
        // Copies taken before the call, to show below that merging leaves both of its inputs as
        // they were.
        const auto tillBefore = till;
        const auto backOfficeBefore = backOffice;

        const MergedPrinters merged = mergeBackOfficePrinters(till, backOffice, input["other_branch"].get<qint64>());

        // The expected list goes through fromJson and toJson as well, so a field left out of the
        // fixture gets the same default on both sides.
        EXPECT_EQ(listJson(merged.printers).dump(2), listJson(printersOf(expected["merged"])).dump(2));
        EXPECT_EQ(reportJson(merged.report).dump(), expected["report"].dump());
        EXPECT_EQ(till, tillBefore);
        EXPECT_EQ(backOffice, backOfficeBefore);

        // Merging the same list again finds every printer by its link and changes nothing.
        const MergedPrinters again = mergeBackOfficePrinters(merged.printers, backOffice, 0);
        EXPECT_EQ(again.printers, merged.printers);
        EXPECT_EQ(again.report.added + again.report.updated, 0);
        // Each back office row has to be counted as unchanged, so a row that was passed over in
        // the second merge would show here.
        EXPECT_EQ(again.report.unchanged, qint64(backOffice.size()));
    }
}

TEST(PrinterMergeTest, CaveatsAreShownForEachReasonAndNotForAPlainImport)
{
    struct Case {
        PrinterImportReport report;
        bool caveats;
    };
    // A report with nothing in it has caveats, and so has one where all 3 of 3 printers were
    // unchanged. The localOnly count does not bring them on by itself: 3 of those beside one
    // update is still a plain import.
    const Case cases[] = {
        {{.total = 2, .added = 2}, false},
        {{.total = 1, .updated = 1, .localOnly = 3}, false},
        {{}, true},
        {{.otherBranch = 2}, true},
        {{.total = 1, .added = 1, .withoutRole = 1}, true},
        {{.total = 1, .updated = 1, .keptLocal = 1}, true},
        {{.total = 3, .unchanged = 3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.report.hasCaveats(), c.caveats) << reportJson(c.report).dump();
}

}  // namespace
