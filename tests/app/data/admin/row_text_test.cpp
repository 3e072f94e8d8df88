/*
 * Pins down how admin list rows become display text, using tables of JSON snippets paired with the
 * exact strings expected. Plain value rendering is tested first, then the helpers that pick an
 * entry out of a row and fall back to an empty text, and finally titles and joined lines. The
 * cases lean towards absent, null and wrongly typed entries, where the helpers differ from each
 * other.
 */
#include "data/admin/row_text.h"

#include <gtest/gtest.h>

#include "data/admin/value_text.h"

using namespace tillora;

namespace {

// Takes any JSON, not only objects; one case below passes an array to see how the helpers treat
// something that is not a row.
Json row(const char* json)
{
    return Json::parse(json);
}

TEST(ValueText, NumbersTruthValuesTextsAndNestedValuesWithoutQuotes)
{
    // A null on its own renders as "null" here, whereas fstr() in the next test gives an empty
    // text for a null entry. Strings lose their quotes at every depth, as in {amount: 12,
    // currency: JOD}.
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},
        {"12.5", "12.5"},
        {"-3", "-3"},
        {"12.0", "12.0"},  // a real stays a real
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {R"("VAT")", "VAT"},
        {R"("")", ""},
        {R"({"amount": 12, "currency": "JOD"})", "{amount: 12, currency: JOD}"},
        {R"({})", "{}"},
        {R"(["dine_in", "takeaway"])", "[dine_in, takeaway]"},
        {R"([])", "[]"},
        {R"({"z": [1, {"a": null}], "b": true})", "{z: [1, {a: null}], b: true}"},  // keys in the order received
    };
    for (const auto& [json, text] : cases)
        EXPECT_EQ(valueText(Json::parse(json)), QString::fromUtf8(text)) << json;
}

TEST(RowHelpers, PlainNestedAndMoneyEntries)
{
    // One entry is put through three helpers, so each line shows where they part ways on the same
    // input.
    struct Case {
        const char* row;
        const char* key;
        const char* fstr;
        const char* fnested;
        const char* fmoney;
    };
    // For an object, fmoney() prefers "formatted" (JOD 12.000), falls back to "amount" when that
    // is null (12), and is empty with neither; other values read as in fstr(). fnested() gives the
    // object's "name" as text, so 3 becomes "3", and is empty for a null or missing name or for
    // anything that is not an object.
    const Case cases[] = {
        {R"({"rate": 16})", "rate", "16", "", "16"},
        {R"({"rate": 7.5})", "rate", "7.5", "", "7.5"},
        {R"({"rate": null})", "rate", "", "", ""},
        {R"({})", "rate", "", "", ""},
        {R"({"branch": "Main"})", "branch", "Main", "", "Main"},  // a plain text is not an object
        {R"({"branch": {"id": 1, "name": "Main"}})", "branch", "{id: 1, name: Main}", "Main", ""},
        {R"({"branch": {"id": 1, "name": null}})", "branch", "{id: 1, name: null}", "", ""},
        {R"({"branch": {"id": 1}})", "branch", "{id: 1}", "", ""},
        {R"({"type": {"name": 3}})", "type", "{name: 3}", "3", ""},
        {R"({"cost": {"amount": 12, "formatted": "JOD 12.000"}})", "cost", "{amount: 12, formatted: JOD 12.000}", "",
         "JOD 12.000"},
        {R"({"cost": {"amount": 12, "formatted": null}})", "cost", "{amount: 12, formatted: null}", "", "12"},
        {R"({"cost": {"currency": "JOD"}})", "cost", "{currency: JOD}", "", ""},
        {R"({"cost": 7.5})", "cost", "7.5", "", "7.5"},
        {R"({"cost": false})", "cost", "false", "", "false"},
        {R"({"tags": ["a", 1]})", "tags", "[a, 1]", "", "[a, 1]"},
        {R"(["not", "a", "row"])", "name", "", "", ""},
    };
    for (const Case& c : cases) {
        const Json r = row(c.row);
        EXPECT_EQ(fstr(r, c.key), QString::fromUtf8(c.fstr)) << c.row;
        EXPECT_EQ(fnested(r, c.key), QString::fromUtf8(c.fnested)) << c.row;
        EXPECT_EQ(fmoney(r, c.key), QString::fromUtf8(c.fmoney)) << c.row;
    }
}

TEST(RowHelpers, ActiveOnlyForTheBooleanTrue)
{
    // No conversion takes place: the number 1 and the text "true" both count as inactive, as do
    // null and a missing key.
    const std::pair<const char*, bool> cases[] = {
        {R"({"is_active": true})", true},   {R"({"is_active": false})", false}, {R"({"is_active": 1})", false},
        {R"({"is_active": "true"})", false}, {R"({"is_active": null})", false}, {R"({})", false},
    };
    for (const auto& [json, active] : cases)
        EXPECT_EQ(fbool(row(json)), active) << json;
}

TEST(RowHelpers, RowTitlesByTheFirstKeyWithATextThenTheId)
{
    struct Case {
        const char* row;
        const char* title;      // _t
        const char* byName;     // nameTitle
    };
    // nameTitle() looks at "name" alone and replaces it with "#" and the id only when it is null
    // or missing, so {"order_number": 0} gives a bare "#". An empty name stays empty, and false is
    // shown as "false".
    const Case cases[] = {
        {R"({"name": "", "code": "VAT"})", "VAT", ""},  // an empty name is skipped by one and kept by the other
        {R"({"order_number": 0})", "0", "#"},
        {R"({"id": 17})", "#17", "#17"},
        {R"({})", "#", "#"},
        {R"({"id": "a-1", "name": null})", "#a-1", "#a-1"},
        {R"({"name": "Tea", "code": "T"})", "Tea", "Tea"},
        {R"({"reference_no": "PO-9", "order_number": 4})", "PO-9", "#"},
        {R"({"code": null, "currency_name": "Euro", "username": "e"})", "Euro", "#"},
        {R"({"username": "mina", "id": 3})", "mina", "#3"},
        {R"({"name": 12.5})", "12.5", "12.5"},
        {R"({"name": false})", "false", "false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_t(row(c.row)), QString::fromUtf8(c.title)) << c.row;
        EXPECT_EQ(nameTitle(row(c.row)), QString::fromUtf8(c.byName)) << c.row;
    }
}

TEST(RowHelpers, JoinsOnlyTheTextsThatAreNotEmpty)
{
    // The separator appears only between two texts that are present, so a missing one leaves no
    // stray dot at either end. In the last check a null QString equals an empty one, so either
    // result passes.
    EXPECT_EQ(joinPresent({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a · b"));
    EXPECT_EQ(joinPresent({QString(), QStringLiteral("b")}), QStringLiteral("b"));
    EXPECT_EQ(joinPresent({QStringLiteral("a"), QString()}), QStringLiteral("a"));
    EXPECT_EQ(joinPresent({QString(), QString()}), QString());
}

}  // namespace
