/*
 * Carries out the full-screen switch on a widget through Qt's window states. Calls that need a
 * native window check hasHandle first and answer false or nothing without one. The frame wish is
 * only remembered in framed_, while the maximised state is read live from the widget.
 */
#include "qt_platform_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tillora {

namespace {

// Matches only a screen whose whole rectangle is equal, such as one returned by
// screenHoldingMostOfWindow; otherwise null.
QScreen* screenAtRect(const QRect& rect)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry() == rect)
            return screen;
    return nullptr;
}

}  // namespace

bool QtPlatformWindow::hasHandle() const
{
    return window_ && window_->windowHandle();
}

std::optional<PlatformWindow::Placement> QtPlatformWindow::placement() const
{
    if (!hasHandle())
        return std::nullopt;
    return Placement{window_->normalGeometry(), window_->isMaximized()};
}

bool QtPlatformWindow::setPlacement(const Placement& placement)
{
    if (!hasHandle())
        return false;
    if (placement.maximised) {
        // Leaves full screen or the maximised state first, so the rectangle is set as the normal
        // geometry; maximising comes last, and restoring the window later returns to that
        // rectangle.
        window_->showNormal();
        window_->setGeometry(placement.normalGeometry);
        window_->showMaximized();
    } else {
        window_->showNormal();
        window_->setGeometry(placement.normalGeometry);
    }
    return true;
}

std::optional<QRect> QtPlatformWindow::screenHoldingMostOfWindow() const
{
    if (!hasHandle())
        return std::nullopt;
    const QRect frame = window_->frameGeometry();
    QScreen* best = nullptr;
    // Starting at 0 with a strict comparison leaves best null when no screen overlaps the window.
    // A 400 by 300 window at x 1800 across two 1920-wide screens side by side shares 36000 and
    // 84000 pixels, so the second wins; equal areas keep the first.
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best)
        best = window_->screen();
    if (!best)
        return std::nullopt;
    return best->geometry();
}

WindowStyle QtPlatformWindow::style() const
{
    return {framed_, window_ && window_->isMaximized()};
}

void QtPlatformWindow::setStyle(const WindowStyle& style)
{
    // The frame goes with Qt's full-screen state (cover) and comes back with
    // the placement; only the wish is kept here.
    framed_ = style.framed;
}

bool QtPlatformWindow::cover(const QRect& screen)
{
    if (!hasHandle())
        return false;
    if (QScreen* target = screenAtRect(screen))
        window_->windowHandle()->setScreen(target);
    window_->setGeometry(screen);
    window_->showFullScreen();
    return true;
}

void QtPlatformWindow::refreshFrame()
{
    if (window_)
        window_->update();
}

}  // namespace tillora
