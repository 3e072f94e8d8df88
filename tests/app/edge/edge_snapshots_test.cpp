/*
 * Checks how snapshots of branch data are stored in the edge folder and how a tablet reads them
 * back. The first two tests use EdgeSnapshotStore directly and need no server; the others start
 * one with edgeSnapshotRoute() and read through a paired tablet. Store and route meet only in the
 * files, so a snapshot saved by the test is what the route serves. Ages and timestamps follow the
 * test's clock.
 */
#include <chrono>

#include "edge/edge_snapshots.h"
#include "edge_server_fixture.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class EdgeSnapshotsTest : public test::EdgeServerTest {
protected:
    // Stamped with the clock at the time of the call, so two calls with an advance between them
    // differ in fetchedAt but not in data.
    EdgeSnapshot tables(qint64 branchId = 5) const
    {
        return EdgeSnapshot{QStringLiteral("tables"), branchId, clock.now().toUTC(),
                            Json::parse(R"({"data":[{"id":3,"status":"free"}],"total":1})"), std::nullopt};
    }
    // Needs startEdge() and a token from pairTablet() first; before that there is no client to
    // send with.
    std::optional<test::TabletClient::Reply> read(const QByteArray& path) { return tablet->get(path, token); }

    QString token;
};

TEST_F(EdgeSnapshotsTest, TheStoredFormKeepsItsKeyOrderVersionAndData)
{
    EdgeSnapshot snapshot = tables();
    snapshot.version = QStringLiteral("v9");
    EdgeSnapshotStore::save(snapshot);
    // A missing file becomes empty bytes, which do not parse, so the test stops at the assertion
    // below.
    const auto file = parseJson(edgeFile(QStringLiteral("snapshot_tables.json")).value_or(QByteArray()));
    ASSERT_TRUE(file);
    std::vector<std::string> keys;
    for (const auto& [key, value] : file->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"resource", "branch_id", "fetched_at", "version", "data"}));
    EXPECT_EQ((*file)["fetched_at"], "2026-03-05T14:00:00.000Z");

    const auto loaded = EdgeSnapshotStore::load(QStringLiteral("tables"), 5);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toJson(), snapshot.toJson());
    EXPECT_EQ(loaded->version, QStringLiteral("v9"));

    // A null "data" is data too; the name inside the file is not compared.
    writeEdgeFile(QStringLiteral("snapshot_menu.json"),
                  R"({"resource":"other","branch_id":5,"fetched_at":"2026-03-05T15:00:00+01:00","data":null,"version":3})");
    const auto menu = EdgeSnapshotStore::load(QStringLiteral("menu"), 5);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->data.is_null());
    // The version in the file is the number 3, not text. It is dropped without making the whole
    // file unreadable.
    EXPECT_FALSE(menu->version);
    // 15:00 at +01:00 is 14:00 UTC, the time the clock shows, so the offset is converted and not
    // ignored.
    EXPECT_EQ(menu->fetchedAt, clock.now().toUTC());
}

TEST_F(EdgeSnapshotsTest, MissingUnreadableAndForeignFilesGiveNothing)
{
    EXPECT_FALSE(EdgeSnapshotStore::load(QStringLiteral("menu"), 5));
    EXPECT_EQ(logCount(QStringLiteral("snapshot")), 0) << "no file is no note";

    // One fault each: broken JSON, an array at the top, a branch id as text, a time that does not
    // parse, and a resource that is a number with no data beside it. Each uses its own resource
    // name, so the log can be counted per file.
    const struct {
        const char* resource;
        QByteArray contents;
    } unreadable[] = {
        {"tables", "{not json"},
        {"printers", R"([1,2])"},
        {"products", R"({"resource":"products","branch_id":"5","fetched_at":"2026-03-05T14:00:00Z","data":[]})"},
        {"categories", R"({"resource":"categories","branch_id":5,"fetched_at":"yesterday","data":[]})"},
        {"waiters", R"({"resource":7,"branch_id":5,"fetched_at":"2026-03-05T14:00:00Z"})"},
    };
    for (const auto& file : unreadable) {
        const QString name = QString::fromLatin1(file.resource);
        writeEdgeFile(QStringLiteral("snapshot_") + name + QStringLiteral(".json"), file.contents);
        EXPECT_FALSE(EdgeSnapshotStore::load(name, 5)) << file.resource;
        EXPECT_EQ(logCount(QStringLiteral("edge: ") + name + QStringLiteral(" snapshot unreadable — treating as absent")), 1)
            << file.resource;
    }

    // Replaces the broken tables file from the loop, so the refusal below is due to the branch
    // alone.
    EdgeSnapshotStore::save(tables(2));
    EXPECT_FALSE(EdgeSnapshotStore::load(QStringLiteral("tables"), 3));
    EXPECT_EQ(logCount(QStringLiteral("edge: discarding tables snapshot from another branch")), 1);
    EXPECT_TRUE(edgeFile(QStringLiteral("snapshot_tables.json"))) << "the other branch's file stays";
}

