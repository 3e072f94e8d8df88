/*
 * Runs the staff session store over a folder on disk, moving the fixture's clock by hand and
 * reading back both the files and the log. A sign-in through open() hands out a token. That token
 * and its device then go to resolve(), which yields the session that cloudToken() needs to unseal
 * the cloud's token. The tests tell apart what is only in memory from what was written, mostly by
 * comparing file bytes before and after a call or by loading a second store from the same folder.
 */
#include <chrono>

#include "edge/edge_devices.h"
#include "edge/edge_staff.h"
#include "edge_fixture.h"
#include "files/file_error.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// Long and distinctive, so finding it in a file or the log can only mean that the token itself was
// written there.
const QString kCloudToken = QStringLiteral("cloud-bearer-7f3a9c-only-in-memory");

// The id is the part that varies: tests with several sessions tell them apart by it, in the
// resolved user and in the log lines.
EdgeStaffUser waiter(qint64 id = 41)
{
    return EdgeStaffUser{id, QStringLiteral("Samira"), 5, QStringLiteral("Waiter"), {QStringLiteral("orders.create")}};
}

class EdgeStaffTest : public test::EdgeFolderTest {
protected:
    // A missing file reads as empty bytes, and sessionsJson() turns that into a null value. Null
    // differs from an empty array, so a test can tell "written with no sessions" from "not there".
    QByteArray sessionsFile() const { return edgeFile(QStringLiteral("staff_sessions.json")).value_or(QByteArray()); }
    Json sessionsJson() const { return parseJson(sessionsFile()).value_or(Json()); }
    // Everything the edge keeps or wrote, the log included, must not hold the
    // cloud token in the clear.
    void expectTokenNowhereInTheClear() const
    {
        for (const auto& [name, contents] : edgeFiles())
            EXPECT_FALSE(contents.contains(kCloudToken.toUtf8())) << name.toStdString();
        EXPECT_FALSE(log().contains(kCloudToken));
    }
};

TEST_F(EdgeStaffTest, ASessionResolvesOnItsOwnDeviceOnlyAndIsRefreshedInMemory)
{
    EdgeStaffStore store;
    const auto opened = store.open(kCloudToken, QStringLiteral("dev_a"), waiter());
    EXPECT_EQ(opened.token.size(), 44);
    // The session carries the hash of the token, made with the same function the device store
    // uses; the token itself is returned beside it.
    EXPECT_EQ(opened.session.sessionHash, EdgeDeviceStore::hashToken(opened.token));
    EXPECT_EQ(logCount(QStringLiteral("edge: staff 41 signed in on dev_a")), 1);
    // Kept to show further down that a successful resolve() does not rewrite the file.
    const QByteArray written = sessionsFile();

    EXPECT_FALSE(store.resolve({}, QStringLiteral("dev_a")));
    EXPECT_FALSE(store.resolve(QStringLiteral("not-a-token"), QStringLiteral("dev_a")));
    // Without this step a refused lookup that wrongly refreshed the session would store the same
    // time again, and the check on lastSeenAt would not notice.
    clock.advance(1h);
    EXPECT_FALSE(store.resolve(opened.token, QStringLiteral("dev_b"))) << "another device's token";
    EXPECT_EQ(store.sessions().value(0).lastSeenAt, opened.session.createdAt) << "the owner's session is untouched";

    const auto resolved = store.resolve(opened.token, QStringLiteral("dev_a"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->user, waiter());
    EXPECT_EQ(resolved->lastSeenAt, opened.session.createdAt.addSecs(3600));
    // The refresh reaches the store's own entry as well as the returned session; both now read one
    // hour after the sign-in.
    EXPECT_EQ(store.sessions().value(0).lastSeenAt, resolved->lastSeenAt);
    EXPECT_EQ(sessionsFile(), written) << "a refreshed use waits for the next write";
    EXPECT_EQ(store.cloudToken(*resolved), kCloudToken);
    expectTokenNowhereInTheClear();
}

TEST_F(EdgeStaffTest, ExpiryIsStrictlyAfterTwentyFourHoursWithoutUse)
{
    EdgeStaffStore store;
    const auto opened = store.open(kCloudToken, QStringLiteral("dev_a"), waiter());
    // This resolve() also restarts the idle time. The next step of 24 h + 1 ms therefore counts
    // from here, and the session ends 48 h + 1 ms after the sign-in, not after 24 h.
    clock.advance(24h);
    ASSERT_TRUE(store.resolve(opened.token, QStringLiteral("dev_a"))) << "exactly 24 hours is still live";
    clock.advance(24h + 1ms);
    EXPECT_FALSE(store.resolve(opened.token, QStringLiteral("dev_a")));
    // The refused lookup removes the expired session and writes the file at once, whereas a
    // refresh stays in memory.
    EXPECT_TRUE(store.sessions().isEmpty());
    EXPECT_EQ(sessionsJson(), Json::array()) << "the removal is written";
}

TEST_F(EdgeStaffTest, OneSessionPerDeviceAndIndependentSessionsAcrossDevices)
{
    EdgeStaffStore store;
    const auto first = store.open(kCloudToken, QStringLiteral("dev_a"), waiter());
    // The same device with another user: three sign-ins leave two sessions, because the device
    // decides what is replaced, not the user or the cloud token.
    const auto second = store.open(QStringLiteral("other-token"), QStringLiteral("dev_a"), waiter(42));
    const auto elsewhere = store.open(kCloudToken, QStringLiteral("dev_b"), waiter());
    ASSERT_EQ(store.sessions().size(), 2);
    EXPECT_FALSE(store.resolve(first.token, QStringLiteral("dev_a"))) << "the first sign-in was replaced";
    EXPECT_EQ(store.resolve(second.token, QStringLiteral("dev_a"))->user.id, 42);

    // A refused close() must leave the session in place, or the close() from the owner device on
    // the next line would fail too.
    EXPECT_FALSE(store.close(elsewhere.token, QStringLiteral("dev_a"))) << "signing out needs the owner device";
    ASSERT_TRUE(store.close(elsewhere.token, QStringLiteral("dev_b")));
    EXPECT_EQ(logCount(QStringLiteral("edge: staff 41 signed out on dev_b")), 1);
    EXPECT_FALSE(store.resolve(elsewhere.token, QStringLiteral("dev_b")));
    EXPECT_TRUE(store.resolve(second.token, QStringLiteral("dev_a"))) << "the other device's session stays";
    EXPECT_EQ(sessionsJson().size(), 1u);

    // Takes the session, not the token. A second call with the same session finds nothing and adds
    // no log line.
    store.invalidate(second.session);
    EXPECT_TRUE(store.sessions().isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("edge: staff session for 42 invalidated by the cloud")), 1);
    store.invalidate(second.session);
    EXPECT_EQ(logCount(QStringLiteral("invalidated by the cloud")), 1) << "nothing left to invalidate";
}

