#pragma once

// The Windows calls of the runner's main window, free of Qt so that they
// compile (and are checked) on their own. Window handles travel as integers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora::platform::win32 {

// Attaches to the parent's console; when there is none and a debugger is
// attached, opens a console of our own and routes stdout and stderr to it.
void attachConsoleForDebugger();

// COM for the UI thread (apartment threaded); the result is not examined.
void initialiseCom();
void uninitialiseCom();

// The process command line split by the Windows rules, without the program
// name, each argument as UTF-8 (an argument that is not valid UTF-16 becomes
// empty in its place). Empty when the line can't be split.
std::vector<std::string> commandLineArgumentsUtf8();

// UTF-16 to UTF-8; invalid input (an unpaired surrogate) gives "".
std::string utf8FromUtf16(const wchar_t* text);

// The DPI of the monitor nearest the point, in device pixels.
int monitorDpiNear(int x, int y);

// "AppsUseLightTheme" of the current user; nothing when it can't be read.
std::optional<bool> appsUseLightTheme();

// The immersive dark title bar on or off.
void setDarkTitleBar(std::uintptr_t window, bool dark);

// Whether a window message (a MSG) says the desktop's colours changed.
bool isColorizationChange(const void* message);

// Moves and sizes the outer window rectangle, in device pixels.
bool placeWindow(std::uintptr_t window, int x, int y, int width, int height);

}  // namespace tillora::platform::win32
