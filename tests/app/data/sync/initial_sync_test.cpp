#include <gtest/gtest.h>

#include <QDir>

#include "app/data/local/power_cut_file_system.h"
#include "app/data/sync/sync_pass_fixture.h"
#include "data/sync/initial_download_store.h"
#include "data/sync/initial_sync.h"
#include "support/power_cut_vfs.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::CutMode;
using tillora::test::PowerCut;
using tillora::test::runTask;

namespace {

class InitialSyncTest : public test::SyncPassTest {
protected:
    // Runs the download and keeps every report as "fraction step".
    void download(std::optional<qint64> branchId)
    {
        // Reports are appended to the fixture's list, so a second run in a test would add to the
        // first. A failure of the run comes out of runTask as an exception.
        auto run = container->read(initialSyncProvider)->run(branchId, [this](const DownloadProgress& progress) {
            reports << QStringLiteral("%1 %2").arg(progress.fraction, 0, 'f', 2).arg(progress.step);
        });
        runTask(std::move(run));
    }
    QStringList requestLines() const
    {
        // The question mark is added even when the query is empty, as in "menu-items/1?".
        QStringList lines;
        for (const auto& request : cloud.requests())
            lines << request.path + QLatin1Char('?') + request.query;
        return lines;
    }
    std::optional<Json> cached(const char* name) const
    {
        auto bytes = folder.contents(QLatin1String(name));
        return bytes ? parseJson(*bytes) : std::nullopt;
    }
    bool markerDone(std::optional<qint64> branchId)
    {
        // Auto-disposed: held while it is read.
        auto subscription = container->listen(initialDownloadDoneProvider(branchId), [](auto&, auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return container->read(initialDownloadDoneProvider(branchId)).isData(); }));
        const auto value = container->read(initialDownloadDoneProvider(branchId));
        return value.dataOrNull() && *value.dataOrNull();
    }

    QStringList reports;
};

TEST_F(InitialSyncTest, DownloadsEachStepInOrderWithItsFilesAndProgress)
{
    seedProducts(3);
    EXPECT_FALSE(markerDone(2));

    download(2);
    // The photos fill the span from 0.55 to 0.95, here in four steps of 0.10, and the start of the
    // span is reported twice.
    EXPECT_EQ(reports, (QStringList{"0.03 step_configuration", "0.15 step_menu", "0.30 step_products",
                                    "0.55 step_photos", "0.55 step_photos", "0.65 step_photos", "0.75 step_photos",
                                    "0.85 step_photos", "0.95 step_photos", "0.97 step_tables",
                                    "1.00 download_complete"}));

    const QStringList lines = requestLines();
    ASSERT_EQ(lines.size(), 8) << lines.join(u'\n').toStdString();
    // Splitting at the slashes gives an empty part 0, then api, v1, pos and viewer, so part 5 is
    // the token. The test cannot know it beforehand, so it takes it from the first request and
    // expects the second to repeat it.
    const QString token = lines[0].section(u'/', 5, 5);
    EXPECT_EQ(lines[0], QStringLiteral("/api/v1/pos/viewer/%1/configuration?branch_id=2").arg(token));
    EXPECT_EQ(lines[1], QStringLiteral("/api/v1/pos/viewer/%1/menu-items/1?").arg(token)) << "one token per run";
    EXPECT_EQ(lines[2], QStringLiteral("/api/v1/sync/products?page=1&per_page=100")) << "all products: no cursor yet";
    EXPECT_EQ(lines[7], QStringLiteral("/api/v1/tables/viewer?branch_id=2"));
    EXPECT_EQ(token.size(), 36);

    const auto config = cached(PosCacheStore::configFile);
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["_cached_tenant"], "demo");
    EXPECT_EQ((*config)["branch_id"], 2);
    EXPECT_FALSE(config->contains("register_id"));
    EXPECT_EQ((*cached(PosCacheStore::menuFile))["_cached_menu"], 1);
    EXPECT_EQ((*cached(PosCacheStore::tablesFile))["tables"].size(), 1u) << "the plan of branch 2";
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("tillora_photos"))).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(runTask(container->read(productRepositoryProvider)->getByUuid(QStringLiteral("prod-3"))));

    // The screen's finish: the marker, then the gate reads it again.
    runTask(InitialDownloadStore().markDone(QStringLiteral("demo"), 2));
    EXPECT_EQ(folder.contents(QStringLiteral("initdl_demo_2.flag")), QByteArray("1"));
    container->invalidate(initialDownloadDoneProvider(2));
    EXPECT_TRUE(markerDone(2));
    EXPECT_FALSE(markerDone(std::nullopt)) << "each branch has its own download";
}

