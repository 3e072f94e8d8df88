/*
 * Builds kitchen tickets as PDFs and reads them back, comparing page size, text lines and the
 * height of chosen words with JSON fixtures. A fixture's ticket.json becomes the builder's
 * arguments and the time on a manual clock, so the stamp does not depend on when the test runs.
 * The time stamp, option lines and quantity text are also checked directly, without a PDF. The
 * last test sends two fixture tickets through the print service to a loopback printer and saves
 * the decoded bitmaps.
 */
#include "ui/receipt/kitchen_ticket.h"

#include <gtest/gtest.h>

#include <QDir>

#include "async/manual_clock.h"
#include "data/printing/print_service.h"
#include "data/printing/printing_service_provider.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/pdf_read_back.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/json_fixture.h"
#include "support/test_source.h"

using namespace tillora;

namespace {

QString fixturesRoot()
{
    return test::testSourcePath(QStringLiteral("app/ui/receipt/fixtures/kitchen_tickets"));
}

QString text(const Json& value)
{
    // A value that is not a JSON string, null included, gives a null QString; get<std::string>()
    // alone would throw on it.
    return value.is_string() ? fromUtf8(value.get<std::string>()) : QString();
}

std::optional<QString> optionalText(const Json& map, const char* key)
{
    const Json& value = jsonMember(map, key);
    // An empty string in the fixture still gives an engaged optional, so "set but empty" and "not
    // set" reach the builder as different arguments.
    return value.is_string() ? std::optional(fromUtf8(value.get<std::string>())) : std::nullopt;
}

// A ticket as a fixture's "ticket.json" describes it: the builder's
// arguments, and the clock's time ("now", local).
QByteArray buildFromFixture(const Json& ticket)
{
    // The clock is handed to nothing below: being in scope until runTask returns is what puts the
    // fixture's time on the ticket.
    ManualClock clock(QDateTime::fromString(text(ticket["now"]), Qt::ISODate));
    const Json& given = jsonMember(ticket, "options");
    KitchenTicketOptions options;
    options.orderNo = optionalText(given, "order_no");
    options.table = optionalText(given, "table");
    // Assigned only when the fixture has the key, so KitchenTicketOptions keeps its own default
    // otherwise; the font works the same way.
    if (given.contains("other_items"))
        options.otherItems = given["other_items"];
    options.addition = given.value("addition", false);
    if (given.contains("font"))
        options.font = receiptFontById(text(given["font"]));
    options.bold = given.value("bold", true);
    options.textScale = given.value("text_scale", 1.0);
    return test::runTask(buildKitchenTicketPdf(ticket["items"], text(ticket["lang"]), text(ticket["order_type"]),
                                               text(ticket["order_ref"]), text(ticket["station"]),
                                               ticket["width_dots"].get<qint64>(), options));
}

// Each folder holds "ticket.json" and "expected.json": the page size in
// points, the text read back line by line, and the height of the box round
// chosen texts (which tells their size apart).
TEST(KitchenTicketTest, TicketsFromFixtureFoldersReadBackWithTheirPageSize)
{
    const QDir root(fixturesRoot());
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A missing or empty fixtures folder would leave the loop with nothing to do and the test
    // would pass without checking a ticket.
    ASSERT_GE(cases.size(), 10) << root.path().toStdString();
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const Json expected = test::readJsonFile(root.filePath(name + QStringLiteral("/expected.json")));
        const test::PdfReadBack ticket(buildFromFixture(test::readJsonFile(root.filePath(name + QStringLiteral("/ticket.json")))));
        ASSERT_TRUE(ticket.loaded());
        EXPECT_EQ(ticket.pages(), 1);
        EXPECT_NEAR(ticket.pageSize().width(), expected["page_width"].get<double>(), 0.5);
        EXPECT_NEAR(ticket.pageSize().height(), expected["page_height"].get<double>(), 1.0);
        EXPECT_EQ(ticket.linesJson(), expected["lines"]) << ticket.linesJson().dump(1);
        const Json heights = expected.value("heights", Json::object());
        for (const auto& [needle, height] : heights.items()) {
            const auto measured = ticket.heightOf(fromUtf8(needle));
            // A text that is not on the page has no height to compare. The assertion ends the
            // whole test here, so later folders are not checked either.
            ASSERT_TRUE(measured.has_value()) << needle;
            EXPECT_NEAR(*measured, height.get<double>(), 0.3) << needle;
        }
    }
}

