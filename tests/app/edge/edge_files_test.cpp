/*
 * Covers where the edge's files lie and how the identity, the preferences and the branch
 * configuration are read and written. The table-driven file tests write raw bytes, load them,
 * compare the result and count the notes the log gained. The three kinds differ in what a bad file
 * leads to: an identity is replaced on disk, preferences fall back to defaults, and a branch
 * configuration counts as absent. The last test needs no file and derives the cloud address from
 * the configuration's fields alone.
 */
#include <QFileInfo>
#include <QRegularExpression>

#include "data/tenant_slug.h"
#include "edge/edge_branch_config.h"
#include "edge/edge_identity.h"
#include "edge/edge_paths.h"
#include "edge/edge_preferences.h"
#include "edge_fixture.h"
#include "files/file_error.h"

using namespace tillora;

namespace {

class EdgeFilesTest : public test::EdgeFolderTest {};

}  // namespace

TEST_F(EdgeFilesTest, PathsLieInTheEdgeFolderWhichTheyCreate)
{
    // Must be checked before any path is asked for, since the first call to EdgePaths creates the
    // folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(edgeRoot()));
    EXPECT_EQ(EdgePaths::identityFile(), edgePath(QStringLiteral("identity.json")));
    EXPECT_TRUE(QFileInfo(edgeRoot()).isDir());
    EXPECT_EQ(EdgePaths::keyFile(), edgePath(QStringLiteral("edge_key.pem")));
    EXPECT_EQ(EdgePaths::certFile(), edgePath(QStringLiteral("edge_cert.pem")));
    EXPECT_EQ(EdgePaths::devicesFile(), edgePath(QStringLiteral("devices.json")));
    EXPECT_EQ(EdgePaths::staffSessionsFile(), edgePath(QStringLiteral("staff_sessions.json")));
    EXPECT_EQ(EdgePaths::branchConfigFile(), edgePath(QStringLiteral("branch.json")));
    EXPECT_EQ(EdgePaths::preferencesFile(), edgePath(QStringLiteral("preferences.json")));
    EXPECT_EQ(EdgePaths::snapshotFile(QStringLiteral("menu")), edgePath(QStringLiteral("snapshot_menu.json")));
    // The orders folder appears only when an order path is asked for, so its absence is checked
    // just before that call and its presence just after.
    EXPECT_FALSE(QFileInfo::exists(edgePath(QStringLiteral("orders"))));
    EXPECT_EQ(EdgePaths::orderFile(QStringLiteral("0b7e")), edgePath(QStringLiteral("orders/0b7e.json")));
    EXPECT_TRUE(QFileInfo(edgePath(QStringLiteral("orders"))).isDir());
    EXPECT_EQ(EdgePaths::ordersDir(), edgePath(QStringLiteral("orders")));
    // These names become parts of file names. Without the refusal, "../devices" as an order id
    // would give orders/../devices.json, which is the devices file itself. Both kinds of slash and
    // a line break are refused as well.
    for (const QString& bad : {QStringLiteral("../devices"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                               QStringLiteral("x\ny")}) {
        EXPECT_THROW(EdgePaths::orderFile(bad), std::invalid_argument) << bad.toStdString();
        EXPECT_THROW(EdgePaths::snapshotFile(bad), std::invalid_argument) << bad.toStdString();
    }
    // A file where the edge folder should be.
    QDir(edgeRoot()).removeRecursively();
    // The folder had to be removed first to make room for a file of the same name. The earlier
    // calls succeeded and this one must throw, so the folder has to be looked at on each call
    // rather than remembered as made.
    support.write(QStringLiteral("edge"), "in the way");
    EXPECT_THROW(EdgePaths::identityFile(), FileError);
}

TEST_F(EdgeFilesTest, AnIdentityIsMintedOnceAndKept)
{
    const EdgeIdentity made = EdgeIdentity::loadOrCreate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^edge_[0-9a-f]{32}$")).match(made.edgeId).hasMatch());
    EXPECT_EQ(made.createdAt, clock.now().toUTC());
    // An unset branch is left out of the file written below, not stored as null.
    EXPECT_EQ(made.branchId, std::nullopt);
    EXPECT_EQ(edgeFile(QStringLiteral("identity.json")),
              QByteArray("{\"edge_id\":\"") + made.edgeId.toLatin1() + "\",\"created_at\":\"2026-03-05T14:00:00.000Z\"}");
    EXPECT_EQ(logCount(QStringLiteral("edge: identity created ") + made.edgeId), 1);

    // With the clock moved on, an identity minted by mistake would differ in its creation time as
    // well as in its id.
    clock.advance(std::chrono::hours(5));
    EXPECT_EQ(EdgeIdentity::loadOrCreate(), made);
    EXPECT_EQ(logCount(QStringLiteral("edge: identity created")), 1);
    // Having no file at all is the normal first start and must not be reported as an unreadable
    // one.
    EXPECT_EQ(logCount(QStringLiteral("unreadable")), 0);
}

TEST_F(EdgeFilesTest, IdentityFileRules)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<EdgeIdentity> kept;  // nothing: a new one is minted with the note
    };
    const QDateTime utc(QDate(2025, 11, 2), QTime(8, 30), Qt::UTC);
    // An identity needs a non-empty text id and a time that parses, and failing either discards
    // the whole file. A branch_id of the wrong type is merely dropped. 11:30 at +03:00 is 08:30
    // UTC, hence the same expected value. The time without a zone is converted by the test itself,
    // so that row holds in whatever zone the machine uses. A zero-length file counts as
    // unreadable, not as missing.
    const Case cases[] = {
        {"as written", R"({"edge_id":"edge_ab","created_at":"2025-11-02T08:30:00.000Z"})",
         EdgeIdentity{"edge_ab", utc, std::nullopt}},
        {"with an offset", R"({"edge_id":"edge_ab","created_at":"2025-11-02T11:30:00+03:00"})",
         EdgeIdentity{"edge_ab", utc, std::nullopt}},
        {"no zone is local time", R"({"edge_id":"edge_ab","created_at":"2025-11-02T08:30:00"})",
         EdgeIdentity{"edge_ab", QDateTime(QDate(2025, 11, 2), QTime(8, 30)).toUTC(), std::nullopt}},
        {"branch kept", R"({"edge_id":"edge_ab","created_at":"2025-11-02T08:30:00Z","branch_id":4})",
         EdgeIdentity{"edge_ab", utc, 4}},
        {"branch not an integer", R"({"edge_id":"edge_ab","created_at":"2025-11-02T08:30:00Z","branch_id":"4"})",
         EdgeIdentity{"edge_ab", utc, std::nullopt}},
        {"empty id", R"({"edge_id":"","created_at":"2025-11-02T08:30:00Z"})", std::nullopt},
        {"id not text", R"({"edge_id":7,"created_at":"2025-11-02T08:30:00Z"})", std::nullopt},
        {"no time", R"({"edge_id":"edge_ab"})", std::nullopt},
        {"time that doesn't parse", R"({"edge_id":"edge_ab","created_at":"yesterday"})", std::nullopt},
        {"not an object", R"(["edge_ab"])", std::nullopt},
        {"not JSON", "{edge", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        writeEdgeFile(QStringLiteral("identity.json"), c.file);
        const int notesBefore = logCount(QStringLiteral("edge: identity file unreadable — minting a new identity"));
        const EdgeIdentity loaded = EdgeIdentity::loadOrCreate();
        const int notes = logCount(QStringLiteral("edge: identity file unreadable — minting a new identity")) - notesBefore;
        if (c.kept) {
            EXPECT_EQ(loaded, *c.kept) << c.name;
            EXPECT_EQ(notes, 0) << c.name;
            // Holds even for the row with an offset: the loaded time is in UTC, but the file keeps
            // its +03:00 text.
            EXPECT_EQ(edgeFile(QStringLiteral("identity.json")), c.file) << c.name << ": never rewritten";
        } else {
            // The old id isn't rescued, even where it was readable and only the time was bad.
            EXPECT_NE(loaded.edgeId, QStringLiteral("edge_ab")) << c.name;
            // The prefix edge_ has 5 characters and is followed by 32 hex digits.
            EXPECT_EQ(loaded.edgeId.size(), 37) << c.name;
            EXPECT_EQ(notes, 1) << c.name;
            // If the new identity weren't saved, this second load would mint another, and the edge
            // would change its id at each start.
            EXPECT_EQ(EdgeIdentity::loadOrCreate(), loaded) << c.name << ": the new one was written";
        }
    }
}

