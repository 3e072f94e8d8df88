#include "data/remote/cloud_image.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include "cloud/png_image.h"
#include "cloud/standin_cloud.h"
#include "support/run_task.h"

using namespace tillora;
using cloud::CloudReply;
using cloud::StandinCloud;
using test::runTask;

namespace {

// The stand-in's photo server paints a 64 × 48 picture for any name.
constexpr int kServedWidth = 64;

class CloudImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud.start());
        ASSERT_TRUE(folder.isValid());
        // A real picture on the till's disk, which no cloud value may reach.
        local = folder.filePath(QStringLiteral("secret.png"));
        // The file closes at the end of SetUp, so its bytes are on disk before a test body runs.
        // It has to be a readable picture: with a missing or damaged file, a loader that did open
        // local paths would still return a null image and the test would pass for the wrong
        // reason.
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cloud::pngImage(8, 8, {1, 2, 3}, {4, 5, 6}));
    }
    QString served(const char* name) const { return cloud.origin() + QStringLiteral("/photos/") + QLatin1String(name); }
    QString localUrl() const { return QUrl::fromLocalFile(local).toString(); }

    StandinCloud cloud;
    QTemporaryDir folder;
    QString local;
};

TEST_F(CloudImageTest, OnlyHttpAndHttpsPicturesLoadAndEveryOtherAddressShowsNone)
{
    const QByteArray png = cloud::pngImage(8, 8, {1, 2, 3}, {4, 5, 6});
    cloud.script(QStringLiteral("GET"), QStringLiteral("/photos/to-file.png"),
                 CloudReply::redirect(302, localUrl().toUtf8()), -1);
    cloud.script(QStringLiteral("GET"), QStringLiteral("/photos/to-data.png"),
                 CloudReply::redirect(302, "data:image/png;base64," + png.toBase64()), -1);
    cloud.script(QStringLiteral("GET"), QStringLiteral("/photos/to-photo.png"),
                 CloudReply::redirect(302, served("burger.png").toUtf8()), -1);
    const struct {
        QString url;
        bool shown;
    } cases[] = {
        {served("burger.png"), true},
        {served("to-photo.png"), true},  // a redirect within http still counts
        {localUrl(), false},
        {QStringLiteral("file://") + local, false},
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), false},
        {QStringLiteral("qrc:/icons/app.png"), false},
        {served("to-file.png"), false},
        {served("to-data.png"), false},
        {served("missing.png"), false},  // 404
        {served("broken.png"), false},   // an error page, not a picture
        {QStringLiteral("/storage/media/1/a.png"), false},  // relative: no host
        {QString(), false},
    };
    // Each load runs to its end before the next begins. The width tells the served picture, 64
    // wide, from the local and data: ones, which are 8 wide, so a picture from the wrong source
    // cannot pass as the right one.
    for (const auto& c : cases) {
        const QImage image = runTask(loadCloudImage(c.url));
        EXPECT_EQ(!image.isNull(), c.shown) << c.url.toStdString();
        if (c.shown)
            EXPECT_EQ(image.width(), kServedWidth) << c.url.toStdString();
    }
    // Nothing but the photo server was asked; the till's file was never read
    // through the client (a redirect target is refused, not followed).
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/photos/to-file.png")).size(), 1);
}

TEST(CloudImageTlsTest, AnHttpsPictureLoadsFromATrustedCloud)
{
    StandinCloud::Options options;
    options.tls = true;
    StandinCloud cloud(options);
    ASSERT_TRUE(cloud.start());
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(cloud.certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    const QString url = cloud.origin() + QStringLiteral("/photos/pasta.png");
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://")));
    const QImage image = runTask(loadCloudImage(url));
    QSslConfiguration::setDefaultConfiguration(before);
    EXPECT_EQ(image.width(), kServedWidth);
}

TEST_F(CloudImageTest, TheOwnerGoingAwayAbortsTheRequest)
{
    cloud.script(QStringLiteral("GET"), QStringLiteral("/photos/slow.png"), CloudReply::stalled());
    auto owner = std::make_unique<QObject>();
    QNetworkAccessManager network;
    auto fetching = fetchCloudImage(network, served("slow.png"), owner.get());
    // The outer optional tells whether the fetch has ended, the inner one whether it brought
    // bytes. An aborted fetch therefore ends as a set outer value holding an empty inner one.
    std::optional<std::optional<QByteArray>> outcome;
    auto wait = [](QCoro::Task<std::optional<QByteArray>> task,
                   std::optional<std::optional<QByteArray>>& into) -> QCoro::Task<> { into = co_await std::move(task); };
    auto waiting = wait(std::move(fetching), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/photos/slow.png")).isEmpty(); }));
    EXPECT_FALSE(outcome);
    owner.reset();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
}

}  // namespace
