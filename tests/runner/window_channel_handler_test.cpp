/*
 * Drives WindowChannelHandler by method name against a fake window and checks both its answers and
 * what it did to the window. FakeWindow holds the state a real window would have, has flags that
 * make single calls fail, and logs the changing calls in order. Entering full screen is expected
 * to switch the style and then cover the screen; leaving restores the style and then the
 * placement. The failure tests check that a transition that breaks halfway puts back the state it
 * started from.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "window_channel_handler.h"

using namespace tillora;

namespace {

// A window whose every call can be made to fail, and that records what it was asked.
class FakeWindow : public PlatformWindow {
public:
    bool handle = true;
    bool placementReadable = true;
    bool screenKnown = true;
    bool coverWorks = true;
    bool placementWritable = true;

    Placement current{QRect(10, 10, 1280, 720), false};
    WindowStyle currentStyle;
    QRect screen{1920, 0, 2560, 1440};
    std::optional<QRect> covered;
    // Only the calls that change the window are logged, before their failure flag is looked at, so
    // a refused call still appears; the queries leave no entry.
    QStringList calls;

    bool hasHandle() const override { return handle; }
    std::optional<Placement> placement() const override
    {
        if (!placementReadable)
            return std::nullopt;
        return current;
    }
    bool setPlacement(const Placement& placement) override
    {
        calls << QStringLiteral("setPlacement");
        if (!placementWritable)
            return false;
        current = placement;
        // The only place that clears covered, so an empty value after leaving full screen shows
        // that the placement was set.
        covered.reset();
        return true;
    }
    std::optional<QRect> screenHoldingMostOfWindow() const override
    {
        if (!screenKnown)
            return std::nullopt;
        return screen;
    }
    WindowStyle style() const override { return currentStyle; }
    void setStyle(const WindowStyle& style) override
    {
        calls << QStringLiteral("setStyle");
        currentStyle = style;
    }
    bool cover(const QRect& rect) override
    {
        calls << QStringLiteral("cover");
        if (!coverWorks)
            return false;
        covered = rect;
        return true;
    }
    void refreshFrame() override { calls << QStringLiteral("refreshFrame"); }
};

MethodResult send(WindowChannelHandler& handler, const char* method)
{
    return handler(MethodCall{QString::fromLatin1(method), nullptr});
}

void expectAnswer(const MethodResult& result, bool value)
{
    // A fatal assertion in a helper returns from the helper only; it keeps value() from being read
    // on another kind of result, and the calling test carries on.
    ASSERT_EQ(result.kind(), MethodResult::Kind::Success);
    EXPECT_EQ(result.value(), Json(value));
}

void expectTransitionFailed(const MethodResult& result)
{
    ASSERT_EQ(result.kind(), MethodResult::Kind::Error);
    EXPECT_EQ(result.code(), QStringLiteral("window_transition_failed"));
    EXPECT_TRUE(result.message().isEmpty());
    EXPECT_TRUE(result.details().is_null());
}

}  // namespace

TEST(WindowChannelHandlerTest, TogglingTwiceAnswersTrueThenFalseAndLeavesTheWindowAsBefore)
{
    // Both starting states are tried because the second style flag has to come back as it was, not
    // as a fixed default.
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "from maximised" : "from normal");
        FakeWindow window;
        window.current.maximised = maximised;
        window.currentStyle = {true, maximised};
        const auto before = window.current;
        WindowChannelHandler handler(window);

        expectAnswer(send(handler, "toggleFullScreen"), true);
        EXPECT_EQ(window.covered, std::optional<QRect>(window.screen));
        EXPECT_EQ(window.currentStyle, (WindowStyle{false, false}));
        expectAnswer(send(handler, "isFullScreen"), true);

        expectAnswer(send(handler, "toggleFullScreen"), false);
        EXPECT_EQ(window.current, before);
        EXPECT_EQ(window.currentStyle, (WindowStyle{true, maximised}));
        EXPECT_FALSE(window.covered.has_value());
        expectAnswer(send(handler, "isFullScreen"), false);
    }
}

TEST(WindowChannelHandlerTest, AsksTheWindowNothingForIsFullScreenAndKnowsNoOtherMethod)
{
    FakeWindow window;
    WindowChannelHandler handler(window);
    expectAnswer(send(handler, "isFullScreen"), false);
    EXPECT_TRUE(window.calls.isEmpty());
    // The last name differs from the real one in case alone: matching is case-sensitive.
    for (const char* method : {"maximize", "setTitle", "", "togglefullscreen"})
        EXPECT_EQ(send(handler, method).kind(), MethodResult::Kind::NotImplemented) << method;
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST(WindowChannelHandlerTest, FailedEntriesAnswerTheErrorAndRollTheWindowBack)
{
    struct Case {
        const char* name;
        void (*breakIt)(FakeWindow&);
        QStringList calls;  // what the window was asked on the way
    };
    // The first three break before anything is changed, so the call list stays empty. The last
    // gets as far as the new style; the refused cover is then answered by setting the old style
    // and the old placement again.
    const Case cases[] = {
        {"no window", [](FakeWindow& w) { w.handle = false; }, {}},
        {"placement unreadable", [](FakeWindow& w) { w.placementReadable = false; }, {}},
        {"no screen", [](FakeWindow& w) { w.screenKnown = false; }, {}},
        {"covering refused", [](FakeWindow& w) { w.coverWorks = false; },
         {"setStyle", "cover", "setStyle", "setPlacement"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        window.current = {QRect(40, 30, 900, 600), true};
        window.currentStyle = {true, true};
        c.breakIt(window);
        WindowChannelHandler handler(window);

        expectTransitionFailed(send(handler, "toggleFullScreen"));
        EXPECT_FALSE(handler.inFullScreen());
        EXPECT_EQ(window.calls, c.calls);
        EXPECT_EQ(window.current, (PlatformWindow::Placement{QRect(40, 30, 900, 600), true}));
        EXPECT_EQ(window.currentStyle, (WindowStyle{true, true}));
        expectAnswer(send(handler, "isFullScreen"), false);
    }
}

TEST(WindowChannelHandlerTest, AFailedExitStaysFullScreenAndBorderless)
{
    FakeWindow window;
    WindowChannelHandler handler(window);
    expectAnswer(send(handler, "toggleFullScreen"), true);
    window.placementWritable = false;
    // Drops the calls of the entry, so the list below holds the failed exit alone.
    window.calls.clear();

    expectTransitionFailed(send(handler, "toggleFullScreen"));
    EXPECT_TRUE(handler.inFullScreen());
    EXPECT_EQ(window.currentStyle, (WindowStyle{false, false}));
    // The exit restores the style first, is refused the placement, and sets the borderless style
    // again.
    EXPECT_EQ(window.calls, QStringList({"setStyle", "setPlacement", "setStyle"}));
    EXPECT_TRUE(window.covered.has_value());

    // Once the window system obliges again, the exit goes through.
    window.placementWritable = true;
    expectAnswer(send(handler, "toggleFullScreen"), false);
    EXPECT_EQ(window.current.normalGeometry, QRect(10, 10, 1280, 720));
    // This style has to come from before the entry: when the exit was tried again, the window
    // itself only had the borderless one.
    EXPECT_EQ(window.currentStyle, (WindowStyle{true, false}));

    // Losing the window while full screen answers the error too.
    expectAnswer(send(handler, "toggleFullScreen"), true);
    window.handle = false;
    expectTransitionFailed(send(handler, "toggleFullScreen"));
    EXPECT_TRUE(handler.inFullScreen());
}
