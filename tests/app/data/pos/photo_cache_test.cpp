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
