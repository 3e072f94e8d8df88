/*
 * Runs RemoteShortcutRepository against a scripted cloud and a cache file in the fixture's folder.
 * A test publishes a reply or writes the cache, builds a repository, waits for start() or
 * refresh(), and then compares the bindings in force, the bytes of the file, the requests made and
 * how often listeners were told. start() adopts the cache first and asks the cloud only when
 * signed in. The folder, the cloud and the counter are shared by the repositories of one test, so
 * a test that builds several must clear what the one before left behind.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/shortcut_endpoints.h"
#include "data/diagnostics.h"
#include "data/shortcuts/remote_shortcut_repository.h"
#include "support/run_task.h"

using namespace tillora;
using test::runTask;

namespace {

const QString kFile = QString::fromLatin1(ShortcutStore::kFileName);
const QString kPath = QStringLiteral("/api/v1/pos/shortcuts");

// A binding as the cache file writes it.
QByteArray row(const char* action, const char* key, bool ctrl = false, bool enabled = true)
{
    // The order of the keys and the lack of blanks matter, because the tests compare the whole
    // file byte for byte. The four texts go into one arg() call, which fills the places in a
    // single pass.
    return QStringLiteral(R"({"action_id":"%1","key":"%2","ctrl":%3,"alt":false,"shift":false,"meta":false,)"
                          R"("enabled":%4})")
        .arg(QString::fromUtf8(action), QString::fromUtf8(key), ctrl ? "true" : "false", enabled ? "true" : "false")
        .toUtf8();
}

// Builds the expected file around rows made by row(). With "u1" and no rows it gives
// {"updated_at":"u1","shortcuts":[]}; with nullopt the updated_at key is left out altogether, not
// written as null.
QByteArray cacheFile(std::optional<const char*> updatedAt, std::initializer_list<QByteArray> rows)
{
    QByteArray text = "{";
    if (updatedAt)
        text += QByteArray(R"("updated_at":")") + *updatedAt + "\",";
    text += R"("shortcuts":[)";
    QList<QByteArray> all(rows);
    text += all.join(',') + "]}";
    return text;
}

class RemoteShortcutRepositoryTest : public test::CloudClientTest {
protected:
    void SetUp() override
    {
        // The diagnostics are process-wide, so what an earlier test left is reset before init()
        // starts them again for this one.
        test::CloudClientTest::SetUp();
        Diagnostics::resetForTesting();
        Diagnostics::init();
    }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // signedIn decides whether start() goes on to ask the cloud after the cache. The client comes
    // through a callable that reads the container, and both lambdas hold the fixture's address, so
    // neither may be called once the fixture is gone. Every repository made here adds to the same
    // counter.
    std::shared_ptr<RemoteShortcutRepository> makeRepository(bool signedIn = true)
    {
        auto repository = std::make_shared<RemoteShortcutRepository>(
            [this]() -> std::shared_ptr<const ApiClient> { return container->read(apiClientProvider); }, signedIn);
        repository->addListener([this] { ++told; });
        return repository;
    }
    // A later call replaces the set published before, which is how a test changes what the next
    // fetch finds.
    void publish(const char* reply) { cloud::publishShortcuts(cloud.state(), "windows", Json::parse(reply)); }
    qsizetype fetches() const { return cloud.requestsTo(QStringLiteral("GET"), kPath).size(); }
    // A log that was never written reads as empty text, so a check for a missing note fails with a
    // message and does not read an empty optional.
    QString log() const
    {
        return QString::fromUtf8(folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()));
    }

    int told = 0;
};

TEST_F(RemoteShortcutRepositoryTest, AdoptionCases)
{
    const ShortcutBindingMap defaults = defaultShortcutBindings();
    const KeyCombination f2{.key = Qt::Key_F2};
    const KeyCombination f5{.key = Qt::Key_F5};
    // What goes into force and what is written differ. The file keeps the readable rows as they
    // came, while the bindings hold only enabled rows whose key is known: in the "u3" case PageUp
    // stays in the file but gives no binding.
    struct Case {
        const char* what;
        const char* reply;
        // An empty map is not the same as the defaults. A set whose bindings are all disabled is
        // adopted and leaves no shortcut, but one whose only enabled binding names an unknown key
        // such as F13 is refused, and the defaults stay.
        ShortcutBindingMap bindings;
        std::optional<QByteArray> file;  // nothing: not written
    } cases[] = {
        {"a set with its change time",
         R"({"updated_at":"u1","shortcuts":[{"action_id":"payment.open","key":"  esc "},)"
         R"({"action_id":"kitchen.send","key":"k","ctrl":true}]})",
         ShortcutBindingMap({{"payment.open", {.key = Qt::Key_Escape}}, {"kitchen.send", {.key = Qt::Key_K, .ctrl = true}}}),
         cacheFile("u1", {row("payment.open", "esc"), row("kitchen.send", "k", true)})},
        {"an empty list", R"({"updated_at":"u1","shortcuts":[]})", defaults, std::nullopt},
        {"no list", R"({"updated_at":"u1"})", defaults, std::nullopt},
        {"nothing readable", R"({"shortcuts":[{"key":"F2"},{"action_id":"payment.open"}]})", defaults, std::nullopt},
        {"every binding disabled: no shortcut at all",
         R"({"updated_at":"u2","shortcuts":[{"action_id":"payment.open","key":"F2","enabled":false}]})",
         ShortcutBindingMap(), cacheFile("u2", {row("payment.open", "F2", false, false)})},
        {"the only enabled binding names F13: refused",
         R"({"shortcuts":[{"action_id":"payment.open","key":"F13"},{"action_id":"drawer.open","key":"F2",)"
         R"("enabled":false}]})",
         defaults, std::nullopt},
        {"without a change time",
         R"({"shortcuts":[{"action_id":"payment.open","key":"F2"}]})", ShortcutBindingMap({{"payment.open", f2}}),
         cacheFile(std::nullopt, {row("payment.open", "F2")})},
        {"two bindings of one action: the later wins, in the first one's place",
         R"({"shortcuts":[{"action_id":"payment.open","key":"F2"},{"action_id":"drawer.open","key":"F3"},)"
         R"({"action_id":"payment.open","key":"F5"}]})",
         ShortcutBindingMap({{"payment.open", f5}, {"drawer.open", {.key = Qt::Key_F3}}}),
         cacheFile(std::nullopt, {row("payment.open", "F2"), row("drawer.open", "F3"), row("payment.open", "F5")})},
        {"texts are not booleans; Return is Enter",
         R"({"shortcuts":[{"action_id":"payment.open","key":"Return","ctrl":"true","enabled":"false"}]})",
         ShortcutBindingMap({{"payment.open", {.key = Qt::Key_Return}}}),
         cacheFile(std::nullopt, {row("payment.open", "Return")})},
        {"unknown keys are left out, unknown actions kept",
         R"({"updated_at":"u3","shortcuts":[{"action_id":"payment.open","key":"PageUp"},)"
         R"({"action_id":"orders.magic","key":"m","ctrl":true}]})",
         ShortcutBindingMap({{"orders.magic", {.key = Qt::Key_M, .ctrl = true}}}),
         cacheFile("u3", {row("payment.open", "PageUp"), row("orders.magic", "m", true)})},
        {"shortcuts that are not a list", R"({"updated_at":"u4","shortcuts":{"payment.open":"F2"}})", defaults,
         std::nullopt},
        {"a reply that is not an object", R"(["payment.open"])", defaults, std::nullopt},
    };
    for (const auto& c : cases) {
        // start() would adopt a file left by the case before, and a refused reply would then show
        // that older set in place of the defaults.
        QFile::remove(folder.filePath(kFile));
        publish(c.reply);
        // Set back before the repository is built, since the second repository of the case before
        // has added to it too.
        told = 0;
        auto repository = makeRepository();
        runTask(repository->start());
        EXPECT_EQ(repository->bindings(), c.bindings) << c.what;
        EXPECT_EQ(folder.contents(kFile), c.file) << c.what;
        // No cache exists at this point, so a count of 1 can only come from adopting the cloud's
        // reply.
        EXPECT_EQ(told, c.file ? 1 : 0) << c.what << ": listeners are told of each adoption";
        // The second repository is signed out, so its bindings must come from the file alone. This
        // also shows that filtering out disabled and unknown keys happens again when the cache is
        // read.
        if (c.file) {
            // What the next start finds in the cache is the same set.
            auto next = makeRepository(false);
            runTask(next->start());
            EXPECT_EQ(next->bindings(), c.bindings) << c.what << " (from the cache)";
        }
    }
    // The log gathers notes over the whole loop; this one comes from the "u4" case, where
    // shortcuts is an object.
    EXPECT_TRUE(log().contains(QStringLiteral("shortcuts refresh skipped: \"shortcuts\" is not a list"))) << log().toStdString();
}

TEST_F(RemoteShortcutRepositoryTest, AsksForTheWindowsSetWithTheUsersToken)
{
    publish(R"({"shortcuts":[{"action_id":"payment.open","key":"F2"}]})");
    auto repository = makeRepository();
    runTask(repository->start());
    const auto request = cloud.requestsTo(QStringLiteral("GET"), kPath);
    // Stops here if there is no request, because front() on an empty list is undefined.
    ASSERT_EQ(request.size(), 1);
    EXPECT_EQ(request.front().queryValue(QStringLiteral("platform")), QStringLiteral("windows"));
    EXPECT_EQ(request.front().header("Authorization"),
              QStringLiteral("Bearer ") + QString::fromLatin1(cloud::demo::kCashierToken));

    // Without a change time the same set is adopted and written again.
    QFile::remove(folder.filePath(kFile));
    // The file was removed first, so finding it again proves that refresh() wrote it. The listener
    // count of 2 is one for start() and one for this call.
    runTask(repository->refresh());
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(folder.contents(kFile).has_value());
}

TEST_F(RemoteShortcutRepositoryTest, ASetWithTheCachedChangeTimeIsIgnored)
{
    // Cache and cloud carry the same change time "u1" but different keys, F2 and F5, so the
    // bindings show which of the two won.
    const QByteArray cached = cacheFile("u1", {row("payment.open", "F2")});
    folder.write(kFile, cached);
    publish(R"({"updated_at":"u1","shortcuts":[{"action_id":"payment.open","key":"F5"}]})");
    auto repository = makeRepository();
    runTask(repository->start());
    // The request is still made: the change times can be compared only once the reply is there.
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(repository->bindings(), ShortcutBindingMap({{"payment.open", {.key = Qt::Key_F2}}}));
    EXPECT_EQ(folder.contents(kFile), cached);
    EXPECT_EQ(told, 1) << "the cache only";

    // The same F5 binding is adopted as soon as its change time differs from the cached one.
    publish(R"({"updated_at":"u2","shortcuts":[{"action_id":"payment.open","key":"F5"}]})");
    runTask(repository->refresh());
    EXPECT_EQ(repository->bindings(), ShortcutBindingMap({{"payment.open", {.key = Qt::Key_F5}}}));
    EXPECT_EQ(folder.contents(kFile), cacheFile("u2", {row("payment.open", "F5")}));
}

TEST_F(RemoteShortcutRepositoryTest, AFailureIsNotedAndTheSetInForceStays)
{
    const QByteArray cached = cacheFile("u1", {row("payment.open", "F2")});
    folder.write(kFile, cached);
    // The scripted 500 answers the fetch that follows the cache, so F2 below must have come from
    // the file and outlived the failure.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/shortcuts"),
                    cloud::CloudReply::json(500, Json{{"message", "Server Error"}}));
    auto repository = makeRepository();
    runTask(repository->start());
    EXPECT_EQ(repository->bindings(), ShortcutBindingMap({{"payment.open", {.key = Qt::Key_F2}}}));
    EXPECT_EQ(folder.contents(kFile), cached);
    EXPECT_TRUE(log().contains(
        QStringLiteral("pos note\nshortcuts refresh skipped: ApiException(server, 500): Server Error\n")))
        << log().toStdString();
    // The note itself does not match this text: its "shortcuts" follows a line break, not a blank,
    // and is followed by "refresh".
    EXPECT_FALSE(log().contains(QStringLiteral(" shortcuts\n"))) << "an expected failure is a note only";
}

TEST_F(RemoteShortcutRepositoryTest, SignedOutItAdoptsTheCacheAndAsksNobody)
{
    // Built before any file exists, so start() finds nothing to adopt and tells nobody. The second
    // repository below reads the file written in between.
    auto repository = makeRepository(false);
    runTask(repository->start());
    EXPECT_EQ(repository->bindings(), defaultShortcutBindings()) << "no cache: the defaults";
    EXPECT_EQ(told, 0);

    folder.write(kFile, cacheFile("u1", {row("tables.open", "t", true)}));
    auto cached = makeRepository(false);
    runTask(cached->start());
    EXPECT_EQ(cached->bindings(), ShortcutBindingMap({{"tables.open", {.key = Qt::Key_T, .ctrl = true}}}));
    EXPECT_EQ(cached->updatedAt(), QStringLiteral("u1"));
    // Covers both repositories, since the cloud counts requests over the whole test.
    EXPECT_EQ(fetches(), 0);
}

TEST_F(RemoteShortcutRepositoryTest, ADisposedRepositoryDropsTheReplyOnItsWay)
{
    publish(R"({"shortcuts":[{"action_id":"payment.open","key":"F2"}]})");
    auto repository = makeRepository();
    // The task runs up to its first wait as soon as it is called, so the request is under way
    // before dispose(). The reply is handled only when runTask lets the event loop run.
    auto refresh = repository->refresh();
    repository->dispose();
    runTask(std::move(refresh));
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(repository->bindings(), defaultShortcutBindings());
    EXPECT_FALSE(folder.contents(kFile).has_value());
    // After dispose() even a direct adopt() is turned down with false, and the bindings, the file
    // and the listeners stay untouched.
    EXPECT_FALSE(repository->adopt({{.actionId = "payment.open", .key = "F5"}}, std::nullopt));
    EXPECT_EQ(told, 0);
}

}  // namespace