TEST_F(EdgeStaffTest, SessionsSurviveARestartWithTheirCloudTokenAndThePruneCountsFromTheFile)
{
    QString liveToken;
    QString usedToken;
    {
        // The inner scope ends this store, so the one loaded later knows only what the file holds.
        EdgeStaffStore store;
        usedToken = store.open(kCloudToken, QStringLiteral("dev_a"), waiter()).token;
        clock.advance(2h);
        liveToken = store.open(kCloudToken, QStringLiteral("dev_b"), waiter(7)).token;
        // dev_a is now exactly 24 h old and still resolves. That refresh is lost with the store,
        // because the last write came with dev_b's sign-in at 2 h.
        clock.advance(22h);
        // Used an hour before the restart, but that use was never written.
        ASSERT_TRUE(store.resolve(usedToken, QStringLiteral("dev_a")));
    }
    clock.advance(1h + 1ms);
    EdgeStaffStore store = EdgeStaffStore::load();
    // Loading does not drop sessions for their age: dev_a comes back although its written last use
    // is 25 h + 1 ms old. The prune removes it and keeps dev_b, which was last written 23 h + 1 ms
    // ago.
    ASSERT_EQ(store.sessions().size(), 2);
    const QByteArray before = sessionsFile();
    EXPECT_EQ(store.pruneExpired(), 1);
    EXPECT_NE(sessionsFile(), before);
    EXPECT_FALSE(store.resolve(usedToken, QStringLiteral("dev_a")));
    const auto live = store.resolve(liveToken, QStringLiteral("dev_b"));
    ASSERT_TRUE(live);
    EXPECT_EQ(store.cloudToken(*live), kCloudToken) << "readable again after the restart";

    // The resolve() above refreshed dev_b in memory only, so a needless write by the second prune
    // would change last_seen_at and show up as different bytes.
    const QByteArray written = sessionsFile();
    EXPECT_EQ(store.pruneExpired(), 0);
    EXPECT_EQ(sessionsFile(), written) << "nothing expired, nothing written";
    expectTokenNowhereInTheClear();
}