TEST_F(EdgeSnapshotsTest, ATabletReadsASnapshotWithItsAgeInWholeSeconds)
{
    // The other routes stay empty; this test needs no handler but the snapshot one.
    startEdge(branch(), EdgeRoutes{.snapshot = edgeSnapshotRoute()});
    token = pairTablet();
    EdgeSnapshotStore::save(tables());
    // Another branch's waiters are not served.
    EdgeSnapshotStore::save(EdgeSnapshot{QStringLiteral("waiters"), 2, clock.now().toUTC(), Json::array(), {}});
    // 90.9 seconds must be reported as 90: the age is cut down to whole seconds, not rounded to
    // 91.
    clock.advance(90900ms);

    const auto reply = read("/edge/v1/snapshot/tables");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->headers.value("cache-control"), "no-store");
    const Json body = reply->json();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // Unlike the stored form, the reply carries an age. This snapshot has no version, and the
    // reply has no key for one.
    EXPECT_EQ(keys, (std::vector<std::string>{"resource", "branch_id", "fetched_at", "age_seconds", "data"}));
    EXPECT_EQ(body["age_seconds"], 90);
    EXPECT_EQ(body["data"], tables().data);

    const struct {
        QByteArray path;
        int status;
        Json body;
    } cases[] = {
        {"/edge/v1/snapshot/menu", 404, Json{{"error", "no_snapshot"}, {"resource", "menu"}}},
        {"/edge/v1/snapshot/waiters", 404, Json{{"error", "no_snapshot"}, {"resource", "waiters"}}},
        {"/edge/v1/snapshot/orders", 404, Json{{"error", "unknown_resource"}}},
        {"/edge/v1/snapshot/tables/", 404, Json{{"error", "unknown_resource"}}},
        {"/edge/v1/snapshot/tables/x", 404, Json{{"error", "unknown_resource"}}},
        {"/edge/v1/snapshot/%74ables", 404, Json{{"error", "unknown_resource"}}},
        {"/edge/v1/snapshot/", 404, Json{{"error", "unknown_resource"}}},
    };
    // Taken before the reads and compared after them: a refused read must neither create a file
    // nor remove the other branch's waiters.
    const auto files = edgeFiles();
    for (const auto& c : cases) {
        const auto answer = read(c.path);
        ASSERT_TRUE(answer) << c.path.toStdString();
        EXPECT_EQ(answer->status, c.status) << c.path.toStdString();
        EXPECT_EQ(answer->json(), c.body) << c.path.toStdString();
    }
    EXPECT_EQ(edgeFiles(), files);
    EXPECT_TRUE(healthAnswers());
}

TEST_F(EdgeSnapshotsTest, WithoutABranchTheRouteAnswersNotConfigured)
{
    // Nothing has been saved either, so the 409 below shows that the missing branch is reported
    // before any snapshot is looked for.
    startEdge(std::nullopt, EdgeRoutes{.snapshot = edgeSnapshotRoute()});
    token = pairTablet();
    const auto reply = read("/edge/v1/snapshot/tables");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 409);
    EXPECT_EQ(reply->json(), (Json{{"error", "not_configured"}}));
}

}  // namespace