TEST_F(EdgeFilesTest, PreferencesReadEnglishUnlessTheFileSaysArabic)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        const char* language;
        bool noted;
    };
    // Only the exact text ar selects Arabic, so AR and fr both give English without a note. The
    // note is kept for text that isn't JSON: the bare word ar is noted, while the array ["ar"]
    // parses and is silently ignored.
    const Case cases[] = {
        {"no file", std::nullopt, "en", false},
        {"arabic", R"({"language":"ar"})", "ar", false},
        {"english", R"({"language":"en"})", "en", false},
        {"another language", R"({"language":"fr"})", "en", false},
        {"upper case", R"({"language":"AR"})", "en", false},
        {"not text", R"({"language":1})", "en", false},
        {"no key", R"({})", "en", false},
        {"an array", R"(["ar"])", "en", false},
        {"not JSON", "ar", "en", true},
    };
    for (const auto& c : cases) {
        // Each case starts without a file, so the row that writes none really tests its absence.
        QFile::remove(edgePath(QStringLiteral("preferences.json")));
        if (c.file)
            writeEdgeFile(QStringLiteral("preferences.json"), *c.file);
        const int before = logCount(QStringLiteral("edge: preferences unreadable — using defaults"));
        EXPECT_EQ(EdgePreferences::load().language, QString::fromLatin1(c.language)) << c.name;
        EXPECT_EQ(logCount(QStringLiteral("edge: preferences unreadable — using defaults")) - before, c.noted ? 1 : 0)
            << c.name;
    }

    // Goes through the file and back: the saved bytes are checked first, then what load() makes of
    // them.
    EdgePreferences{QStringLiteral("ar")}.save();
    EXPECT_EQ(edgeFile(QStringLiteral("preferences.json")), QByteArray(R"({"language":"ar"})"));
    EXPECT_EQ(EdgePreferences::load().language, QStringLiteral("ar"));

    // A folder in the file's place: the save fails, and only says so.
    QFile::remove(edgePath(QStringLiteral("preferences.json")));
    QDir().mkpath(edgePath(QStringLiteral("preferences.json")));
    // Returning normally is part of the check, as an exception here would fail the test. A device
    // that can't be saved throws instead.
    EdgePreferences{QStringLiteral("en")}.save();
    EXPECT_EQ(logCount(QStringLiteral("edge: could not save preferences")), 1);
}