TEST(KitchenTicketTest, StampOnTheTwelveHourClock)
{
    struct Case {
        QTime time;
        const char* expected;
    };
    // The hours around midnight and noon are where a 12-hour clock goes wrong: 0:30 reads 12:30
    // AM, 12:00 reads 12:00 PM and 13:00 reads 1:00 PM. The hour has no leading zero but the
    // minutes keep two digits, as in 9:05.
    const Case cases[] = {
        {QTime(0, 30), "2025-03-03  12:30 AM"}, {QTime(12, 0), "2025-03-03  12:00 PM"},
        {QTime(21, 5), "2025-03-03  9:05 PM"},  {QTime(9, 59), "2025-03-03  9:59 AM"},
        {QTime(11, 59), "2025-03-03  11:59 AM"}, {QTime(13, 0), "2025-03-03  1:00 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kitchenTicketStamp(QDateTime(QDate(2025, 3, 3), c.time), QStringLiteral("AM"), QStringLiteral("PM")),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(kitchenTicketStamp(QDateTime(QDate(2025, 3, 3), QTime(0, 5)), QStringLiteral("ص"), QStringLiteral("م")),
              QStringLiteral("2025-03-03  12:05 ص"));
}

TEST(KitchenTicketTest, OptionLinesAndQuantities)
{
    struct OptionCase {
        const char* item;
        QStringList lines;
    };
    // A group gives one line, its name and then its labels joined by commas. Empty and missing
    // labels drop out, so Cheese, "", {} and Onion become "Extras: Cheese, Onion". Without a name
    // the label stands alone, and the number 2 is taken as text. A group left with no label gives
    // no line, and neither does one that is not an object. Options given as a list are ignored
    // altogether.
    const OptionCase options[] = {
        {R"({"options": {"1": {"name": "Size", "values": [{"label": "Large"}]},
                         "2": {"name": "Extras", "values": [{"label": "Cheese"}, {"label": ""}, {}, {"label": "Onion"}]}}})",
         {QStringLiteral("Size: Large"), QStringLiteral("Extras: Cheese, Onion")}},
        {R"({"options": {"a": {"values": [{"label": "No ice"}]}, "b": {"name": "", "values": [{"label": 2}]}}})",
         {QStringLiteral("No ice"), QStringLiteral("2")}},
        {R"({"options": {"a": {"name": "Sauce", "values": [{"label": ""}, {}]}, "b": {"name": "Side", "values": []},
                         "c": {"name": "Loose"}, "d": "text"}})",
         {}},
        {R"({"options": [{"name": "Size", "values": [{"label": "Large"}]}]})", {}},
        {R"({})", {}},
    };
    for (const OptionCase& c : options) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(optionLines(Json::parse(c.item)), c.lines);
    }

    // A missing or null quantity counts as 1. Whole numbers stored as doubles lose their decimals,
    // so 2.0 reads "2", while 1.5 and 0.25 keep theirs.
    const std::pair<const char*, const char*> quantities[] = {
        {R"({"qty": 2.0})", "2"}, {R"({"qty": 1.5})", "1.5"}, {R"({})", "1"},     {R"({"qty": null})", "1"},
        {R"({"qty": 3})", "3"},   {R"({"qty": 0.25})", "0.25"}, {R"({"qty": 12})", "12"}, {R"({"qty": -1.0})", "-1"},
    };
    for (const auto& [item, expected] : quantities)
        EXPECT_EQ(kitchenQuantityText(Json::parse(item)), QString::fromLatin1(expected)) << item;
}

// For a person to look at: the ticket of an addition in English and in
// Arabic, as the kitchen printer draws it.
TEST(KitchenTicketTest, AnAdditionInEnglishAndArabicAsThePrinterDrawsIt)
{
    auto service = std::make_shared<PrintService>(std::make_shared<NoOsPrinting>(),
                                                  std::make_shared<platform::QtPdfRasterizer>());
    for (const char* name : {"addition_en", "addition_ar"}) {
        const QString folder = fixturesRoot() + u'/' + QLatin1String(name);
        const QByteArray pdf = buildFromFixture(test::readJsonFile(folder + QStringLiteral("/ticket.json")));
        test::LoopbackPrinter printer;
        ReceiptPrinter target;
        target.name = QStringLiteral("Grill");
        target.host = printer.host();
        target.port = printer.port();
        test::runTask(service->printPdfTo(pdf, target));
        // The job has to be recorded before jobs()[0] is read, or the index could be out of range.
        ASSERT_TRUE(printer.waitForJobs(1));
        const auto job = test::EscPosJob::decode(printer.jobs()[0]);
        EXPECT_EQ(job.image.width(), 576);
        test::saveImage(job.image, QStringLiteral("kitchen_ticket_%1").arg(QLatin1String(name)));
    }
}

}  // namespace
