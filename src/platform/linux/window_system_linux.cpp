/*
 * Answers questions about screens, theme and window placing on a Linux desktop. The DPI comes from
 * Qt's screens, the light or dark preference from the desktop portal over D-Bus, and the title bar
 * hint and window placing go straight to the X server. Without an X11 connection, as under
 * Wayland, the hint is skipped and placing returns false. The preference is asked for again at
 * each use, not cached.
 */
#include "window_system.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <QWindow>
#include <xcb/xcb.h>

namespace tillora::platform {

namespace {

// The portal call blocks its thread, so this bounds how long a silent portal can hold up the
// caller.
constexpr int kPortalTimeoutMs = 250;

xcb_connection_t* x11Connection()
{
    // Null both before the application object exists and when Qt runs on a platform other than
    // X11; callers must check for it.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 makes the server create a name it does not have yet, so XCB_ATOM_NONE here means that
    // the request failed.
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    // xcb allocates the reply with malloc and leaves it to the caller; freeing a null reply does
    // nothing.
    free(reply);
    return atom;
}

// Unwraps the nested variants the portal's Read answers with.
QVariant unwrapped(QVariant value)
{
    // Takes off as many layers as there are; a plain value comes back as it is.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

void prepareRunnerProcess() {}

void finishRunnerProcess() {}

// Leaves out the program name. An argument found not to be valid UTF-8 becomes an empty string
// instead of being dropped, so the ones after it keep their positions.
std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index) {
        const QByteArray bytes(argv[index]);
        // The decoder works lazily: only the conversion to QString runs it and sets the error
        // flag. The text itself is discarded, since the original bytes are what is stored.
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)QString(decoder(bytes));
        arguments.push_back(decoder.hasError() ? std::string() : bytes.toStdString());
    }
    return arguments;
}

int screenDpiNear(QPoint devicePoint)
{
    // Qt keeps each screen's top-left corner in device pixels, so the point
    // can be compared with it directly; the size is scaled.
    QScreen* nearest = nullptr;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        // A logical size of 1280x720 at a ratio of 1.5 becomes 1920x1080 device pixels.
        const QRect device(logical.topLeft(), logical.size() * screen->devicePixelRatio());
        // Zero when the point lies within the screen's span. For a screen from 0 to 1919, x = 2000
        // gives 81 and x = -10 gives 10.
        const int dx = std::max({device.left() - devicePoint.x(), 0, devicePoint.x() - device.right()});
        const int dy = std::max({device.top() - devicePoint.y(), 0, devicePoint.y() - device.bottom()});
        // The squared distance ranks screens as well as the real one. It needs 64 bits: 50000
        // squared is already beyond a 32-bit int.
        const qint64 distance = qint64(dx) * dx + qint64(dy) * dy;
        // Strictly smaller, so on a tie the screen listed first stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            nearest = screen;
        }
    }
    // No screens at all: the usual unscaled DPI.
    if (!nearest)
        return 96;
    // A logical 96 DPI at a ratio of 1.5 gives 144.
    return qRound(nearest->logicalDotsPerInch() * nearest->devicePixelRatio());
}

std::optional<bool> appsUseLightTheme()
{
    // The desktop portal's colour-scheme preference: 1 prefers dark, 2 light,
    // 0 (or no portal) states none.
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                               QStringLiteral("/org/freedesktop/portal/desktop"),
                                               QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    // A timeout or an absent portal arrives as an error message, which counts as no preference.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint scheme = unwrapped(reply.arguments().constFirst()).toUInt(&ok);
    if (!ok || (scheme != 1 && scheme != 2))
        return std::nullopt;
    return scheme == 2;
}

void updateTitleBarTheme(QWindow* window)
{
    // Window managers that draw the title bar read the GTK theme variant hint.
    const auto light = appsUseLightTheme();
    xcb_connection_t* connection = x11Connection();
    // With no stated preference the window keeps whatever hint it had before.
    if (!window || !light || !connection)
        return;
    const xcb_atom_t variant = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray value = *light ? QByteArrayLiteral("light") : QByteArrayLiteral("dark");
    // The 8 declares the data as single bytes, so the length that follows is a byte count.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), variant, utf8,
                        8, static_cast<uint32_t>(value.size()), value.constData());
    // xcb only buffers requests; without the flush the change could wait until something else is
    // sent.
    xcb_flush(connection);
}

bool isThemeChangeEvent(const QByteArray&, void*)
{
    // The portal announces changes over D-Bus, not through the window.
    return false;
}

bool placeWindowInDevicePixels(QWindow* window, const QRect& deviceRect)
{
    xcb_connection_t* connection = x11Connection();
    if (!window || !connection)
        return false;
    // The values must stand in the order of the mask bits: x, y, width, height. A negative
    // position survives the cast, since the server reads the same 32 bits as signed: -100 travels
    // as 4294967196.
    const uint32_t values[] = {static_cast<uint32_t>(deviceRect.x()), static_cast<uint32_t>(deviceRect.y()),
                               static_cast<uint32_t>(deviceRect.width()), static_cast<uint32_t>(deviceRect.height())};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
    // Says that the request was sent; no reply is awaited, and a window manager may still place
    // the window differently.
    return true;
}

}  // namespace tillora::platform
