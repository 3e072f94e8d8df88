#pragma once

#include <optional>

#include <QRect>

namespace tillora {

// The frame bits of a window's style that full screen takes away: the
// title bar and borders, and the maximised state.
struct WindowStyle {
    bool framed = true;
    bool maximised = false;

    WindowStyle withoutFrame() const { return {false, false}; }
    bool operator==(const WindowStyle&) const = default;
};

// The window-system calls that switching to and from full screen makes, so
// that every failure of them can be played in a test. Rectangles are in the
// window system's own coordinates.
class PlatformWindow {
public:
    // Where the window sits when it isn't full screen, and whether it is maximised.
    struct Placement {
        QRect normalGeometry;
        bool maximised = false;
        bool operator==(const Placement&) const = default;
    };

    virtual ~PlatformWindow() = default;

    virtual bool hasHandle() const = 0;
    virtual std::optional<Placement> placement() const = 0;
    virtual bool setPlacement(const Placement& placement) = 0;
    // The whole rectangle (not the work area) of the screen that holds most
    // of the window, or the nearest one.
    virtual std::optional<QRect> screenHoldingMostOfWindow() const = 0;
    virtual WindowStyle style() const = 0;
    virtual void setStyle(const WindowStyle& style) = 0;
    // Puts the window over `screen` with the style set last.
    virtual bool cover(const QRect& screen) = 0;
    // Redraws the frame after a style change.
    virtual void refreshFrame() = 0;
};

}  // namespace tillora
