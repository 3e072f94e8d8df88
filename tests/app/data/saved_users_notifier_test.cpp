/*
 * Drives the saved-accounts list end to end: a change goes through the notifier to a JSON file in
 * a temporary folder, and the published list is then read from the container. The file groups
 * accounts by restaurant, while the list shows those of the selected restaurant. Changes are
 * tasks, which runTask runs to their end before anything is checked. The last two tests cover a
 * file that can't be read and one of the wrong shape.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "async/manual_clock.h"
#include "data/saved_user_cipher.h"
#include "data/saved_users_notifier.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace tillora::state;

namespace {

const QString kFile = QStringLiteral("tillora_saved_users.json");

class SavedUsersNotifierTest : public ::testing::Test {
protected:
    // Declared before the container, so it is set up first and still there when the container is
    // destroyed.
    test::DecidedSupportFolder folder;
    Container container{{initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))}};

    std::shared_ptr<SavedUsersNotifier> accounts() { return container.notifier(savedUsersProvider); }
    QList<SavedUser> shown() { return container.read(savedUsersProvider); }
    // Dereferences both results, so call it once a save has written a file that parses.
    Json file() const { return *parseJson(*folder.contents(kFile)); }

    void save(const char* code, const char* identifier, const char* pin = "1234",
              std::optional<QString> name = std::nullopt)
    {
        test::runTask(accounts()->save(QString::fromUtf8(code), QString::fromUtf8(identifier),
                                       QStringLiteral("tok-") + QString::fromUtf8(identifier), QString::fromUtf8(pin),
                                       std::move(name)));
    }
};

TEST_F(SavedUsersNotifierTest, SaveWritesTheAccountInItsFormsAndPublishesIt)
{
    EXPECT_TRUE(shown().isEmpty());
    save("demo", "Sara@Demo.test", "4821", QStringLiteral("Sara K"));
    save("demo", "omar");

    const QByteArray bytes = *folder.contents(kFile);
    EXPECT_FALSE(bytes.contains('\n')) << "one line";
    // Base64 as used here has no '-', so ciphertext can't contain this text by chance.
    EXPECT_FALSE(bytes.contains("tok-")) << "the token never reaches the disk in the clear";
    // 22 characters and "==" are a 16-byte salt, 64 hex digits a SHA-256 verifier. The second
    // entry has no cashier_name key at all, as none was given.
    const QRegularExpression shape(
        QStringLiteral(R"(^\{"demo":\[\{"identifier":"Sara@Demo\.test","salt":"[A-Za-z0-9+/]{22}==",)"
                       R"("pin_hash":"[0-9a-f]{64}","enc_token":"[A-Za-z0-9+/=]+","cashier_name":"Sara K"\},)"
                       R"(\{"identifier":"omar","salt":"[A-Za-z0-9+/]{22}==","pin_hash":"[0-9a-f]{64}",)"
                       R"("enc_token":"[A-Za-z0-9+/=]+"\}\]\}$)"));
    EXPECT_TRUE(shape.match(QString::fromUtf8(bytes)).hasMatch()) << bytes.constData();

    const auto list = shown();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].identifier, QStringLiteral("Sara@Demo.test"));
    EXPECT_EQ(decryptToken(list[0], QStringLiteral("4821")), QStringLiteral("tok-Sara@Demo.test"));
}

TEST_F(SavedUsersNotifierTest, SameIdentifierInAnotherCaseReplacesButRemoveIsExact)
{
    save("demo", "sara");
    save("demo", "omar");
    // Matches "sara" whatever the case, so the old entry goes and the list turns from sara, omar
    // into omar, SARA.
    save("demo", "SARA");
    auto list = shown();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].identifier, QStringLiteral("omar"));
    EXPECT_EQ(list[1].identifier, QStringLiteral("SARA")) << "the new one goes to the end";

    // Unlike saving, removing needs the stored spelling, so this call finds nothing.
    test::runTask(accounts()->remove(QStringLiteral("demo"), QStringLiteral("sara")));
    EXPECT_EQ(shown().size(), 2) << "letter case counts when removing";
    test::runTask(accounts()->remove(QStringLiteral("demo"), QStringLiteral("SARA")));
    test::runTask(accounts()->remove(QStringLiteral("demo"), QStringLiteral("omar")));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(file(), Json::parse(R"({"demo":[]})")) << "the restaurant keeps its key";
}

TEST_F(SavedUsersNotifierTest, OtherRestaurantsAreWrittenButNotShown)
{
    save("demo", "sara");
    save("other", "lina");
    EXPECT_EQ(shown().size(), 1);
    // Counts restaurants, not accounts: the keys are demo and other.
    EXPECT_EQ(file().size(), 2u);
    container.notifier(tenantSlugProvider)->select(QStringLiteral("other"));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].identifier, QStringLiteral("lina"));
}

TEST_F(SavedUsersNotifierTest, RememberCashierNameChangesOnlyTheName)
{
    save("demo", "Sara", "4821", QStringLiteral("Old"));
    const SavedUser before = shown()[0];
    // The account is looked up ignoring case, and the stored "Sara" keeps its spelling. Comparing
    // whole users shows that salt, verifier and token stay, so the same PIN goes on working.
    test::runTask(accounts()->rememberCashierName(QStringLiteral("demo"), QStringLiteral("sara"), QStringLiteral("New")));
    const SavedUser after = shown()[0];
    EXPECT_EQ(after, before.withCashierName(QStringLiteral("New")));
    EXPECT_EQ(file()["demo"][0]["cashier_name"], "New");

    // An unknown restaurant or identifier adds nothing and leaves the file byte for byte as it
    // was.
    const auto bytes = folder.contents(kFile);
    test::runTask(accounts()->rememberCashierName(QStringLiteral("nowhere"), QStringLiteral("sara"), QStringLiteral("X")));
    test::runTask(accounts()->rememberCashierName(QStringLiteral("demo"), QStringLiteral("nobody"), QStringLiteral("X")));
    EXPECT_EQ(folder.contents(kFile), bytes);
}

TEST(SavedUsersFaultTest, FailingReadLeavesTheFileUntouched)
{
    test::DecidedSupportFolder folder;
    bool failing = false;
    // The store reads through this function, which lets the test switch reading off. Missing and
    // failed must stay apart: a missing file may be created, but a failed read says nothing about
    // the accounts already there.
    auto store = std::make_shared<SavedUsersStore>([&](const QString& path) {
        QFile file(path);
        if (failing || !file.exists())
            return SavedUsersStore::FileRead{failing ? SavedUsersStore::FileRead::Status::failed
                                                     : SavedUsersStore::FileRead::Status::missing,
                                             {}};
        file.open(QIODevice::ReadOnly);
        return SavedUsersStore::FileRead{SavedUsersStore::FileRead::Status::read, file.readAll()};
    });
    Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
                         savedUsersProvider.overrideWith([store] { return std::make_shared<SavedUsersNotifier>(store); })});
    auto accounts = container.notifier(savedUsersProvider);
    test::runTask(accounts->save(QStringLiteral("demo"), QStringLiteral("sara"), QStringLiteral("t1"), QStringLiteral("1111"), {}));
    test::runTask(accounts->save(QStringLiteral("demo"), QStringLiteral("omar"), QStringLiteral("t2"), QStringLiteral("2222"), {}));
    const auto before = folder.contents(kFile);
    ASSERT_TRUE(before);

    failing = true;  // e.g. another program holds the file for a moment
    // Writing would still work here, so going on from a failed read as if from an empty list would
    // replace sara and omar with lina alone.
    test::runTask(accounts->save(QStringLiteral("demo"), QStringLiteral("lina"), QStringLiteral("t3"), QStringLiteral("3333"), {}));
    test::runTask(accounts->remove(QStringLiteral("demo"), QStringLiteral("sara")));
    test::runTask(accounts->rememberCashierName(QStringLiteral("demo"), QStringLiteral("omar"), QStringLiteral("Omar")));
    EXPECT_EQ(folder.contents(kFile), before);
    EXPECT_EQ(container.read(savedUsersProvider).size(), 2) << "nothing was changed, so nothing is shown changed";

    failing = false;
    test::runTask(accounts->save(QStringLiteral("demo"), QStringLiteral("lina"), QStringLiteral("t3"), QStringLiteral("3333"), {}));
    EXPECT_EQ(container.read(savedUsersProvider).size(), 3) << "the earlier accounts survived";
}

TEST(SavedUsersFaultTest, MalformedFileIsKeptAsideWhenASaveReplacesIt)
{
    // The clock isn't passed on; while it exists it sets the time from which the copy's name is
    // made, 4 March 2026 10:20:30 giving 20260304-102030.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    test::DecidedSupportFolder folder;
    // Valid JSON, but an array where an object is expected, which counts as malformed too.
    folder.write(kFile, "[\"not the expected shape\"]");
    Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))});
    EXPECT_TRUE(container.read(savedUsersProvider).isEmpty());
    test::runTask(container.notifier(savedUsersProvider)
                      ->save(QStringLiteral("demo"), QStringLiteral("sara"), QStringLiteral("t"), QStringLiteral("1111"), {}));
    EXPECT_EQ(container.read(savedUsersProvider).size(), 1);
    EXPECT_EQ(folder.contents(kFile + QStringLiteral(".malformed-20260304-102030")),
              QByteArray("[\"not the expected shape\"]"));
}

}  // namespace