TEST_F(EdgeStaffTest, TheFileFormKeepsTheTokenSealedAndTheKeyOwnerOnly)
{
    EdgeStaffStore store;
    const auto opened = store.open(kCloudToken, QStringLiteral("dev_a"), waiter());
    const Json entry = sessionsJson().at(0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : entry.items())
        keys.push_back(key);
    // The expected order is not alphabetical, so this pins the order of the written members as
    // well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"session_hash", "device_id", "user", "cloud_token", "created_at",
                                              "last_seen_at"}));
    EXPECT_TRUE(entry["cloud_token"].is_string());
    EXPECT_EQ(entry["user"], Json::parse(R"({"id":41,"name":"Samira","branch_id":5,"role_name":"Waiter",
                                             "permissions":["orders.create"]})"));
    // The public form leaves out the session hash, the device id and the cloud token.
    EXPECT_EQ(opened.session.toPublicJson(),
              (Json{{"user", entry["user"]}, {"created_at", "2026-03-05T14:00:00.000Z"}}));

    const QFileInfo key(edgePath(QStringLiteral("staff_token.key")));
    ASSERT_TRUE(key.exists());
    // Masks out the bits that would let the group or others read the key, or others write it; none
    // may be set.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // The same seal moved onto another session does not open there.
    Json file = sessionsJson();
    const auto other = store.open(QStringLiteral("second"), QStringLiteral("dev_b"), waiter(8));
    // Read again because the first reading holds only dev_a. Now entry 0 is dev_a and entry 1 is
    // dev_b, both sealed with the same key, so only the move can make the seal fail.
    file = sessionsJson();
    file[1]["cloud_token"] = file[0]["cloud_token"];
    writeEdgeFile(QStringLiteral("staff_sessions.json"), QByteArray::fromStdString(file.dump()));
    EdgeStaffStore reloaded = EdgeStaffStore::load();
    // resolve() succeeds because hash and device still match; the seal is first tried in
    // cloudToken(), which returns nothing and ends that session.
    const auto moved = reloaded.resolve(other.token, QStringLiteral("dev_b"));
    ASSERT_TRUE(moved);
    EXPECT_FALSE(reloaded.cloudToken(*moved));
    EXPECT_EQ(logCount(QStringLiteral("edge: staff session for 8 ended: its cloud token is unreadable")), 1);
    EXPECT_FALSE(reloaded.resolve(other.token, QStringLiteral("dev_b"))) << "that session ended";
    EXPECT_EQ(reloaded.cloudToken(reloaded.sessions().value(0)), kCloudToken) << "the other is still readable";
}

TEST_F(EdgeStaffTest, ADamagedKeyFileLeavesTheStoredSessionsUntouched)
{
    QString token;
    {
        EdgeStaffStore store;
        token = store.open(kCloudToken, QStringLiteral("dev_a"), waiter()).token;
    }
    // The working key is kept so that it can be put back at the end.
    const QByteArray key = edgeFile(QStringLiteral("staff_token.key")).value_or(QByteArray());
    writeEdgeFile(QStringLiteral("staff_token.key"), "damaged");
    const auto before = edgeFiles();

    EdgeStaffStore store = EdgeStaffStore::load();
    const auto session = store.resolve(token, QStringLiteral("dev_a"));
    ASSERT_TRUE(session);
    // An unreadable key throws instead of ending the session, unlike a seal that does not open,
    // because the key may become readable again.
    EXPECT_THROW(store.cloudToken(*session), EdgeStaffKeyUnreadable);
    EXPECT_THROW(store.open(QStringLiteral("new"), QStringLiteral("dev_b"), waiter(9)), EdgeStaffKeyUnreadable)
        << "a sign-in on another device would need the key the stored sessions use";
    // The refused sign-in must not leave a half-made session for dev_b behind.
    EXPECT_EQ(store.sessions().size(), 1);
    EXPECT_EQ(edgeFiles(), before) << "neither the key nor the sessions were touched";

    // Once the key reads again (put back from a backup, say), so do the tokens.
    writeEdgeFile(QStringLiteral("staff_token.key"), key);
    // The same store object succeeds without being loaded again, so the earlier failure to read
    // the key is not remembered.
    EXPECT_EQ(store.cloudToken(*session), kCloudToken);
}

TEST_F(EdgeStaffTest, AnUnreadableKeyThatNoOtherSessionNeedsIsReplacedAtTheNextSignIn)
{
    QString token;
    {
        EdgeStaffStore store;
        token = store.open(kCloudToken, QStringLiteral("dev_a"), waiter()).token;
    }
    writeEdgeFile(QStringLiteral("staff_token.key"), "damaged");
    EdgeStaffStore store = EdgeStaffStore::load();
    // The device signs in again: its own old session goes anyway.
    const auto again = store.open(kCloudToken, QStringLiteral("dev_a"), waiter());
    EXPECT_EQ(logCount(QStringLiteral("a new key replaces it")), 1);
    EXPECT_NE(edgeFile(QStringLiteral("staff_token.key")), QByteArray("damaged"));
    EXPECT_EQ(store.cloudToken(again.session), kCloudToken);
    // A freshly loaded store has to take the new key from disk, which shows that the key and the
    // new seal were both written.
    EXPECT_EQ(EdgeStaffStore::load().cloudToken(again.session), kCloudToken);
    expectTokenNowhereInTheClear();
}

