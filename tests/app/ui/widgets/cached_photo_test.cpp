#include "ui/widgets/cached_photo.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "cloud/standin_cloud.h"
#include "data/pos/photo_cache.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"

namespace tillora {
namespace {

// The caller's placeholder: the product's initial on a grey tile.
QLabel* placeholder(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("photo_placeholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background:#E4E6EE;color:#5A5F73;font-size:28px;font-weight:600;"));
    return label;
}

// The stand-in draws each photo in two colours taken from its name.
QColor servedColour(const char* name, bool top)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray(name), QCryptographicHash::Sha1);
    // Bytes 0 to 2 of the digest are red, green and blue of the top colour, bytes 3 to 5 those of
    // the bottom one. The casts matter because a QByteArray holds char, which may be signed: 0xF0
    // would otherwise turn into -16.
    const int at = top ? 0 : 3;
    return QColor(quint8(digest[at]), quint8(digest[at + 1]), quint8(digest[at + 2]));
}

// Left half orange, right half green: cut to a square box both still show.
QImage twoHalves()
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0x8C, 0x28));
    for (int y = 0; y < 60; ++y)
        for (int x = 60; x < 120; ++x)
            image.setPixelColor(x, y, QColor(0x2E, 0x9E, 0x5B));
    return image;
}

// GoogleTest builds a new fixture for each test, so requests and files on disk do not carry over
// from one to the next.
class CachedPhotoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes GoogleTest skip the test body, which could not work
        // without the cloud's address.
        ASSERT_TRUE(cloud.start());
        PhotoCache::holdFolder(folder.filePath(QLatin1String(PhotoCache::folderName)));
    }
    void TearDown() override { PhotoCache::releaseFolder(); }

    QString served(const char* name) const { return cloud.origin() + QStringLiteral("/photos/") + QLatin1String(name); }
    // A photo in a 100 × 100 box, once it has decided what to show.
    std::unique_ptr<CachedPhoto> shown(const QString& url)
    {
        auto photo = std::make_unique<CachedPhoto>(url, placeholder(QStringLiteral("B")));
        photo->resize(100, 100);
        photo->show();
        EXPECT_TRUE(test::waitUntil([&] { return !photo->isLoading(); }));
        return photo;
    }
    bool placeholderShown(CachedPhoto& photo)
    {
        // The label is found by the object name that placeholder() gave it. isVisible() also needs
        // the parents to be shown, so this is meaningful only after photo->show().
        auto* label = photo.findChild<QLabel*>(QStringLiteral("photo_placeholder"));
        return label && label->isVisible();
    }

    test::DecidedSupportFolder folder;
    cloud::StandinCloud cloud;
};

TEST_F(CachedPhotoTest, TheFileOnDiskCoversTheBoxWithoutAskingTheNetwork)
{
    const QString url = QStringLiteral("https://cdn.example/p/burger.png");
    // Saved under the very path the cache derives from the address, so the widget finds it there.
    // Dereferencing the path relies on the folder held in SetUp.
    ASSERT_TRUE(twoHalves().save(*PhotoCache().localPathFor(url), "PNG"));
    auto photo = shown(url);
    EXPECT_EQ(photo->source(), CachedPhoto::Source::file);
    EXPECT_FALSE(placeholderShown(*photo));
    // To cover the 100 × 100 box, the 120 × 60 picture grows by 100/60 to 200 × 100 and loses 50
    // pixels at either side. The border between the halves then lies at x = 50, with x = 10 in the
    // orange and x = 90 in the green.
    const QImage drawn = photo->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(10, 50), QColor(0xF2, 0x8C, 0x28)) << "cut at the sides, not squeezed";
    EXPECT_EQ(drawn.pixelColor(90, 50), QColor(0x2E, 0x9E, 0x5B));
    // Fitted in whole, the picture would be only 100 × 50 and leave bands 25 pixels high above and
    // below, where this point and the next one lie.
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(0xF2, 0x8C, 0x28)) << "corner to corner: the box is covered";
    EXPECT_EQ(drawn.pixelColor(98, 98), QColor(0x2E, 0x9E, 0x5B));
    EXPECT_TRUE(cloud.requests().isEmpty());
}

