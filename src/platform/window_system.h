#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>

class QByteArray;
class QWindow;

namespace tillora::platform {

// Process start and end of the runner: on Windows the console decision and
// COM for the UI thread; elsewhere nothing.
void prepareRunnerProcess();
void finishRunnerProcess();

// The command-line arguments after the program name, in order, as UTF-8. An
// argument that isn't valid text becomes "" in its place.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The DPI of the screen nearest `devicePoint` (device pixels); 96 is 100 %.
int screenDpiNear(QPoint devicePoint);

// The user's light/dark app setting: true for light, false for dark, nothing
// when the system has none to give.
std::optional<bool> appsUseLightTheme();

// Matches the window's title bar to the setting (nothing when the setting
// can't be read). Call it again on QEvent::ThemeChange.
void updateTitleBarTheme(QWindow* window);

// Whether a native event of the window (QWidget::nativeEvent) announces a
// change of the desktop's colours, after which the title bar is matched again.
bool isThemeChangeEvent(const QByteArray& eventType, void* message);

// Places the window's outer rectangle in device pixels, past Qt's own
// high-DPI scaling. False where the window system offers no such call.
bool placeWindowInDevicePixels(QWindow* window, const QRect& deviceRect);

}  // namespace tillora::platform
