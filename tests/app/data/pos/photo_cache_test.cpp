/*
 * Pins down where menu photos are kept on disk and how they get there. photoFileNameFor turns an
 * address into a file name, localPathFor places it in the photo folder for web addresses only,
 * photoUrlsFromMenu collects the addresses of a menu, and warm downloads those not yet stored. The
 * folder is shared between PhotoCache objects: init or holdFolder must set it before a path
 * resolves, and the tests that set it release it at their end.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "cloud/standin_cloud.h"
#include "data/pos/photo_cache.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

// Works out the expected name separately: 40 hex digits over the UTF-8 bytes of the address.
QString sha1(const QString& url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

TEST(PhotoCacheTest, FileNameIsTheDigestOfTheWholeUrlAndAPlainExtensionOfItsPath)
{
    // The address has 924 characters, more than common file systems allow in a name; the digest
    // keeps the name at 40 characters plus the extension.
    const QString longPath = QStringLiteral("https://cdn.example/") + QString(900, u'a') + QStringLiteral(".png");
    // The extension comes from the last part of the path if it has at most five plain characters,
    // with its case kept: webpx has five and stays, webpxx has six and becomes .jpg. Percent
    // signs, blanks and letters beyond ASCII also lead to .jpg.
    const struct {
        QString url;
        const char* extension;
    } cases[] = {
        {QStringLiteral("https://cdn.example/p/burger.png?v=3"), ".png"},  // the query is in the digest only
        {QStringLiteral("https://cdn.example/p/burger.jpeg"), ".jpeg"},
        {QStringLiteral("https://cdn.example/p/burger.PNG"), ".PNG"},
        {QStringLiteral("https://cdn.example/p/burger.webpx"), ".webpx"},
        {QStringLiteral("https://cdn.example/p/burger"), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger."), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger.webpxx"), ".jpg"},  // six characters after the dot
        {QStringLiteral("https://cdn.example/p.x/burger"), ".jpg"},
        {QStringLiteral("https://cdn.example/a.b/c"), ".jpg"},  // ".b/c" would leave the folder
        {QStringLiteral("https://cdn.example/p/burger.p%20g"), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger.p g"), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger.a%2Fb"), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger.ph%25"), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger.%2E%2E"), ".jpg"},
        {QString::fromUtf8("https://cdn.example/p/burger.pngü"), ".jpg"},
        {QStringLiteral("https://cdn.example/p/burger.png#top"), ".png"},
        {longPath, ".png"},
        {QStringLiteral("not a url at all.gif"), ".gif"},
    };
    for (const auto& c : cases) {
        const QString name = photoFileNameFor(c.url);
        EXPECT_EQ(name, sha1(c.url) + QLatin1String(c.extension)) << c.url.toStdString();
        EXPECT_FALSE(name.contains(u'/') || name.contains(u'%') || name.contains(u' '));
    }
}

TEST(PhotoCacheTest, OnlyHttpAndHttpsAddressesHaveAFile)
{
    test::DecidedSupportFolder folder;
    // Sets a folder without running init; with none set, localPathFor would return nothing even
    // for the web addresses.
    PhotoCache::holdFolder(folder.filePath(QLatin1String(PhotoCache::folderName)));
    const struct {
        const char* url;
        bool photo;
    } cases[] = {
        {"http://cdn.example/p/a.png", true},
        {"https://cdn.example/p/a.png", true},
        {"HTTPS://cdn.example/p/a.png", true},
        {"file:///etc/passwd", false},
        {"file:///C:/Users/till/secret.png", false},
        {"qrc:/assets/logo.png", false},
        {"data:image/png;base64,iVBORw0KGgo=", false},
        {"ftp://cdn.example/a.png", false},
        {"javascript:alert(1)", false},
        {"/photos/a.png", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(isPhotoAddress(url), c.photo) << c.url;
        EXPECT_EQ(PhotoCache().localPathFor(url).has_value(), c.photo) << c.url;
    }
    PhotoCache::releaseFolder();
}

TEST(PhotoCacheTest, MenuPhotosInTheOrderFirstMetWithoutDuplicates)
{
    // Categories are walked first, each logo before its nested items, then the products: c1, c2,
    // c3, p1. The second c1 is dropped, and entries of the wrong type or with an empty address are
    // passed over without an error.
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

TEST(PhotoCacheDownloadTest, FetchesMissingPhotosOnceAndStoresOnlyRealReplies)
{
    test::DecidedSupportFolder folder;
    tillora::cloud::StandinCloud cloud;
    ASSERT_TRUE(cloud.start());
    // Drops a folder that may still be set, so that the check before init starts from nothing.
    PhotoCache::releaseFolder();
    PhotoCache cache;
    EXPECT_FALSE(cache.localPathFor(QStringLiteral("http://x/a.png"))) << "nothing before init";
    test::runTask(cache.init());

    const QString classic = cloud.origin() + QStringLiteral("/photos/classic.jpg");
    const QString missing = cloud.origin() + QStringLiteral("/photos/missing.png");
    const QString broken = cloud.origin() + QStringLiteral("/photos/broken.png");
    const QString unreachable = QStringLiteral("http://127.0.0.1:1/photos/gone.png");
    const QString local = QStringLiteral("file://") + folder.filePath(QStringLiteral("secret.png"));
    // The file really exists, so a cache that followed file: addresses would have something to
    // copy, and the count of stored files would show it.
    folder.write(QStringLiteral("secret.png"), "not for the menu");
    std::vector<std::pair<qint64, qint64>> reports;
    test::runTask(cache.warm({classic, missing, broken, unreachable, local},
                             [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }));
    // A failed photo counts as done just like a stored one, so five addresses give six reports,
    // the first before any is done.
    EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));

    const auto stored = *cache.localPathFor(classic);
    EXPECT_TRUE(stored.startsWith(folder.primary() + QStringLiteral("/tillora_photos/")));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The name ends in .jpg while the content is a PNG: the extension follows the address, not the
    // bytes.
    EXPECT_TRUE(file.readAll().startsWith("\x89PNG\r\n\x1a\n")) << "the photo's own bytes";
    // localPathFor only works out a path and has one for photos that were not stored, so existence
    // is checked on the disk.
    EXPECT_FALSE(QFile::exists(*cache.localPathFor(missing))) << "a 404 stores nothing";
    EXPECT_FALSE(QFile::exists(*cache.localPathFor(broken))) << "an error page is not a photo";
    EXPECT_EQ(QDir(folder.primary() + QStringLiteral("/tillora_photos")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(cloud.requests().size(), 3) << "the file: address is never read";
    const auto photoRequest = cloud.lastRequest();
    ASSERT_TRUE(photoRequest);
    EXPECT_FALSE(photoRequest->header("X-Tenant")) << "photos go without the API's headers";
    EXPECT_FALSE(photoRequest->header("Authorization"));

    cloud.clearRequests();
    reports.clear();
    test::runTask(cache.warm({classic}, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }));
    EXPECT_TRUE(cloud.requests().isEmpty()) << "a photo on disk is never fetched again";
    // A photo already stored still counts in the progress: 0 of 1, then 1 of 1.
    EXPECT_EQ(reports.size(), 2u);

    reports.clear();
    test::runTask(cache.warm({}, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }));
    EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{0, 0}}));
    PhotoCache::releaseFolder();
}

}  // namespace
