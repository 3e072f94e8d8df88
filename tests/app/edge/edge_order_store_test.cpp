/*
 * These tests drive the order store against real files in the fixture's folder and then compare
 * three views of the result: what the store holds in memory, what lies on disk, and what was
 * logged. Orders reach the disk either through the helpers that bypass the store, before it is
 * loaded, or through the store's own calls. The store is loaded for branch 5 with a sync callback
 * that counts its calls, so a test can tell whether an operation wrote anything.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "edge/edge_json_file.h"
#include "edge/edge_order_store.h"
#include "edge/edge_paths.h"
#include "edge_fixture.h"
#include "files/file_error.h"

namespace tillora {
namespace {

// Shared by the whole file and not reset between tests, so a test sets it to 0 just before the
// call it measures.
int folderSyncs = 0;
bool countSync(const QString&)
{
    ++folderSyncs;
    return true;
}

class EdgeOrderStoreTest : public test::EdgeFolderTest {
protected:
    static QString uuid(int n) { return test::orderUuid(n); }

    // The number n sets both the uuid and the product id, so equal numbers mean the same order and
    // different ones can be told apart. The state is assigned afterwards because the request does
    // not carry one.
    EdgeOrder order(int n, EdgeOrderSyncState state = EdgeOrderSyncState::local, qint64 branch = 5) const
    {
        Json request{{"type", "dine_in"}, {"items", Json::array({{{"product_id", n}, {"qty", 1}}})}};
        EdgeOrder made = EdgeOrder::fromRequest(request, branch, clock.now().toUTC(), uuid(n));
        made.state = state;
        return made;
    }
    void writeOrderFile(const QString& name, const QByteArray& bytes) const
    {
        // The folder may not exist before the store's first save; mkpath also succeeds when it is
        // already there.
        QDir().mkpath(edgePath(QStringLiteral("orders")));
        writeEdgeFile(QStringLiteral("orders/") + name, bytes);
    }
    void writeOrder(const EdgeOrder& made) const
    {
        // Takes the file name from the order's own uuid, so name and content agree. Tests that
        // need a mismatch or broken bytes call writeOrderFile directly.
        writeOrderFile(made.uuid + QStringLiteral(".json"), edgeJsonText(made.toJson()));
    }
    // Branch 5 matches the default in order(); an order made with another branch is foreign to
    // this store.
    std::unique_ptr<EdgeOrderStore> load() const { return EdgeOrderStore::load(5, &countSync); }
};

TEST_F(EdgeOrderStoreTest, LoadingTakesOnlyThisBranchsReadableOrderFilesAndTakesUpInterruptedPushes)
{
    QDir().mkpath(edgePath(QStringLiteral("orders/") + uuid(9) + QStringLiteral(".json")));  // a folder
    writeOrder(order(1, EdgeOrderSyncState::queued));
    // The content is a readable order 2 under a "._" name, so uuid(2) would turn up in the loaded
    // list if the prefix were not skipped.
    writeOrderFile(QStringLiteral("._") + uuid(1) + QStringLiteral(".json"), edgeJsonText(order(2).toJson()));
    writeOrderFile(uuid(3) + QStringLiteral(".json.tmp"), edgeJsonText(order(3).toJson()));
    writeOrderFile(uuid(4) + QStringLiteral(".json"), "{not json");
    writeOrder(order(5, EdgeOrderSyncState::local, 7));  // another branch
    EdgeOrder interrupted = order(6, EdgeOrderSyncState::pushing);
    // Attempts, status and queue time are filled in so that the comparison below shows they
    // survive the return to the queue.
    interrupted.attempts = 3;
    interrupted.lastErrorStatus = 502;
    interrupted.queuedAt = clock.now().toUTC();
    writeOrder(interrupted);
    const auto before = edgeFiles();

    const auto store = load();
    std::vector<QString> loaded;
    for (const EdgeOrder& o : store->orders())
        loaded.push_back(o.uuid);
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<QString>{uuid(1), uuid(6)}));
    EXPECT_EQ(store->foreignHeldBack(), 1);

    // Only the state and the error text change on loading; the 3 attempts, the 502 and the queue
    // time stay.
    EdgeOrder expected = interrupted;
    expected.state = EdgeOrderSyncState::queued;
    expected.lastError = QStringLiteral("interrupted before the outcome was known");
    EXPECT_EQ(store->find(uuid(6)), expected);
    // Rewritten; every other file left as it was.
    auto after = edgeFiles();
    EXPECT_EQ(EdgeOrder::tryParse(*parseJson(after[QStringLiteral("orders/") + uuid(6) + QStringLiteral(".json")])),
              expected);
    // The rewritten file is taken out of both snapshots, so the rest must match exactly, including
    // the foreign, broken and temporary files.
    after.erase(QStringLiteral("orders/") + uuid(6) + QStringLiteral(".json"));
    auto unchanged = before;
    unchanged.erase(QStringLiteral("orders/") + uuid(6) + QStringLiteral(".json"));
    EXPECT_EQ(after, unchanged);

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("edge: unreadable order file ") + EdgePaths::ordersDir() + u'/' + uuid(4) +
                              QStringLiteral(".json — skipped")));
    EXPECT_TRUE(text.contains(QStringLiteral("edge: 1 order(s) belong to another branch — held back, not served")));
    EXPECT_TRUE(text.contains(QStringLiteral("edge: 1 order(s) were mid-push at shutdown — returned to the queue")));
    EXPECT_TRUE(text.contains(QStringLiteral("edge: loaded 2 order(s) for branch 5")));
}

TEST_F(EdgeOrderStoreTest, SavesAreDurableAndNeverWriteOverAFileTheStoreDidNotLoad)
{
    // Two files the loaded store does not hold, one foreign and one unreadable, whose names the
    // saves of orders 4 and 5 would collide with.
    writeOrder(order(5, EdgeOrderSyncState::local, 7));  // another branch's
    writeOrderFile(uuid(4) + QStringLiteral(".json"), "{not json");
    const auto store = load();
    const auto before = edgeFiles();

    folderSyncs = 0;
    const EdgeOrder saved = store->save(order(1));
    EXPECT_EQ(folderSyncs, 1);
    EXPECT_EQ(EdgeOrder::tryParse(*parseJson(*edgeFile(QStringLiteral("orders/") + uuid(1) + QStringLiteral(".json")))),
              saved);

    for (const int n : {4, 5}) {
        EXPECT_THROW(store->save(order(n)), EdgeOrderFileRefused) << n;
        // A refused save must leave no trace in memory either, or the store would serve an order
        // that is not on disk.
        EXPECT_FALSE(store->find(uuid(n)));
    }
    EdgeOrder notUuid = order(2);
    // Joined to the orders folder, this name would lead to devices.json one level up, so a uuid
    // that is not well formed must be refused before a path is used.
    notUuid.uuid = QStringLiteral("../devices");
    EXPECT_THROW(store->save(notUuid), EdgeOrderFileRefused);
    auto files = edgeFiles();
    files.erase(QStringLiteral("orders/") + uuid(1) + QStringLiteral(".json"));
    EXPECT_EQ(files, before);

    // A write that fails leaves memory as it was: the disk comes first.
    const QString path = EdgePaths::orderFile(uuid(1));
    // A folder in place of the file makes the write fail. The store already knows uuid(1), so the
    // error is FileError and not a refusal.
    QFile::remove(path);
    QDir().mkpath(path);
    EdgeOrder edited = saved;
    edited.revision = 2;
    EXPECT_THROW(store->save(edited), FileError);
    EXPECT_EQ(store->find(uuid(1))->revision, 1);
}

TEST_F(EdgeOrderStoreTest, QueueClaimsDrainOrderAndCounts)
{
    const auto store = load();
    // An empty store still reports each of the six states, with a count of 0.
    for (const auto& [state, count] : store->countsByState())
        EXPECT_EQ(count, 0) << edgeOrderSyncStateName(state);
    EXPECT_EQ(store->countsByState().size(), 6u);

    const QDateTime t0 = clock.now().toUTC();
    EdgeOrder late = order(3, EdgeOrderSyncState::queued);
    late.queuedAt = t0.addSecs(20);
    EdgeOrder tieB = order(2, EdgeOrderSyncState::queued);
    tieB.queuedAt = t0.addSecs(10);
    EdgeOrder tieA = order(1, EdgeOrderSyncState::queued);
    tieA.queuedAt = t0.addSecs(10);
    // Without a queue time the order takes its turn by placedAt: the times are 10, 10, 15 and 20
    // seconds, which gives orders 1, 2, 4, 3. Order 2 is saved before order 1, so the tie is not
    // settled by the order of saving.
    EdgeOrder noQueuedAt = order(4, EdgeOrderSyncState::queued);
    noQueuedAt.placedAt = t0.addSecs(15);
    for (const EdgeOrder& o : {late, tieB, tieA, noQueuedAt})
        store->save(o);
    std::vector<QString> turns;
    for (const EdgeOrder& o : store->drainable())
        turns.push_back(o.uuid);
    EXPECT_EQ(turns, (std::vector<QString>{uuid(1), uuid(2), uuid(4), uuid(3)}));

    // Enqueueing: a local order gets now, keeps an earlier queued_at; others
    // are returned as they are, nothing written.
    EdgeOrder local = order(6);
    // An old error is planted to show that enqueueing clears it.
    local.lastError = QStringLiteral("old");
    store->save(local);
    const EdgeOrder queued = store->enqueue(local, t0.addSecs(30));
    EXPECT_EQ(queued.state, EdgeOrderSyncState::queued);
    EXPECT_EQ(queued.queuedAt, t0.addSecs(30));
    EXPECT_FALSE(queued.lastError);
    const EdgeOrder confirmed = store->save(order(7, EdgeOrderSyncState::confirmed));
    // Reset here so that the count of 0 below proves the confirmed order was handed back without a
    // write.
    folderSyncs = 0;
    EXPECT_EQ(store->enqueue(confirmed, t0), confirmed);
    EXPECT_EQ(folderSyncs, 0);

    // The table claim: no rounds, no rejected orders; a confirmed one holds.
    EdgeOrder round = order(8);
    round.parentUuid = uuid(99);
    round.tableId = 4;
    EdgeOrder rejected = order(9, EdgeOrderSyncState::rejected);
    rejected.tableId = 4;
    store->save(round);
    store->save(rejected);
    EXPECT_FALSE(store->activeOrderForTable(4));
    // Same uuid as the confirmed order 7, so this save replaces that order and does not add
    // another.
    EdgeOrder holder = confirmed;
    holder.tableId = 4;
    store->save(holder);
    EXPECT_EQ(store->activeOrderForTable(4)->uuid, uuid(7));

    store->retire(holder);
    EXPECT_FALSE(store->find(uuid(7)));
    EXPECT_FALSE(QFile::exists(EdgePaths::orderFile(uuid(7))));
    EXPECT_FALSE(store->activeOrderForTable(4));

    // Queued are 1, 2, 3, 4 and 6, local is the round 8, and rejected is 9; the retired order 7 no
    // longer counts. The indexes also pin the position of these states in the list.
    const auto counts = store->countsByState();
    EXPECT_EQ(counts[1], std::make_pair(EdgeOrderSyncState::queued, qint64(5)));
    EXPECT_EQ(counts[4], std::make_pair(EdgeOrderSyncState::rejected, qint64(1)));
    EXPECT_EQ(counts[0], std::make_pair(EdgeOrderSyncState::local, qint64(1)));
}

}  // namespace
}  // namespace tillora
