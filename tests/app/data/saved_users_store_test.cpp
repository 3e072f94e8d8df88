/*
 * Pins down the saved-accounts file: its exact bytes, how leniently it is read and when it may be
 * overwritten. Plain loading turns a missing or bad file into no accounts. A change instead goes
 * through readForChange, whose result records what state the file was in, and writeBack, which
 * uses that state to write, to set the old file aside first, or to refuse.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "async/manual_clock.h"
#include "data/saved_users_store.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

// Gives empty bytes for a file that can't be opened, the same as for an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT leaves this helper alone, not the calling test, which goes on after a failure here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

SavedUser user(const char* identifier, std::optional<QString> name = std::nullopt)
{
    return {QString::fromUtf8(identifier), QStringLiteral("c2FsdA=="), QStringLiteral("ab"), QStringLiteral("ZQ=="),
            std::move(name)};
}

TEST(SavedUsersStoreTest, WritesOneCompactObjectWithKeysInOrder)
{
    test::DecidedSupportFolder folder;
    SavedUsersStore store;
    SavedUsersMap map;
    map.set(QStringLiteral("demo"), {user("sara", QStringLiteral("Sara")), user("omar")});
    map.set(QStringLiteral("empty"), {});
    ASSERT_TRUE(store.save(map));
    EXPECT_EQ(*store.path(), folder.filePath(QStringLiteral("tillora_saved_users.json")));
    // With salt before pin_hash the keys aren't alphabetical, so a JSON type that sorts them would
    // fail here. omar has no cashier_name key, and a restaurant without accounts is still written.
    EXPECT_EQ(readAll(*store.path()),
              QByteArray(R"({"demo":[{"identifier":"sara","salt":"c2FsdA==","pin_hash":"ab","enc_token":"ZQ==",)"
                         R"("cashier_name":"Sara"},{"identifier":"omar","salt":"c2FsdA==","pin_hash":"ab",)"
                         R"("enc_token":"ZQ=="}],"empty":[]})"));
    EXPECT_EQ(store.load(), map);
}

TEST(SavedUsersStoreTest, ReadsLenientEntriesButRejectsWrongShapes)
{
    // A number is taken as its text for the identifier, null or absent fields become empty text,
    // and a null list is an empty one. The tolerance ends at the shape: below, one entry that
    // isn't an object rejects the whole text.
    const auto lenient = SavedUsersStore::parse(
        R"({"a":[{"identifier":7,"pin_hash":null,"enc_token":"x","cashier_name":5}],"b":null})");
    ASSERT_TRUE(lenient);
    const auto* a = lenient->find(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 1);
    EXPECT_EQ(a->at(0).identifier, QStringLiteral("7"));
    EXPECT_EQ(a->at(0).salt, QString()) << "absent salt reads as empty text";
    EXPECT_EQ(a->at(0).pinHash, QString());
    EXPECT_EQ(a->at(0).cashierName, std::nullopt) << "a number is not a cashier name";
    ASSERT_NE(lenient->find(QStringLiteral("b")), nullptr);
    EXPECT_TRUE(lenient->find(QStringLiteral("b"))->isEmpty());

    for (const char* bad : {"[]", R"({"a":[1]})", R"({"a":{}})", "not json", ""})
        EXPECT_FALSE(SavedUsersStore::parse(bad)) << bad;
}

TEST(SavedUsersStoreTest, LoadReadsMissingOrBadFilesAsNoAccounts)
{
    test::DecidedSupportFolder folder;
    SavedUsersStore store;
    EXPECT_TRUE(store.load().entries().empty());
    // The first entry is fine by itself, but the 3 beside it makes the whole file count as bad.
    writeAll(*store.path(), R"({"a":[{"identifier":"x"}, 3]})");
    EXPECT_TRUE(store.load().entries().empty());
}

TEST(SavedUsersStoreTest, WritesBackOverAMissingOrWholeFile)
{
    using Kind = SavedUsersStore::ChangeRead::Kind;
    test::DecidedSupportFolder folder;
    SavedUsersStore store;
    const auto missing = store.readForChange();
    EXPECT_EQ(missing.kind, Kind::missing);
    SavedUsersMap map;
    map.set(QStringLiteral("demo"), {user("sara")});
    // The earlier read goes along, because its kind decides whether and how writeBack may write.
    ASSERT_TRUE(store.writeBack(missing, map));

    const auto whole = store.readForChange();
    EXPECT_EQ(whole.kind, Kind::whole);
    EXPECT_EQ(whole.map, map);
    map.set(QStringLiteral("other"), {});
    ASSERT_TRUE(store.writeBack(whole, map));
    EXPECT_EQ(store.load(), map);
}

TEST(SavedUsersStoreTest, NeverWritesOverAFileThatCouldNotBeRead)
{
    using Kind = SavedUsersStore::ChangeRead::Kind;
    test::DecidedSupportFolder folder;
    bool failing = true;
    SavedUsersStore store([&](const QString& path) {
        if (failing)
            return SavedUsersStore::FileRead{SavedUsersStore::FileRead::Status::failed, {}};
        return SavedUsersStore::FileRead{SavedUsersStore::FileRead::Status::read, readAll(path)};
    });
    const QByteArray before = R"({"demo":[]})";
    writeAll(*store.path(), before);
    const auto read = store.readForChange();
    EXPECT_EQ(read.kind, Kind::unreadable);
    // The path itself can be written, so it is the unreadable kind alone that holds the write
    // back; the folder listing shows that no copy was set aside either.
    EXPECT_FALSE(store.writeBack(read, SavedUsersMap{}));
    EXPECT_EQ(readAll(*store.path()), before);
    EXPECT_EQ(QDir(folder.primary()).entryList(QDir::Files), QStringList{QStringLiteral("tillora_saved_users.json")});
    failing = false;
    EXPECT_EQ(store.readForChange().kind, Kind::whole);
}

TEST(SavedUsersStoreTest, MalformedFileIsKeptAsideBeforeItIsReplaced)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    test::DecidedSupportFolder folder;
    SavedUsersStore store;
    const QByteArray broken = "{\"demo\":[{\"identifier\":\"sara\"";
    writeAll(*store.path(), broken);
    // Takes the name the copy would get at this clock time, which forces the -2 suffix.
    writeAll(*store.path() + QStringLiteral(".malformed-20260304-102030"), "older");

    const auto read = store.readForChange();
    EXPECT_EQ(read.kind, SavedUsersStore::ChangeRead::Kind::malformed);
    EXPECT_TRUE(read.map.entries().empty());
    EXPECT_EQ(readAll(*store.path()), broken) << "reading alone moves nothing";

    SavedUsersMap map;
    map.set(QStringLiteral("demo"), {user("omar")});
    ASSERT_TRUE(store.writeBack(read, map));
    EXPECT_EQ(store.load(), map);
    EXPECT_EQ(readAll(*store.path() + QStringLiteral(".malformed-20260304-102030")), QByteArray("older"))
        << "an earlier copy is never overwritten";
    EXPECT_EQ(readAll(*store.path() + QStringLiteral(".malformed-20260304-102030-2")), broken);
}

}  // namespace