TEST_F(EdgeStaffTest, TheFileIsReadEntryByEntry)
{
    // Valid JSON of the wrong shape counts as no sessions and is not reported; only text that does
    // not parse gets the log line checked below.
    writeEdgeFile(QStringLiteral("staff_sessions.json"), R"({"sessions": []})");
    EXPECT_TRUE(EdgeStaffStore::load().sessions().isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("unreadable")));

    writeEdgeFile(QStringLiteral("staff_sessions.json"), "[{");
    EXPECT_TRUE(EdgeStaffStore::load().sessions().isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("edge: staff session file unreadable — treating as nobody signed in")), 1);

    // Holds values that are tolerated: branch 0 and a numeric role name read as absent, the empty
    // permission is dropped and the number 2 becomes "2".
    const Json good = Json::parse(R"({"session_hash":"ab","device_id":"dev_a","cloud_token":"sealed",
        "user":{"id":3,"name":"Ali","branch_id":0,"role_name":7,"permissions":["a","",2]},
        "created_at":"2026-03-05T12:00:00Z","last_seen_at":"2026-03-05T15:00:00+01:00"})");
    Json noDevice = good;
    noDevice.erase("device_id");
    Json file = Json::array({good, Json{{"session_hash", "cd"}}, noDevice});
    // Spoils one required member per entry. Of the nine entries in the file only two are kept: the
    // good one and the one without a device id.
    for (const char* broken : {"session_hash", "cloud_token", "user", "created_at", "last_seen_at"}) {
        Json entry = good;
        entry[broken] = broken == std::string("user") ? Json{{"id", 0}} : Json(12);
        file.push_back(entry);
    }
    file.push_back("not an object");
    writeEdgeFile(QStringLiteral("staff_sessions.json"), QByteArray::fromStdString(file.dump()));
    const auto sessions = EdgeStaffStore::load().sessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].deviceId, QStringLiteral("dev_a"));
    EXPECT_EQ(sessions[1].deviceId, QString());
    EXPECT_EQ(sessions[0].user, (EdgeStaffUser{3, QStringLiteral("Ali"), std::nullopt, std::nullopt,
                                               {QStringLiteral("a"), QStringLiteral("2")}}));
    EXPECT_EQ(sessions[0].lastSeenAt, QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC));
    // QDateTime compares instants, so the check above would also pass for a time kept at +01:00.
    // This one makes sure it was converted to UTC.
    EXPECT_EQ(sessions[0].lastSeenAt.timeSpec(), Qt::UTC);
}

TEST_F(EdgeStaffTest, TheCloudsUserCarriesItsRoleAndPermissions)
{
    // Permissions may be objects with a name or plain strings; the object without a name and the
    // empty string are skipped, and the order is kept.
    const auto user = EdgeStaffUser::fromCloud(Json::parse(R"({"id":12,"name":"Omar","branch_id":3,
        "role":{"name":"Captain","permissions":[{"name":"tables.view"},{"id":4},"orders.pay",""]}})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, (EdgeStaffUser{12, QStringLiteral("Omar"), 3, QStringLiteral("Captain"),
                                    {QStringLiteral("tables.view"), QStringLiteral("orders.pay")}}));
    EXPECT_EQ(EdgeStaffUser::fromCloud(Json{{"id", 5}, {"role", "admin"}})->permissions, QStringList());
    // An id that is zero, a string or a fraction gives no user, and neither does JSON that is not
    // an object.
    for (const char* bad : {R"({"id":0})", R"({"id":"12"})", R"({"id":1.5})", R"([])"})
        EXPECT_FALSE(EdgeStaffUser::fromCloud(Json::parse(bad))) << bad;
}

TEST_F(EdgeStaffTest, AFailedWriteFailsTheCallAndKeepsTheChangeInMemory)
{
    EdgeStaffStore store;
    const auto opened = store.open(kCloudToken, QStringLiteral("dev_a"), waiter());
    // The file has to go first, since a folder cannot be made under a name already in use. With
    // the folder there, the next write fails.
    QFile::remove(edgePath(QStringLiteral("staff_sessions.json")));
    QDir().mkpath(edgePath(QStringLiteral("staff_sessions.json")));
    EXPECT_THROW(store.close(opened.token, QStringLiteral("dev_a")), FileError);
    // The session is gone from memory although the write threw, so the token no longer signs
    // anyone in during this run.
    EXPECT_TRUE(store.sessions().isEmpty());
}

}  // namespace