TEST_F(InitialSyncTest, WithoutAMenuNothingIsAskedAndAFailingPlanStillEnds)
{
    // Without a menu id the menu step is still reported, but it sends no request and writes no
    // file.
    cloud.state().data["viewer"] = Json{{"menu_id", nullptr}, {"customers", Json::array()}, {"tables", Json::array()}};
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));

    download(std::nullopt);
    // The tables reply is a 500, yet the run goes on from 0.97 to 1.00, unlike a failure at the
    // products. With no products seeded, nothing is reported between 0.55 and 0.95.
    EXPECT_EQ(reports, (QStringList{"0.03 step_configuration", "0.15 step_menu", "0.30 step_products",
                                    "0.55 step_photos", "0.95 step_photos", "0.97 step_tables",
                                    "1.00 download_complete"}));
    for (const QString& line : requestLines())
        EXPECT_FALSE(line.contains(QStringLiteral("menu-items"))) << line.toStdString();
    EXPECT_FALSE(cached(PosCacheStore::menuFile));
    EXPECT_TRUE(requestLines().first().endsWith(QStringLiteral("/configuration?"))) << "no branch, no branch_id";
}

TEST_F(InitialSyncTest, ALostLinkAtTheProductsFailsTheRunAndKeepsWhatWasSaved)
{
    // The link drops at the third step: configuration and menu are already on the disk and stay
    // there, while the tables are not reached. The last report is therefore the start of the
    // products.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"), CloudReply::dropped(), -1);
    try {
        download(1);
        FAIL() << "the products are required";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind(), ApiErrorKind::network);
    }
    EXPECT_EQ(reports.last(), QStringLiteral("0.30 step_products"));
    EXPECT_TRUE(cached(PosCacheStore::configFile));
    EXPECT_TRUE(cached(PosCacheStore::menuFile));
    EXPECT_FALSE(cached(PosCacheStore::tablesFile));
}

}  // namespace

// The power goes off after each disk step of the first download (products
// stored through the power-cut disk) and of the marker that follows it, in
// both modes. A marker that is on the disk afterwards stands for every
// product, and a marker whose write returned is on the disk.
TEST_F(InitialSyncTest, PowerCutNeverKeepsTheMarkerWithoutItsProductsNorLosesAWrittenOne)
{
    seedProducts(5);
    const QString marker = folder.filePath(InitialDownloadStore::markerName(QStringLiteral("demo"), 2));
    for (CutMode mode : {CutMode::dropUnsynced, CutMode::keepSomeTorn}) {
        // The cut comes one step later in each round, until a round finishes with the power still
        // on. That round ends the loop and is checked like the others.
        bool cutCame = true;
        for (unsigned cutAfter = 1; cutCame; ++cutAfter) {
            SCOPED_TRACE(testing::Message() << test::cutModeName(mode) << ", cut after step " << cutAfter);
            // A marker left by the previous round would pass for one written in this round.
            QFile::remove(marker);
            test::LocalDatabaseFolder disk;
            {
                auto made = disk.open(QStringLiteral("demo"));  // the empty tables, on the real disk
                runTask(made->sql().run([](sql::SqlSession&) {}));
                runTask(made->close());
            }
            // The database's VFS and the marker's file system share this one object, so a cut can
            // fall in the products' writes or in the marker's.
            PowerCut power(mode, cutAfter);
            test::PowerCutVfs vfs(power);
            auto fileSystem = std::make_shared<test::PowerCutFileSystem>(power);
            auto options = openConnection(disk.location(QStringLiteral("demo"), fileSystem));
            options.vfs = vfs.name();
            // Replaced before makeContainer() so that the new container works on this round's
            // disk. The cut is set last, once everything is built.
            database = std::make_shared<AppDatabase>(std::move(options));
            makeContainer(cloud.apiBaseUrl());
            power.cutAfter(cutAfter);

            bool marked = false;
            try {
                auto run = container->read(initialSyncProvider)->run(2, {});
                runTask(std::move(run));
                // The marker comes only after run() has returned, and through the same cutting
                // disk. Written earlier, it could survive a cut that lost products.
                runTask(InitialDownloadStore(fileSystem).markDone(QStringLiteral("demo"), 2));
                // What returns after the cut nobody sees: the till went down with it.
                marked = !power.isOff();
            } catch (const std::runtime_error& e) {
                // The database's errors and the marker's failed write.
                if (!power.isOff())
                    ADD_FAILURE() << "failed with the power on: " << e.what();
            }
            // The container goes before the database it works on is closed.
            container.reset();
            runTask(database->close());
            // This round's database holds its power-cut disk: let it go with
            // the round. The fixture's own is what the tear-down closes.
            database = files.open(QStringLiteral("demo"));
            // Read before cutNow(), which turns the power off in an uncut round as well, so that a
            // finished run must also outlast a cut right after it. restore() then brings the disk
            // back for the checks.
            cutCame = power.isOff();
            power.cutNow();
            power.restore();

            // The marker may be on the disk without `marked` being set, when the cut came after it
            // was written but before the call returned. It still needs all 5 products behind it.
            const bool markerKept = QFile::exists(marker);
            if (marked)
                EXPECT_TRUE(markerKept) << "the marker was written, then lost";
            if (markerKept)
                EXPECT_EQ(disk.integer(fileName(), QStringLiteral("SELECT COUNT(*) FROM products")), 5)
                    << "the marker is on the disk without every product";
        }
    }
}
