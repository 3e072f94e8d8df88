#pragma once

#include <functional>
#include <memory>

#include <QLibrary>
#include <QPointer>
#include <QWidget>

#include "app_entry.h"
#include "channel/method_channel.h"
#include "engine_project.h"
#include "plugin_registrar.h"
#include "qt_platform_window.h"
#include "window_channel_handler.h"

namespace tillora {

// The runner's main window: it starts the application inside itself,
// registers the native services, answers the window channel, and becomes
// visible only once the application's root page has been laid out and
// painted for the first time.
class EngineWindow : public QWidget {
    Q_OBJECT
public:
    // How the window learns the DPI of the screen nearest a device point,
    // and how it starts the application; both replaceable for tests.
    using DpiQuery = std::function<int(QPoint devicePoint)>;
    using AppStart = std::function<QWidget*(const TilloraAppLaunch& launch)>;

    explicit EngineWindow(EngineProject project, DpiQuery dpi = {}, AppStart start = {});
    ~EngineWindow() override;

    // Origin and size at 96 DPI; scaled by the DPI of the screen nearest the
    // origin. False when the window or the application can't be made.
    bool createWindow(const QString& title, QPoint origin, QSize size);

    // The window as it was asked to be placed, in device pixels.
    QRect requestedDeviceRect() const { return requested_; }
    QWidget* view() const { return view_; }
    Messenger& messenger() { return messenger_; }
    bool inFullScreen() const { return channelHandler_.inFullScreen(); }

signals:
    // The first frame is painted and the window is being shown.
    void firstFrame();

protected:
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool onCreate();
    void onDestroy();
    void showAfterFirstFrame();
    QWidget* startFromLibrary(const TilloraAppLaunch& launch);

    EngineProject project_;
    DpiQuery dpi_;
    AppStart start_;
    TilloraAppLaunch launch_{};
    Messenger messenger_;
    platform::PluginRegistrar plugins_;
    QtPlatformWindow platformWindow_;
    WindowChannelHandler channelHandler_;
    std::unique_ptr<MethodChannel> windowChannel_;
    QLibrary appLibrary_;
    QPointer<QWidget> view_;
    QRect requested_;
};

}  // namespace tillora
