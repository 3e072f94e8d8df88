/*
 * Checks how ShortcutStore loads and saves the cache file in the support folder. Loading gives
 * either a set with at least one readable binding or nothing, and it does not tell a missing file
 * from a broken one. Saving writes every binding it is given, and a failed write is not reported
 * to the caller.
 */
#include <gtest/gtest.h>

#include "data/shortcuts/shortcut_store.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using test::DecidedSupportFolder;

namespace {

const QString kFile = QString::fromLatin1(ShortcutStore::kFileName);

TEST(ShortcutStoreTest, LoadCases)
{
    // The disabled binding must come back from load() like the other one: leaving it out of the
    // shortcuts is not the store's work.
    const ShortcutBinding f2{.actionId = "payment.open", .key = "F2"};
    const ShortcutBinding off{.actionId = "drawer.open", .key = "F3", .enabled = false};
    struct Case {
        const char* what;
        // No file and an empty file are separate cases: nullopt skips the write below, while ""
        // creates a file of no bytes.
        std::optional<QByteArray> file;  // nothing: no file
        // An empty list gives nothing, just as a missing or null one does. In the full case the
        // row with only a key is dropped and the other two remain. A numeric change time of 17 is
        // read as the text "17", and null counts as none.
        std::optional<ShortcutSet> expected;
    } cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"an empty file", QByteArray(""), std::nullopt},
        {"not JSON", QByteArray("{\"shortcuts\":["), std::nullopt},
        {"not an object", QByteArray(R"([{"action_id":"payment.open","key":"F2"}])"), std::nullopt},
        {"shortcuts is not a list", QByteArray(R"({"shortcuts":{"action_id":"payment.open","key":"F2"}})"),
         std::nullopt},
        {"no shortcuts", QByteArray(R"({"updated_at":"u1"})"), std::nullopt},
        {"shortcuts null", QByteArray(R"({"updated_at":"u1","shortcuts":null})"), std::nullopt},
        {"an empty list", QByteArray(R"({"updated_at":"u1","shortcuts":[]})"), std::nullopt},
        {"nothing readable", QByteArray(R"({"shortcuts":[{"key":"F2"},7]})"), std::nullopt},
        {"a set with its change time", QByteArray(R"({"updated_at":"u1","shortcuts":[{"action_id":"payment.open",)"
                                                  R"("key":"F2"},{"key":"F9"},{"action_id":"drawer.open",)"
                                                  R"("key":"F3","enabled":false}]})"),
         ShortcutSet{{f2, off}, QStringLiteral("u1")}},
        {"a change time that is a number", QByteArray(R"({"updated_at":17,"shortcuts":[{"action_id":"payment.open",)"
                                                      R"("key":"F2"}]})"),
         ShortcutSet{{f2}, QStringLiteral("17")}},
        {"without a change time", QByteArray(R"({"updated_at":null,"shortcuts":[{"action_id":"payment.open",)"
                                             R"("key":"F2"}]})"),
         ShortcutSet{{f2}, std::nullopt}},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the file of one case from being loaded by the next.
        DecidedSupportFolder folder;
        if (c.file)
            folder.write(kFile, *c.file);
        EXPECT_EQ(ShortcutStore().load(), c.expected) << c.what;
    }
}

TEST(ShortcutStoreTest, SavesOneCompactObjectWholeAndReadsItBack)
{
    DecidedSupportFolder folder;
    folder.write(kFile, "an older, longer file that the save replaces whole");
    // F13 is a key that logicalKey refuses, and this binding is disabled too, yet it is saved and
    // read back unchanged. Its own "b1" is kept apart from the change time of the whole set.
    const std::vector<ShortcutBinding> bindings{{.actionId = "payment.open", .key = "Esc", .ctrl = true},
                                                {.actionId = "x", .key = "F13", .enabled = false, .updatedAt = "b1"}};
    ShortcutStore().save(bindings, QStringLiteral("2026-12-27T00:00:00Z"));
    EXPECT_EQ(folder.contents(kFile),
              QByteArray(R"({"updated_at":"2026-12-27T00:00:00Z","shortcuts":[{"action_id":"payment.open",)"
                         R"("key":"Esc","ctrl":true,"alt":false,"shift":false,"meta":false,"enabled":true},)"
                         R"({"action_id":"x","key":"F13","ctrl":false,"alt":false,"shift":false,"meta":false,)"
                         R"("enabled":false,"updated_at":"b1"}]})"));
    // Equality covers both parts of the set, so the round trip must keep the order of the bindings
    // and the change time.
    EXPECT_EQ(ShortcutStore().load(), (ShortcutSet{bindings, QStringLiteral("2026-12-27T00:00:00Z")}));

    ShortcutStore().save(bindings, std::nullopt);
    // The file saved just before began with updated_at, so this start also proves that nothing of
    // it is left.
    EXPECT_TRUE(folder.contents(kFile)->startsWith(R"({"shortcuts":[)")) << "no change time, no key";
}

TEST(ShortcutStoreTest, AFailedWriteIsDropped)
{
    test::TempSupportFolder undecided;  // no folder may be used: every write fails
    // Passing means that save() returns without throwing; load() then finds nothing, as if there
    // had never been a cache.
    ShortcutStore().save({{.actionId = "payment.open", .key = "F2"}}, std::nullopt);
    EXPECT_EQ(ShortcutStore().load(), std::nullopt);
}

}  // namespace
