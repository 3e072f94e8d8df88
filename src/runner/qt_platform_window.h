#pragma once

#include <QPointer>
#include <QWidget>

#include "platform_window.h"

namespace tillora {

// The full-screen calls on a Qt top-level widget. Qt's own full-screen
// state does the covering, so the window system (a window manager, or the
// Windows shell) knows the window is full screen.
class QtPlatformWindow : public PlatformWindow {
public:
    explicit QtPlatformWindow(QWidget* window) : window_(window) {}

    bool hasHandle() const override;
    std::optional<Placement> placement() const override;
    bool setPlacement(const Placement& placement) override;
    std::optional<QRect> screenHoldingMostOfWindow() const override;
    WindowStyle style() const override;
    void setStyle(const WindowStyle& style) override;
    bool cover(const QRect& screen) override;
    void refreshFrame() override;

private:
    QPointer<QWidget> window_;
    bool framed_ = true;
};

}  // namespace tillora
