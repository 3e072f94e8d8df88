#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "engine_window.h"
#include "support/run_task.h"
#include "window_geometry.h"

using namespace tillora;

namespace {

// A stand-in root page that notes when it was first painted and laid out.
class ProbeRoot : public QWidget {
public:
    int paints = 0;
    bool windowVisibleAtFirstPaint = true;
    QSize sizeAtFirstPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (paints++ == 0) {
            windowVisibleAtFirstPaint = window()->isVisible();
            sizeAtFirstPaint = size();
        }
    }
};

struct Started {
    std::vector<std::string> arguments;
    Messenger* messenger = nullptr;
    const platform::PluginRegistrar* plugins = nullptr;
    ProbeRoot* root = nullptr;
};

EngineWindow::AppStart probeStart(Started& started)
{
    return [&started](const TilloraAppLaunch& launch) -> QWidget* {
        started.arguments = launch.arguments;
        started.messenger = launch.messenger;
        started.plugins = launch.plugins;
        started.root = new ProbeRoot;
        return started.root;
    };
}

EngineWindow::DpiQuery fixedDpi(int dpi, QPoint* askedAt = nullptr)
{
    return [dpi, askedAt](QPoint point) {
        if (askedAt)
            *askedAt = point;
        return dpi;
    };
}

MethodResult toggle(Messenger& messenger)
{
    return MethodChannel(messenger, QStringLiteral("tillora/window")).call(QStringLiteral("toggleFullScreen"));
}

}  // namespace

TEST(WindowGeometryTest, ScalesOriginAndSizeByTheDpiAndTruncates)
{
    struct Case {
        int dpi;
        QRect expected;
    };
    const Case cases[] = {
        {96, QRect(10, 10, 1280, 720)},  {120, QRect(12, 12, 1600, 900)}, {144, QRect(15, 15, 1920, 1080)},
        {168, QRect(17, 17, 2240, 1260)}, {100, QRect(10, 10, 1333, 750)}, {192, QRect(20, 20, 2560, 1440)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledWindowRect(QPoint(10, 10), QSize(1280, 720), c.dpi), c.expected) << c.dpi;
}

TEST(WindowGeometryTest, UndoesQtsScaleSoItIsNotAppliedTwice)
{
    EXPECT_EQ(logicalWindowRect(QRect(15, 15, 1920, 1080), QPoint(0, 0), 1.5), QRect(10, 10, 1280, 720));
    EXPECT_EQ(logicalWindowRect(QRect(12, 12, 1600, 900), QPoint(0, 0), 1.0), QRect(12, 12, 1600, 900));
    // A second screen keeps its corner in device pixels.
    EXPECT_EQ(logicalWindowRect(QRect(2000, 40, 2560, 1440), QPoint(1920, 0), 2.0), QRect(1960, 20, 1280, 720));
}

TEST(EngineWindowTest, OpensAtTheScaledPlaceAndShowsOnlyAfterTheFirstFrame)
{
    for (const int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        Started started;
        QPoint askedAt;
        EngineWindow window(EngineProject{QStringLiteral("/nonexistent"), {"--customer-display", "t\xc3\xb6ken", ""}},
                            fixedDpi(dpi, &askedAt), probeStart(started));
        ASSERT_TRUE(window.createWindow(QStringLiteral("Tillora"), QPoint(10, 10), QSize(1280, 720)));
        EXPECT_EQ(askedAt, QPoint(10, 10));
        const QRect expected = scaledWindowRect(QPoint(10, 10), QSize(1280, 720), dpi);
        EXPECT_EQ(window.requestedDeviceRect(), expected);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tillora"));
        // The offscreen screen has no scale of its own, so Qt's and device pixels agree.
        ASSERT_EQ(window.screen()->devicePixelRatio(), 1.0);
        EXPECT_EQ(window.geometry(), expected);

        ASSERT_NE(started.root, nullptr);
        EXPECT_EQ(started.arguments, (std::vector<std::string>{"--customer-display", "t\xc3\xb6ken", ""}));
        EXPECT_EQ(started.messenger, &window.messenger());
        EXPECT_NE(started.plugins, nullptr);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(started.root->paints, 0);

        ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
        EXPECT_GE(started.root->paints, 1);
        EXPECT_FALSE(started.root->windowVisibleAtFirstPaint);
        EXPECT_EQ(started.root->sizeAtFirstPaint, expected.size());
    }
}

TEST(EngineWindowTest, FailsWhenTheApplicationCannotStart)
{
    EngineWindow noRoot(EngineProject{QStringLiteral("/nonexistent"), {}}, fixedDpi(96),
                        [](const TilloraAppLaunch&) -> QWidget* { return nullptr; });
    EXPECT_FALSE(noRoot.createWindow(QStringLiteral("Tillora"), QPoint(10, 10), QSize(1280, 720)));

    // Without a test's start, the library in the data folder is loaded; there is none here.
    EngineWindow noLibrary(EngineProject{QStringLiteral("/nonexistent"), {}}, fixedDpi(96));
    EXPECT_FALSE(noLibrary.createWindow(QStringLiteral("Tillora"), QPoint(10, 10), QSize(1280, 720)));
    QApplication::processEvents();
    EXPECT_FALSE(noLibrary.isVisible());
}

TEST(EngineWindowTest, FullScreenAndBackRestoresTheWindowAlsoWhenMaximised)
{
    Started started;
    EngineWindow window(EngineProject{QStringLiteral("/nonexistent"), {}}, fixedDpi(96), probeStart(started));
    ASSERT_TRUE(window.createWindow(QStringLiteral("Tillora"), QPoint(10, 10), QSize(640, 400)));
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    const QRect normal = window.geometry();
    const QRect screen = window.screen()->geometry();

    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised) {
            window.showMaximized();
            ASSERT_TRUE(test::waitUntil([&] { return window.isMaximized(); }));
        }
        const QRect before = window.geometry();

        const auto entered = toggle(window.messenger());
        ASSERT_EQ(entered.kind(), MethodResult::Kind::Success);
        EXPECT_EQ(entered.value(), Json(true));
        EXPECT_TRUE(test::waitUntil([&] { return window.isFullScreen() && window.geometry() == screen; }));

        const auto left = toggle(window.messenger());
        ASSERT_EQ(left.kind(), MethodResult::Kind::Success);
        EXPECT_EQ(left.value(), Json(false));
        EXPECT_TRUE(test::waitUntil([&] { return !window.isFullScreen() && window.geometry() == before; }));
        EXPECT_EQ(window.isMaximized(), maximised);
        EXPECT_EQ(window.normalGeometry(), normal);
    }
}
