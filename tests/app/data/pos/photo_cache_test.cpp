#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "data/pos/photo_cache.h"

using namespace tillora;

namespace {

QString sha1(const QString& url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

TEST(PhotoCacheTest, FileNameIsTheDigestOfTheWholeUrlAndTheExtensionOfItsPath)
{
    const struct {
        const char* url;
        const char* extension;
    } cases[] = {
        {"https://cdn.example/p/burger.png?v=3", ".png"},
        {"https://cdn.example/p/burger.jpeg", ".jpeg"},
        {"https://cdn.example/p/burger", ".jpg"},
        {"https://cdn.example/p/burger.webpxx", ".jpg"},  // six characters after the dot
        {"https://cdn.example/p/burger.webpx", ".webpx"},
        {"https://cdn.example/p.x/burger", ".jpg"},
        {"https://cdn.example/a.b/c", ".jpg"},  // ".b/c" would leave the folder
    };
    for (const auto& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(photoFileNameFor(url), sha1(url) + QLatin1String(c.extension)) << c.url;
    }
}

TEST(PhotoCacheTest, MenuPhotosInTheOrderFirstMetWithoutDuplicates)
{
    const Json menu = Json::parse(R"({
        "categories": [
            {"logo": "https://x/c1.png", "items": [{"logo": "https://x/c2.png", "items": [{"logo": "https://x/c3.png"}]}, 5]},
            "not an object",
            {"logo": "", "items": []},
            {"logo": 7}
        ],
        "products": [
            {"thumbnail": "https://x/p1.jpg"},
            {"thumbnail": "https://x/c1.png"},
            {"thumbnail": null},
            {"thumbnail": ""},
            []
        ]
    })");
    EXPECT_EQ(PhotoCache::photoUrlsFromMenu(menu),
              (QStringList{"https://x/c1.png", "https://x/c2.png", "https://x/c3.png", "https://x/p1.jpg"}));
    EXPECT_TRUE(PhotoCache::photoUrlsFromMenu(Json::object()).isEmpty());
}

}  // namespace

#include <QFile>

#include "cloud/standin_cloud.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

namespace {

TEST(PhotoCacheDownloadTest, FetchesMissingPhotosOnceSkipsFailuresAndReportsEachUrl)
{
    test::DecidedSupportFolder folder;
    tillora::cloud::StandinCloud cloud;
    ASSERT_TRUE(cloud.start());
    PhotoCache cache;
    EXPECT_FALSE(cache.localPathFor(QStringLiteral("http://x/a.png"))) << "nothing before init";
    test::runTask(cache.init());

    const QString classic = cloud.origin() + QStringLiteral("/photos/classic.jpg");
    const QString missing = cloud.origin() + QStringLiteral("/photos/missing.png");
    const QString unreachable = QStringLiteral("http://127.0.0.1:1/photos/gone.png");
    std::vector<std::pair<qint64, qint64>> reports;
    test::runTask(cache.warm({classic, missing, unreachable},
                             [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }));
    EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    const auto stored = *cache.localPathFor(classic);
    EXPECT_TRUE(stored.startsWith(folder.primary() + QStringLiteral("/tillora_photos/")));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("image bytes of classic.jpg"));
    EXPECT_FALSE(QFile::exists(*cache.localPathFor(missing))) << "a 404 stores nothing";
    const auto photoRequest = cloud.lastRequest();
    ASSERT_TRUE(photoRequest);
    EXPECT_FALSE(photoRequest->header("X-Tenant")) << "photos go without the API's headers";
    EXPECT_FALSE(photoRequest->header("Authorization"));

    cloud.clearRequests();
    reports.clear();
    test::runTask(cache.warm({classic}, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }));
    EXPECT_TRUE(cloud.requests().isEmpty()) << "a photo on disk is never fetched again";
    EXPECT_EQ(reports.size(), 2u);

    reports.clear();
    test::runTask(cache.warm({}, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }));
    EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{0, 0}}));
}

}  // namespace