TEST_F(EdgeFilesTest, BranchConfigurationReadingRules)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<Json> publicRecord;  // nothing: no configuration
    };
    // Three fields decide whether there is a configuration: a non-empty text tenant, a positive
    // integer branch and a non-empty text cloud token. A faulty optional field is only dropped: a
    // register of 0 or "2" disappears, and an edge token that is empty or a number turns
    // can_push_orders false. 3.0 is refused because it parses as a floating-point number.
    // 18446744073709551615 is 2^64 - 1, which would become -1 if simply converted to a signed
    // 64-bit integer.
    const Case cases[] = {
        {"complete",
         R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct","edge_token":"et","register_id":2,"base_url_template":"https://{tenant}.example/api/v1"})",
         Json::parse(R"({"tenant_slug":"acme","branch_id":3,"register_id":2,"can_push_orders":true})")},
        {"least", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct"})",
         Json::parse(R"({"tenant_slug":"acme","branch_id":3,"can_push_orders":false})")},
        {"empty edge token", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct","edge_token":""})",
         Json::parse(R"({"tenant_slug":"acme","branch_id":3,"can_push_orders":false})")},
        {"edge token not text", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct","edge_token":5})",
         Json::parse(R"({"tenant_slug":"acme","branch_id":3,"can_push_orders":false})")},
        {"register 0", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct","register_id":0})",
         Json::parse(R"({"tenant_slug":"acme","branch_id":3,"can_push_orders":false})")},
        {"register as text", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct","register_id":"2"})",
         Json::parse(R"({"tenant_slug":"acme","branch_id":3,"can_push_orders":false})")},
        {"branch 0", R"({"tenant_slug":"acme","branch_id":0,"cloud_token":"ct"})", std::nullopt},
        {"branch negative", R"({"tenant_slug":"acme","branch_id":-3,"cloud_token":"ct"})", std::nullopt},
        {"branch as text", R"({"tenant_slug":"acme","branch_id":"3","cloud_token":"ct"})", std::nullopt},
        {"branch with a fraction", R"({"tenant_slug":"acme","branch_id":3.5,"cloud_token":"ct"})", std::nullopt},
        {"branch written 3.0", R"({"tenant_slug":"acme","branch_id":3.0,"cloud_token":"ct"})", std::nullopt},
        {"branch too large", R"({"tenant_slug":"acme","branch_id":18446744073709551615,"cloud_token":"ct"})",
         std::nullopt},
        {"no branch", R"({"tenant_slug":"acme","cloud_token":"ct"})", std::nullopt},
        {"empty tenant", R"({"tenant_slug":"","branch_id":3,"cloud_token":"ct"})", std::nullopt},
        {"no tenant", R"({"branch_id":3,"cloud_token":"ct"})", std::nullopt},
        {"empty cloud token", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":""})", std::nullopt},
        {"cloud token not text", R"({"tenant_slug":"acme","branch_id":3,"cloud_token":1})", std::nullopt},
        {"an array", R"([{"tenant_slug":"acme","branch_id":3,"cloud_token":"ct"}])", std::nullopt},
        {"not JSON", "tenant_slug=acme", std::nullopt},
    };
    // Has to come before the loop, which leaves a branch.json behind.
    EXPECT_EQ(EdgeBranchConfig::load(), std::nullopt) << "no file";
    for (const auto& c : cases) {
        writeEdgeFile(QStringLiteral("branch.json"), c.file);
        const auto config = EdgeBranchConfig::load();
        // An ASSERT, since the block below dereferences the expected record whenever a
        // configuration was loaded.
        ASSERT_EQ(config.has_value(), c.publicRecord.has_value()) << c.name;
        if (config) {
            // Comparing the dumped text also checks the order of the keys, because Json keeps them
            // as they were inserted.
            EXPECT_EQ(config->toPublicJson().dump(), c.publicRecord->dump()) << c.name;
            EXPECT_TRUE(config->isUsable()) << c.name;
            // Searches the whole text for the cloud token's value, ct. This works only as long as
            // no public key or value happens to contain those two letters.
            EXPECT_EQ(config->toPublicJson().dump().find("ct"), std::string::npos) << c.name << ": no token";
        }
    }
    // One note for the whole table: only the row that isn't JSON causes it. Fields that are
    // missing or of the wrong type make the edge unconfigured without a note, and so does a
    // missing file.
    EXPECT_EQ(logCount(QStringLiteral("edge: branch config unreadable — treating as unconfigured")), 1);

    // The keys stand in reverse order and one is unknown, so the output below shows that toJson()
    // imposes its own order and doesn't carry extra along.
    writeEdgeFile(QStringLiteral("branch.json"),
                  R"({"base_url_template":"https://{tenant}.example/api/v1","register_id":2,"edge_token":"et","cloud_token":"ct","branch_id":3,"tenant_slug":"acme","extra":1})");
    EXPECT_EQ(EdgeBranchConfig::load()->toJson().dump(),
              R"({"tenant_slug":"acme","branch_id":3,"cloud_token":"ct","edge_token":"et","register_id":2,"base_url_template":"https://{tenant}.example/api/v1"})")
        << "the file form, in its own order";
}

TEST_F(EdgeFilesTest, TheCloudBaseUrlCarriesTokensOnlyOverHttpsOrToThisMachine)
{
    struct Case {
        const char* name;
        std::optional<QString> urlTemplate;
        QString tenant;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {"the build's", std::nullopt, "acme", tenantUrlFor(QStringLiteral("acme"))},
        {"an empty one falls back", QString(), "acme", tenantUrlFor(QStringLiteral("acme"))},
        {"its own", "https://{tenant}.cloud.example/api/v1", "acme", "https://acme.cloud.example/api/v1"},
        {"every {tenant}", "https://{tenant}.example/{tenant}/v1", "acme", "https://acme.example/acme/v1"},
        {"loopback http", "http://127.0.0.1:8123/api/v1", "acme", "http://127.0.0.1:8123/api/v1"},
        {"plain http", "http://{tenant}.cloud.example/api/v1", "acme", std::nullopt},
        {"http on the network", "http://192.168.1.10/api/v1", "acme", std::nullopt},
        {"not a URL", "{tenant}", "acme", std::nullopt},
        {"another scheme", "ftp://{tenant}.example/", "acme", std::nullopt},
        {"a code that moves the host", "https://{tenant}.example/api", "evil.example/x?", std::nullopt},
    };
    for (const auto& c : cases) {
        EdgeBranchConfig config{c.tenant, 3, QStringLiteral("ct"), std::nullopt, std::nullopt, c.urlTemplate};
        EXPECT_EQ(config.cloudBaseUrl(), c.url) << c.name;
        // The address and the reason for refusing it must agree: the reason is empty exactly when
        // there is an address.
        EXPECT_EQ(config.cloudBaseUrlRefusal().isEmpty(), c.url.has_value()) << c.name;
    }
}
