/*
 * Wraps the Win32 calls behind process start and the main window: console, COM, command line,
 * monitor DPI, theme setting, title bar and placement. The functions share no state, and the
 * failures they report come back as an empty text or list, 96 DPI, nothing or false. The argument
 * list is built by passing each wide argument through utf8FromUtf16.
 */
#include "win32/win32_window.h"

#include <cstdio>
#include <iostream>

#include <windows.h>
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

namespace tillora::platform::win32 {

namespace {

constexpr DWORD kImmersiveDarkMode = 20;
// Bounds the scan for the terminator; a longer text is converted only up to here.
constexpr int kMaxArgumentUnits = 32767;

void reopenStream(FILE* stream, int descriptor)
{
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

}  // namespace

void attachConsoleForDebugger()
{
    // With a parent console attached the streams are left as they are; only a debugged process
    // without one goes on to get a new console.
    if (::AttachConsole(ATTACH_PARENT_PROCESS) || !::IsDebuggerPresent())
        return;
    if (!::AllocConsole())
        return;
    reopenStream(stdout, 1);
    reopenStream(stderr, 2);
    std::ios::sync_with_stdio();
}

void initialiseCom()
{
    (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void uninitialiseCom()
{
    ::CoUninitialize();
}

std::string utf8FromUtf16(const wchar_t* text)
{
    if (!text)
        return {};
    int units = 0;
    while (units < kMaxArgumentUnits && text[units] != L'\0')
        ++units;
    if (units == 0)
        return {};
    // This first call only measures. Passing the unit count keeps the terminator out of the size,
    // so a one-unit "é" gives 2, and the flag makes an unpaired surrogate fail with 0 instead of
    // being replaced.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, converted.data(), size, nullptr, nullptr)
        == 0)
        return {};
    return converted;
}

std::vector<std::string> commandLineArgumentsUtf8()
{
    int count = 0;
    // One allocation holds both the pointers and the texts, so a single LocalFree releases them.
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> converted;
    for (int index = 1; index < count; ++index)
        converted.push_back(utf8FromUtf16(arguments[index]));
    ::LocalFree(arguments);
    return converted;
}

int monitorDpiNear(int x, int y)
{
    HMONITOR monitor = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return static_cast<int>(dpiX);
}

std::optional<bool> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value != 0;
}

void setDarkTitleBar(std::uintptr_t window, bool dark)
{
    const BOOL enabled = dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window), kImmersiveDarkMode, &enabled, sizeof(enabled));
}

bool isColorizationChange(const void* message)
{
    return message && static_cast<const MSG*>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

bool placeWindow(std::uintptr_t window, int x, int y, int width, int height)
{
    // SWP_NOZORDER makes Windows ignore the null insert-after handle, and SWP_NOACTIVATE keeps the
    // move from activating the window.
    return ::SetWindowPos(reinterpret_cast<HWND>(window), nullptr, x, y, width, height,
                          SWP_NOZORDER | SWP_NOACTIVATE)
        != 0;
}

}  // namespace tillora::platform::win32
