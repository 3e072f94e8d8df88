/*
 * Checks the small functions behind the table plan by feeding them JSON as the cloud sends it and
 * comparing the result with a fixed answer. A status object becomes a colour, that colour a
 * foreground, and a table row an occupied flag or the short record of a picked table. No widget,
 * container or request takes part, so the tests share no state and run in whatever order. The
 * cases dwell on odd input: missing keys, wrong types and unreadable text must end in a default
 * and not in an error.
 */
#include "ui/screens/pos_tables_screen/table_status.h"

#include <gtest/gtest.h>

#include "ui/widgets/material_icon.h"

using namespace tillora;

namespace {

struct ColorCase {
    const char* name;
    const char* status;  // the status object as the cloud sends it
    QRgb expected;
};

// Statuses as the fixtures of the table plan send them: the colour text
// wins when it parses, else the id's default, else grey.
const ColorCase kColorCases[] = {
    {"six digits are opaque", R"({"id": "available", "color": "#1A2B3C"})", 0xFF1A2B3C},
    {"eight digits keep their alpha", R"({"id": "available", "color": "#801A2B3C"})", 0x801A2B3C},
    {"without the hash", R"({"id": "occupied", "color": "1A2B3C"})", 0xFF1A2B3C},
    {"empty colour falls back to the id", R"({"id": "occupied", "color": ""})", 0xFFD03B3B},
    {"text that is not hex falls back", R"({"id": "reserved", "color": "#amber"})", 0xFFF5A800},
    {"a colour that is no text falls back", R"({"id": "cleaning", "color": 255})", 0xFF3E4766},
    {"no colour at all", R"({"id": "merged"})", 0xFF3D4EF5},
    {"unknown id without colour is grey", R"({"id": "blocked", "color": ""})", 0xFF6B6C82},
    {"unknown id with bad colour is grey", R"({"id": "blocked", "color": "zz"})", 0xFF6B6C82},
    {"no id is grey", R"({"name": "Odd"})", 0xFF6B6C82},
    {"not an object is grey", R"("available")", 0xFF6B6C82},
};

TEST(TableStatusTest, StatusColourFromTheCloudElseTheDefaults)
{
    for (const ColorCase& c : kColorCases) {
        // Parsing sits inside the loop because the status may be an object or, as in the last
        // case, a bare string.
        const QColor color = tables::statusColor(Json::parse(c.status));
        EXPECT_EQ(color.rgba(), c.expected) << c.name << ": got " << std::hex << color.rgba();
    }
}

TEST(TableStatusTest, ForegroundDarkensTheToneColoursOnly)
{
    // Pairs of input and expected foreground. Three opaque colours get a darker shade; the others
    // come back as they went in.
    const std::pair<QRgb, QRgb> cases[] = {
        {0xFF178252, 0xFF187A4C}, {0xFFF5A800, 0xFF8A5300}, {0xFFD03B3B, 0xFFB42A2A},
        {0xFF3E4766, 0xFF3E4766}, {0xFF3D4EF5, 0xFF3D4EF5}, {0xFF6B6C82, 0xFF6B6C82},
        {0x80178252, 0x80178252},  // the green at half alpha is another colour
    };
    // fromRgba keeps the alpha byte. The plain QColor(QRgb) constructor drops it and would turn
    // 0x80178252 into the opaque green, which is darkened.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tables::statusFg(QColor::fromRgba(in)).rgba(), out) << std::hex << in;
}

TEST(TableStatusTest, OccupiedByOrderOrStatus)
{
    // An order counts by being an object, even an empty one, while null counts as none. Merged and
    // reserved tables are taken as well.
    const std::pair<const char*, bool> cases[] = {
        {R"({"status": {"id": "occupied"}})", true},
        {R"({"status": {"id": "merged"}})", true},
        {R"({"status": {"id": "reserved"}})", true},
        {R"({"status": {"id": "available"}})", false},
        {R"({"status": {"id": "cleaning"}})", false},
        {R"({"status": {"id": "available"}, "order": {"id": 5}})", true},  // an open order wins
        {R"({"status": {"id": "available"}, "order": null})", false},
        {R"({"order": {}})", true},
        {R"({})", false},
    };
    for (const auto& [table, occupied] : cases)
        EXPECT_EQ(tables::isOccupied(Json::parse(table)), occupied) << table;
}

TEST(TableStatusTest, PickedTableKeepsTheIdAndNamesThePlaces)
{
    // Status and capacity are dropped, and the floor and zone objects shrink to their names.
    EXPECT_EQ(tables::picked(Json::parse(
                  R"({"id": 7, "name": "T7", "status": {"id": "available"}, "floor": {"id": 1, "name": "Terrace"},
                      "zone": {"id": 2, "name": "Sea view"}, "capacity": 4})")),
              Json::parse(R"({"id": 7, "name": "T7", "floor": "Terrace", "zone": "Sea view"})"));
    // The id keeps its type, here text. A zone with an empty name becomes null, just like the
    // absent floor, but a missing table name becomes empty text.
    EXPECT_EQ(tables::picked(Json::parse(R"({"id": "12", "zone": {"name": ""}})")),
              Json::parse(R"({"id": "12", "name": "", "floor": null, "zone": null})"));
}

TEST(TableStatusTest, SmallHelpers)
{
    EXPECT_EQ(tables::shapeIcon(Json("circle")), glyphs::tableBar);
    EXPECT_EQ(tables::shapeIcon(Json::parse(R"({"id": "circle", "name": "Round"})")), glyphs::tableBar);
    EXPECT_EQ(tables::shapeIcon(Json("square")), glyphs::tableRestaurant);
    EXPECT_EQ(tables::shapeIcon(Json()), glyphs::tableRestaurant);

    EXPECT_EQ(tables::idOf(Json(12)), 12);
    // A double passes when it is whole; 12.5 below is refused and not rounded to 12 or 13.
    EXPECT_EQ(tables::idOf(Json(12.0)), 12);
    EXPECT_EQ(tables::idOf(Json(" 12 ")), 12);
    EXPECT_EQ(tables::idOf(Json(12.5)), std::nullopt);
    EXPECT_EQ(tables::idOf(Json("T12")), std::nullopt);
    EXPECT_EQ(tables::idOf(Json()), std::nullopt);

    EXPECT_EQ(tables::statusId(Json::parse(R"({"status": {"id": "reserved"}})")), QStringLiteral("reserved"));
    // A status that is bare text has no id to read, so the answer is an empty string.
    EXPECT_EQ(tables::statusId(Json::parse(R"({"status": "reserved"})")), QString());
}

}  // namespace
