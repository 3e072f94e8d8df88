/*
 * Drives the notice area of an OverlayHost with a hand-moved clock and checks its look, lifetime,
 * stacking and handling of clicks. showNotice replaces whatever is showing; a plain notice leaves
 * when its time is up, while one with an action waits for a tap or a replacement. Events are
 * processed after showing and before geometry or pixels are read, so that the layout has settled.
 * The last test reaches the same area through the global key, which works only while an AppRoot
 * exists.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "async/manual_clock.h"
#include "support/screenshot.h"
#include "ui/app_keys.h"
#include "ui/app_root.h"
#include "ui/overlay/overlay_host.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// The colour drawn in the middle of the notice's left edge, inside its rounding.
QRgb groundOf(QLabel* bubble)
{
    // grab() renders the widget itself, so the colour read here does not depend on what lies above
    // the notice in the window.
    const QImage image = bubble->grab().toImage();
    return image.pixel(4, image.height() / 2);
}

}  // namespace

TEST(NoticeHostTest, ANoticeShowsInItsToneAndGoesAfterItsDuration)
{
    struct Case {
        NoticeTone tone;
        QRgb colour;
    };
    const Case cases[] = {
        {NoticeTone::error, 0xFFD03B3B},
        {NoticeTone::success, 0xFF178252},
        {NoticeTone::pending, 0xFFF5A800},
        {NoticeTone::neutral, 0xFF3E4766},
        {NoticeTone::plain, 0xFF0E1030},
        {NoticeTone::info, 0xFF3D4EF5},
    };
    // Time moves only through advance(), so no test waits for real seconds. The clock is declared
    // before the host and therefore outlives it.
    ManualClock clock;
    OverlayHost host;
    host.resize(900, 600);
    host.show();
    auto* notices = host.notices();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        notices->showNotice({QStringLiteral("Printer offline"), c.tone, 3s});
        // Lets pending layout and paint events run, so that the bubble has its final place and
        // size before it is measured.
        QApplication::processEvents();
        auto* bubble = notices->bubble();
        ASSERT_TRUE(bubble->isVisible());
        EXPECT_EQ(bubble->text(), QStringLiteral("Printer offline"));
        EXPECT_EQ(groundOf(bubble), c.colour);
        // Floating at the bottom centre of the window.
        const QRect placed(bubble->mapTo(&host, QPoint(0, 0)), bubble->size());
        EXPECT_EQ(placed.center().x(), host.rect().center().x());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a height of
        // 600, a bottom of 583 leaves 600 - 583 - 1 = 16 pixels.
        EXPECT_EQ(host.height() - placed.bottom() - 1, 16);

        // Stops one millisecond short of the three seconds, then crosses the limit, which pins the
        // end exactly.
        clock.advance(2999ms);
        EXPECT_TRUE(bubble->isVisible());
        clock.advance(1ms);
        EXPECT_FALSE(bubble->isVisible());
        EXPECT_FALSE(notices->current().has_value());
    }
}

TEST(NoticeHostTest, ANewNoticeTakesThePlaceOfTheOneShowing)
{
    ManualClock clock;
    OverlayHost host;
    host.resize(900, 600);
    host.show();
    auto* notices = host.notices();
    notices->showNotice({QStringLiteral("Saving…"), NoticeTone::pending, 10s});
    clock.advance(5s);
    // Shown at 5 s for 2 s, so it must go at 7 s, although the first notice would have run until
    // 10 s.
    notices->showNotice({QStringLiteral("Saved"), NoticeTone::success, 2s});
    EXPECT_EQ(notices->bubble()->text(), QStringLiteral("Saved"));
    clock.advance(2s);
    // The first notice's longer time does not keep the second one up.
    EXPECT_FALSE(notices->bubble()->isVisible());
    // Zero timers shows that replacing a notice also cancels its timer, rather than leaving it to
    // fire later at the wrong notice.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(NoticeHostTest, NoticesFloatAboveDialogsAndTheTopLayer)
{
    ManualClock clock;
    OverlayHost host;
    host.resize(900, 600);
    host.show();
    auto* dialog = new Overlay<int>;
    // At least 560 of the 600 rows belong to the centred dialog, so it reaches down to where the
    // notice floats and the two overlap.
    dialog->setMinimumSize(400, 560);
    auto result = host.showDialog(dialog);
    host.setTopContent(new QWidget);
    host.notices()->showNotice({QStringLiteral("Call saved"), NoticeTone::success, 4s});
    QApplication::processEvents();
    auto* bubble = host.notices()->bubble();
    const QPoint middle = bubble->mapTo(&host, bubble->rect().center());
    // The notice is drawn there, yet clicks pass through its layer.
    EXPECT_EQ(host.grab().toImage().pixel(bubble->mapTo(&host, QPoint(4, bubble->height() / 2))), 0xFF178252u);
    // childAt() passes over widgets that are transparent to the mouse, so it stands in for where a
    // real click would land.
    EXPECT_NE(host.childAt(middle), bubble);
    test::saveScreenshot(&host, QStringLiteral("notice_over_dialog"));
    dialog->dismiss();
}

TEST(NoticeHostTest, ANoticeWithAnActionStaysTakesItsTapsAndLetsTheRestThrough)
{
    ManualClock clock;
    OverlayHost host;
    host.resize(900, 600);
    auto* page = new QPushButton(QStringLiteral("Below"));
    host.setPage(page);
    host.show();
    int undone = 0;
    auto* notices = host.notices();
    notices->showNotice({QStringLiteral("Removed: Water"), NoticeTone::plain, 3s,
                         NoticeAction{QStringLiteral("Undo"), [&] { ++undone; }}});
    QApplication::processEvents();
    // Twenty times the given 3 s pass without effect: a notice with an action ignores its
    // duration.
    clock.advance(60s);
    ASSERT_TRUE(notices->current()) << "it stays until tapped away or replaced";
    QPushButton* action = notices->actionButton();
    ASSERT_TRUE(action->isVisible());
    EXPECT_EQ(action->text(), QStringLiteral("Undo"));
    const QPoint onAction = action->mapTo(&host, action->rect().center());
    EXPECT_EQ(host.childAt(onAction), action);
    EXPECT_EQ(host.childAt(QPoint(40, 40)), page) << "a click away from the notice still reaches the page";
    QTest::mouseClick(action, Qt::LeftButton);
    // One tap does both things, running the action once and closing the notice.
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(notices->current());
    EXPECT_FALSE(action->isVisible());

    // A tap on the notice itself takes it away without the action; the next
    // plain notice lets every click through again.
    notices->showNotice({QStringLiteral("Removed: Tea"), NoticeTone::plain, 3s,
                         NoticeAction{QStringLiteral("Undo"), [&] { ++undone; }}});
    QApplication::processEvents();
    QLabel* bubble = notices->bubble();
    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, QPoint(12, bubble->height() / 2));
    EXPECT_FALSE(notices->current());
    EXPECT_EQ(undone, 1);
    // The same bubble is used again after a notice with an action, so its handling of clicks must
    // be switched back for a plain one.
    notices->showNotice({QStringLiteral("Held"), NoticeTone::pending, 3s});
    QApplication::processEvents();
    EXPECT_NE(host.childAt(bubble->mapTo(&host, bubble->rect().center())), bubble);
    EXPECT_EQ(bubble->palette().color(QPalette::WindowText), QColor(0x0E, 0x10, 0x30)) << "dark text on amber";
}

TEST(NoticeHostTest, TheMessengerKeyReachesTheRootNoticeAreaWhileTheFrameLives)
{
    // With no AppRoot alive the call reports false instead of failing, so callers can tell that
    // nothing was shown.
    EXPECT_FALSE(showAppNotice({QStringLiteral("Nobody listens")}));
    {
        // The inner scope ends the root's life before the last checks, which need the key to be
        // empty again.
        AppRoot root;
        EXPECT_EQ(tilloraNavigatorKey.currentState(), root.overlays());
        EXPECT_TRUE(showAppNotice({QStringLiteral("Receipt not printed"), NoticeTone::error}));
        EXPECT_EQ(root.overlays()->notices()->current()->text, QStringLiteral("Receipt not printed"));
    }
    EXPECT_EQ(tilloraNavigatorKey.currentState(), nullptr);
    EXPECT_FALSE(showAppNotice({QStringLiteral("Nobody listens")}));
}
