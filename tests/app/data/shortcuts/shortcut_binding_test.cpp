/*
 * Checks how one shortcut binding is read from JSON, how it is written back, and how a list of
 * them is read. Reading is lenient about value types but gives nothing without an action and a
 * key. Writing has a fixed key order, and what is written reads back as an equal binding.
 */
#include <gtest/gtest.h>

#include "data/remote/page.h"
#include "data/shortcuts/shortcut_binding.h"

using namespace tillora;

namespace {

TEST(ShortcutBindingTest, ReadingRules)
{
    // nullopt marks JSON that must give no binding at all. Outer blanks are trimmed from action
    // and key, so " k " becomes "k", and a text of blanks alone counts as missing. An absent flag
    // leaves the default: the modifiers off and enabled on.
    struct Case {
        const char* json;
        std::optional<ShortcutBinding> expected;
    } cases[] = {
        {R"({"action_id":"payment.open","key":"F12"})", ShortcutBinding{.actionId = "payment.open", .key = "F12"}},
        {R"({"action_id":"  kitchen.send ","key":" k ","ctrl":true,"alt":true,"shift":true,"meta":true,)"
         R"("enabled":true,"updated_at":"2026-12-01T10:00:00Z"})",
         ShortcutBinding{.actionId = "kitchen.send",
                         .key = "k",
                         .ctrl = true,
                         .alt = true,
                         .shift = true,
                         .meta = true,
                         .updatedAt = "2026-12-01T10:00:00Z"}},
        // Only the boolean true sets a flag; only the boolean false disables.
        {R"({"action_id":"a","key":"F1","ctrl":"true","alt":1,"shift":null,"enabled":"false"})",
         ShortcutBinding{.actionId = "a", .key = "F1"}},
        {R"({"action_id":"a","key":"F1","enabled":false})", ShortcutBinding{.actionId = "a", .key = "F1", .enabled = false}},
        {R"({"action_id":"a","key":"F1","enabled":0})", ShortcutBinding{.actionId = "a", .key = "F1"}},
        // Any value reads as text; the key keeps its case.
        {R"({"action_id":42,"key":7,"updated_at":1733000000})",
         ShortcutBinding{.actionId = "42", .key = "7", .updatedAt = "1733000000"}},
        {R"({"action_id":"a","key":"Esc","updated_at":null})", ShortcutBinding{.actionId = "a", .key = "Esc"}},
        // Refused: no action or key, blank ones, and values that are not objects.
        {R"({"key":"F1"})", std::nullopt},
        {R"({"action_id":"a"})", std::nullopt},
        {R"({"action_id":null,"key":"F1"})", std::nullopt},
        {R"({"action_id":"a","key":"   "})", std::nullopt},
        {R"({"action_id":" ","key":"F1"})", std::nullopt},
        {R"(["a","F1"])", std::nullopt},
        {R"("payment.open")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    // The key is kept as text and not looked up here, which is why "7" or any other name passes;
    // only its being blank matters.
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutBinding::fromJson(Json::parse(c.json)), c.expected) << c.json;
}

TEST(ShortcutBindingTest, WritesItsKeysInOrderAndTheChangeTimeOnlyWhenKnown)
{
    // The lower-case "f10" shows that the key is written as held. The flags are written even when
    // false, whereas updated_at appears only when it is set, at the end.
    const ShortcutBinding plain{.actionId = "drawer.open", .key = "f10", .alt = true, .enabled = false};
    // The dumped text is compared, not the parsed value, because only the text shows the order of
    // the keys.
    EXPECT_EQ(plain.toJson().dump(),
              R"({"action_id":"drawer.open","key":"f10","ctrl":false,"alt":true,"shift":false,"meta":false,)"
              R"("enabled":false})");
    ShortcutBinding dated = plain;
    dated.updatedAt = "2026-12-01";
    EXPECT_EQ(dated.toJson().dump(),
              R"({"action_id":"drawer.open","key":"f10","ctrl":false,"alt":true,"shift":false,"meta":false,)"
              R"("enabled":false,"updated_at":"2026-12-01"})");
    EXPECT_EQ(ShortcutBinding::fromJson(dated.toJson()), dated);
}

TEST(ShortcutBindingTest, AListDropsWhatReadsAsNothingAndMustBeAList)
{
    // Of the four items, the one without an action and the bare number 5 are dropped without an
    // error, so "a" and "b" move up to places 0 and 1.
    const Json list = Json::parse(R"([{"action_id":"a","key":"F1"},{"key":"F2"},5,{"action_id":"b","key":"F3"}])");
    const auto bindings = readShortcutList(&list);
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].actionId, "a");
    EXPECT_EQ(bindings[1].actionId, "b");

    // A null pointer and a JSON null both read as an empty list. Any other value that is not a
    // list, such as the object below, throws ReplyShapeError, so callers can tell a wrong shape
    // from nothing.
    const Json null;
    EXPECT_TRUE(readShortcutList(nullptr).empty());
    EXPECT_TRUE(readShortcutList(&null).empty());
    const Json object = Json::parse(R"({"action_id":"a","key":"F1"})");
    EXPECT_THROW(readShortcutList(&object), ReplyShapeError);
}

}  // namespace