TEST_F(CachedPhotoTest, WithoutAUsableFileTheNetworkPictureElseThePlaceholder)
{
    const struct {
        const char* label;
        QString url;
        // Bytes to put at the cache's path for the address before the widget is made; empty for no
        // file.
        std::optional<QByteArray> onDisk;
        bool beforeInit;
        CachedPhoto::Source source;
        // Requests the cloud must have seen. A photo that is asked for but not found still counts
        // as 1; file, data and empty addresses count as 0.
        int requests;
    } cases[] = {
        {"no file", served("classic.jpg"), std::nullopt, false, CachedPhoto::Source::network, 1},
        {"a file that is no picture", served("classic.jpg"), QByteArray("<html>oops</html>"), false,
         CachedPhoto::Source::network, 1},
        {"before the folder is held", served("classic.jpg"), std::nullopt, true, CachedPhoto::Source::network, 1},
        {"not found", served("missing.png"), std::nullopt, false, CachedPhoto::Source::placeholder, 1},
        {"an error page", served("broken.png"), std::nullopt, false, CachedPhoto::Source::placeholder, 1},
        {"a file address", QStringLiteral("file://") + folder.filePath(QStringLiteral("x.png")), std::nullopt, false,
         CachedPhoto::Source::placeholder, 0},
        {"a data address", QStringLiteral("data:image/png;base64,iVBORw0KGgo="), std::nullopt, false,
         CachedPhoto::Source::placeholder, 0},
        {"no address", QString(), std::nullopt, false, CachedPhoto::Source::placeholder, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cloud serves all rows, so the count has to start from zero in each.
        cloud.clearRequests();
        // Held anew in each round, because the "before the folder is held" row lets go of it and
        // the rows after it need it.
        PhotoCache::holdFolder(folder.filePath(QLatin1String(PhotoCache::folderName)));
        if (c.onDisk) {
            // The file object ends with this block, which closes it and flushes the bytes before
            // the widget reads them.
            QFile file(*PhotoCache().localPathFor(c.url));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.onDisk);
        }
        // Comes after the writing step, which needs the held folder to get its path.
        if (c.beforeInit)
            PhotoCache::releaseFolder();
        auto photo = shown(c.url);
        EXPECT_EQ(photo->source(), c.source);
        EXPECT_EQ(placeholderShown(*photo), c.source == CachedPhoto::Source::placeholder);
        EXPECT_EQ(cloud.requests().size(), c.requests);
        if (c.source == CachedPhoto::Source::network) {
            const QImage drawn = photo->grab().toImage();
            // The rows that end in a network picture all ask for classic.jpg, so its name can
            // stand here. The points lie 10 pixels from the top and from the bottom, well inside
            // either colour.
            EXPECT_EQ(drawn.pixelColor(50, 10), servedColour("classic.jpg", true));
            EXPECT_EQ(drawn.pixelColor(50, 90), servedColour("classic.jpg", false));
        }
        // The next row asks for the same address and must not find this file.
        if (c.onDisk)
            QFile::remove(*PhotoCache().localPathFor(c.url));
    }
}

TEST_F(CachedPhotoTest, GoingAwayWhileThePictureLoadsIsQuiet)
{
    // The answer is held back for 60 seconds, far longer than the test runs, so the widget is
    // destroyed with its request still open.
    cloud.script(QStringLiteral("GET"), QStringLiteral("/photos/classic.jpg"),
                 cloud::CloudReply::text(200, "late", "image/png").after(std::chrono::seconds(60)));
    auto photo = std::make_unique<CachedPhoto>(served("classic.jpg"), placeholder(QStringLiteral("B")));
    // Without this wait the widget could be gone before its request was ever sent.
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requests().isEmpty(); }));
    photo.reset();
    // The condition is never true, so this just lets 50 milliseconds pass, in which anything still
    // aimed at the destroyed widget would show itself.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    SUCCEED();
}

TEST_F(CachedPhotoTest, ScreenshotsFromDiskNetworkAndPlaceholder)
{
    const QString onDisk = QStringLiteral("https://cdn.example/p/burger.png");
    ASSERT_TRUE(twoHalves().save(*PhotoCache().localPathFor(onDisk), "PNG"));
    const struct {
        const char* language;
        Qt::LayoutDirection direction;
        const char* captions[3];
        const char* initial;
    } languages[] = {
        {"en", Qt::LeftToRight, {"From disk", "From the network", "No photo"}, "W"},
        {"ar", Qt::RightToLeft, {"من القرص", "من الشبكة", "لا توجد صورة"}, "م"},
    };
    for (const auto& language : languages) {
        QWidget panel;
        panel.setLayoutDirection(language.direction);
        panel.setStyleSheet(QStringLiteral("background:white;"));
        auto* row = new QHBoxLayout(&panel);
        // Same order as the captions and as the sources expected below: disk, network,
        // placeholder.
        const QString urls[] = {onDisk, served("classic.jpg"), served("missing.png")};
        std::vector<CachedPhoto*> photos;
        for (int i = 0; i < 3; ++i) {
            auto* tile = new QVBoxLayout;
            auto* photo = new CachedPhoto(urls[i], placeholder(QString::fromUtf8(language.initial)));
            photo->setFixedSize(140, 100);
            photos.push_back(photo);
            tile->addWidget(photo);
            auto* caption = new QLabel(QString::fromUtf8(language.captions[i]));
            caption->setAlignment(Qt::AlignCenter);
            tile->addWidget(caption);
            // Only here do the photo and its caption get panel as their parent, and panel deletes
            // them at the end of the round.
            row->addLayout(tile);
        }
        panel.show();
        // The screenshot needs all three settled, since each may finish at a different moment.
        ASSERT_TRUE(test::waitUntil([&] {
            return std::none_of(photos.begin(), photos.end(), [](CachedPhoto* p) { return p->isLoading(); });
        }));
        EXPECT_EQ(photos[0]->source(), CachedPhoto::Source::file);
        EXPECT_EQ(photos[1]->source(), CachedPhoto::Source::network);
        EXPECT_EQ(photos[2]->source(), CachedPhoto::Source::placeholder);
        test::saveScreenshot(&panel, QStringLiteral("cached_photo_%1").arg(QLatin1String(language.language)));
    }
}

}  // namespace
}  // namespace tillora
