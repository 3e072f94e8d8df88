#include "ui/widgets/cloud_image_view.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QHBoxLayout>

#include "cloud/standin_cloud.h"
#include "support/run_task.h"
#include "support/screenshot.h"

namespace tillora {
namespace {

using State = CloudImageView::State;

// The stand-in paints each photo in two colours taken from its name.
QColor servedColour(const char* name, bool top)
{
    // A SHA-1 digest has 20 bytes; bytes 0 to 2 give red, green and blue of the top half, bytes 3
    // to 5 those of the bottom half.
    const QByteArray digest = QCryptographicHash::hash(QByteArray(name), QCryptographicHash::Sha1);
    const int at = top ? 0 : 3;
    return QColor(quint8(digest[at]), quint8(digest[at + 1]), quint8(digest[at + 2]));
}

class CloudImageViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloud.start()); }
    QString served(const char* name) const { return cloud.origin() + QStringLiteral("/photos/") + QLatin1String(name); }
    // Empty, loaded and broken count as settled, so a wait on this also ends for a view that has
    // nothing to load.
    static bool settled(const CloudImageView& view) { return view.state() != State::loading; }

    cloud::StandinCloud cloud;
};

TEST_F(CloudImageViewTest, ShowsThePictureOfAnHttpAddressAndTheBrokenGlyphForAnyOther)
{
    const struct {
        QString url;
        State state;
    } cases[] = {
        {served("classic.jpg"), State::loaded},
        {served("missing.png"), State::broken},
        {QStringLiteral("file:///etc/hostname"), State::broken},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), State::broken},
        {QString(), State::empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The request log is shared by the cases, so it is emptied to let the count below belong
        // to this address alone.
        cloud.clearRequests();
        CloudImageView view;
        view.resize(64, 64);
        view.setUrl(c.url);
        ASSERT_TRUE(test::waitUntil([&] { return settled(view); }));
        EXPECT_EQ(view.state(), c.state);
        const QImage drawn = view.grab().toImage();
        if (c.state == State::loaded) {
            // Covered: the picture's two halves fill the box top and bottom.
            EXPECT_EQ(drawn.pixelColor(32, 8), servedColour("classic.jpg", true));
            EXPECT_EQ(drawn.pixelColor(32, 56), servedColour("classic.jpg", false));
        }
        // The missing photo still costs one request, as the 404 is what makes it broken. The file,
        // data and empty addresses must reach their state with none.
        const bool http = c.url.startsWith(QStringLiteral("http"));
        EXPECT_EQ(cloud.requests().size(), http ? 1 : 0);
    }
}

TEST_F(CloudImageViewTest, AnotherAddressDropsTheResultOfTheFirst)
{
    // The 300 ms delay keeps the first answer open while the second address loads, and the 500 ms
    // wait further down outlasts it.
    cloud.script(QStringLiteral("GET"), QStringLiteral("/photos/slow.png"),
                 cloud::CloudReply::text(404, "no").after(std::chrono::milliseconds(300)));
    CloudImageView view;
    view.resize(64, 64);
    view.setUrl(served("slow.png"));
    EXPECT_EQ(view.state(), State::loading);
    view.setUrl(served("pasta.png"));
    ASSERT_TRUE(test::waitUntil([&] { return settled(view); }));
    EXPECT_EQ(view.state(), State::loaded);
    // The slow 404 arrives later and changes nothing.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(view.state(), State::loaded);
    // Clearing the address takes effect at once, without a wait, and drops the picture too.
    view.setUrl(QString());
    EXPECT_EQ(view.state(), State::empty);
    EXPECT_TRUE(view.image().isNull());
}

TEST_F(CloudImageViewTest, ScreenshotOfTheStates)
{
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("background:white;"));
    auto* row = new QHBoxLayout(&panel);
    std::vector<CloudImageView*> views;
    const QString urls[] = {QString(), served("classic.jpg"), served("missing.png"), served("pasta.png")};
    for (int i = 0; i < 4; ++i) {
        auto* view = new CloudImageView;
        view->setFixedSize(76, 76);
        view->setCornerRadius(10);
        view->setFrame(QColor(0xFFF3F0EA), QColor(0xFFE6E2DB));
        // The inset of 6 keeps the picture off the outer 6 pixels, so the point (38, 3) in the 76
        // pixel box shows the fill colour.
        if (i == 3)
            view->setFit(CloudImageView::Fit::contain, 6);
        view->setUrl(urls[i]);
        row->addWidget(view);
        views.push_back(view);
    }
    panel.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return std::all_of(views.begin(), views.end(), [](CloudImageView* v) { return settled(*v); }); }));
    EXPECT_EQ(views[0]->state(), State::empty);
    EXPECT_EQ(views[1]->state(), State::loaded);
    EXPECT_EQ(views[2]->state(), State::broken);
    EXPECT_EQ(views[3]->state(), State::loaded);
    // Contained: the frame's fill shows at the inset's edge.
    EXPECT_EQ(views[3]->grab().toImage().pixelColor(38, 3), QColor(0xF3, 0xF0, 0xEA));
    test::saveScreenshot(&panel, QStringLiteral("cloud_image_view"));
}

}  // namespace
}  // namespace tillora
