#include <gtest/gtest.h>

#include <QDir>

#include "app/data/sync/sync_pass_fixture.h"
#include "data/sync/initial_download_store.h"
#include "data/sync/initial_sync.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::runTask;

namespace {

class InitialSyncTest : public test::SyncPassTest {
protected:
    // Runs the download and keeps every report as "fraction step".
    void download(std::optional<qint64> branchId)
    {
        auto run = container->read(initialSyncProvider)->run(branchId, [this](const DownloadProgress& progress) {
            reports << QStringLiteral("%1 %2").arg(progress.fraction, 0, 'f', 2).arg(progress.step);
        });
        runTask(std::move(run));
    }
    QStringList requestLines() const
    {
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
    EXPECT_EQ(reports, (QStringList{"0.03 step_configuration", "0.15 step_menu", "0.30 step_products",
                                    "0.55 step_photos", "0.55 step_photos", "0.65 step_photos", "0.75 step_photos",
                                    "0.85 step_photos", "0.95 step_photos", "0.97 step_tables",
                                    "1.00 download_complete"}));

    const QStringList lines = requestLines();
    ASSERT_EQ(lines.size(), 8) << lines.join(u'\n').toStdString();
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
    cloud.state().data["viewer"] = Json{{"menu_id", nullptr}, {"customers", Json::array()}, {"tables", Json::array()}};
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));

    download(std::nullopt);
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
