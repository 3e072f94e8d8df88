#include "window_system.h"

// The Windows side: the Qt-free calls in win32/ do the work. Linux has its
// own file under linux/.
#ifdef Q_OS_WIN

#include <QByteArray>
#include <QWindow>

#include "win32/win32_window.h"

namespace tillora::platform {

void prepareRunnerProcess()
{
    win32::attachConsoleForDebugger();
    win32::initialiseCom();
}

void finishRunnerProcess()
{
    win32::uninitialiseCom();
}

std::vector<std::string> commandLineArguments(int, char**)
{
    // argv went through the ANSI code page; the wide command line did not.
    return win32::commandLineArgumentsUtf8();
}

int screenDpiNear(QPoint devicePoint)
{
    return win32::monitorDpiNear(devicePoint.x(), devicePoint.y());
}

std::optional<bool> appsUseLightTheme()
{
    return win32::appsUseLightTheme();
}

void updateTitleBarTheme(QWindow* window)
{
    const auto light = appsUseLightTheme();
    if (window && light)
        win32::setDarkTitleBar(static_cast<std::uintptr_t>(window->winId()), !*light);
}

bool isThemeChangeEvent(const QByteArray& eventType, void* message)
{
    return eventType == "windows_generic_MSG" && win32::isColorizationChange(message);
}

bool placeWindowInDevicePixels(QWindow* window, const QRect& deviceRect)
{
    return window
        && win32::placeWindow(static_cast<std::uintptr_t>(window->winId()), deviceRect.x(), deviceRect.y(),
                              deviceRect.width(), deviceRect.height());
}

}  // namespace tillora::platform

#endif
