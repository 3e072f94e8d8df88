/*
 * Feeds single JSON rows to BackOfficePrinter::fromJson and checks the fields that come out.
 * Tables of cases cover the lenient fields, where a missing or odd value falls back to a default,
 * and a last test covers those where a wrong kind refuses the whole row with ReplyShapeError. Rows
 * carry only the fields under test, so each case also relies on the others being optional.
 */
#include <gtest/gtest.h>

#include "data/printing/printer_directory.h"
#include "data/remote/page.h"

using namespace tillora;

namespace {

BackOfficePrinter read(const char* row, const char* language = "en")
{
    return BackOfficePrinter::fromJson(Json::parse(row), QString::fromLatin1(language));
}

TEST(PrinterDirectoryTest, PaperSizeActiveAndRoleReadAsTheBackOfficeMeansThem)
{
    struct Case {
        const char* row;
        qint64 widthDots;
        bool active;
        std::optional<PrinterRole> role;
    };
    // Both spellings of 58 give 384 dots, and a missing or null size gives 576. A missing or null
    // is_active means active, yet the text "1" does not. Roles match by exact case, so "Cashier"
    // is no role, and neither is a number; none of these refuses the row.
    const Case cases[] = {
        {R"({"paper_size": "58mm"})", 384, true, std::nullopt},
        {R"({"paper_size": 58})", 384, true, std::nullopt},
        {R"({"paper_size": "80mm", "is_active": 1})", 576, true, std::nullopt},
        {R"({"paper_size": 80, "is_active": true, "role": "kitchen"})", 576, true, PrinterRole::kitchen},
        {R"({"paper_size": null, "is_active": null, "role": "cashier"})", 576, true, PrinterRole::cashier},
        {R"({"is_active": 0, "role": "Cashier"})", 576, false, std::nullopt},
        {R"({"is_active": false, "role": 1})", 576, false, std::nullopt},
        {R"({"is_active": "1"})", 576, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto printer = read(c.row);
        EXPECT_EQ(printer.widthDots, c.widthDots) << c.row;
        EXPECT_EQ(printer.active, c.active) << c.row;
        EXPECT_EQ(printer.role, c.role) << c.row;
    }
}

TEST(PrinterDirectoryTest, NamesReadInTheAppLanguage)
{
    struct Case {
        const char* row;
        const char* language;
        QString name;
    };
    // The app language comes first, then English, then whatever name there is: "fr" finds Grill
    // although Arabic is also present, and a lone French name serves English. A text holding JSON
    // is read like the object itself. An empty translation stays empty, whereas a blank plain name
    // becomes "Printer".
    const Case cases[] = {
        {R"({"name": {"en": "Grill", "ar": "الشواية"}})", "ar", QStringLiteral("الشواية")},
        {R"({"name": "{\"en\": \"Grill\", \"ar\": \"الشواية\"}"})", "ar", QStringLiteral("الشواية")},
        {R"({"name": "{\"en\": \"Grill\", \"ar\": \"الشواية\"}"})", "en", QStringLiteral("Grill")},
        {R"({"name": {"ar": "الشواية", "en": "Grill"}})", "fr", QStringLiteral("Grill")},
        {R"({"name": {"fr": "Grillade"}})", "en", QStringLiteral("Grillade")},
        {R"({"name": {"en": ""}})", "en", QString()},
        {R"({"name": "  Pass  "})", "en", QStringLiteral("Pass")},
        {R"({"name": "   "})", "en", QStringLiteral("Printer")},
        {R"({"name": null})", "en", QStringLiteral("Printer")},
        {R"({"name": 7})", "en", QStringLiteral("7")},
        {R"({})", "en", QStringLiteral("Printer")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.row, c.language).name, c.name) << c.row << " " << c.language;
}

TEST(PrinterDirectoryTest, NumbersTextsAndTheBranchFollowTheirRules)
{
    const auto printer = read(
        R"({"id": 12.9, "host": "  10.0.0.5 ", "port": 9101.7, "kitchen_id": 7, "device_id": "  ", "branch": {"id": 4}, "branch_id": 5})");
    // Fractions are cut off, not rounded: 12.9 gives 12 and 9101.7 gives 9101.
    EXPECT_EQ(printer.id, 12);
    EXPECT_EQ(printer.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(printer.port, 9101);
    EXPECT_EQ(printer.kitchenId, QStringLiteral("7"));
    // A device id of blanks counts as none, so localId falls back to "bo-" and the id. In the next
    // row the device id is there and becomes the local id itself.
    EXPECT_EQ(printer.deviceId, std::nullopt);
    EXPECT_EQ(printer.branchId, 4) << "the nested branch first";
    EXPECT_EQ(printer.localId(), QStringLiteral("bo-12"));

    const auto bare = read(R"({"id": null, "port": null, "branch": null, "branch_id": 5, "device_id": "till-2"})");
    EXPECT_EQ(bare.id, 0);
    EXPECT_EQ(bare.port, 9100);
    EXPECT_EQ(bare.host, std::nullopt);
    EXPECT_EQ(bare.branchId, 5);
    EXPECT_EQ(bare.localId(), QStringLiteral("till-2"));
    // A branch object without an id, and no branch_id beside it, leaves the branch unknown and is
    // not an error.
    EXPECT_EQ(read(R"({"branch": {"name": "Harbour"}})").branchId, std::nullopt);
}

TEST(PrinterDirectoryTest, AFieldOfTheWrongKindRefusesTheRow)
{
    // Digits in quotes are not converted for these fields, though kitchen_id above accepts a
    // number for a text. The last two rows are valid JSON, so the exception comes from the reading
    // and not from the parser.
    for (const char* row : {R"({"id": "12"})", R"({"port": "9100"})", R"({"branch": 4})", R"({"branch": {"id": "4"}})",
                            R"({"branch_id": "4"})", R"([1])", R"("printer")"})
        EXPECT_THROW(read(row), ReplyShapeError) << row;
}

}  // namespace
