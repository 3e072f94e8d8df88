#include "engine_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "guarded_application.h"
#include "plugin_registration.h"
#include "window_geometry.h"
#include "window_system.h"

namespace tillora {

EngineWindow::EngineWindow(EngineProject project, DpiQuery dpi, AppStart start)
    : project_(std::move(project)),
      dpi_(dpi ? std::move(dpi) : DpiQuery(&platform::screenDpiNear)),
      start_(std::move(start)),
      platformWindow_(this),
      channelHandler_(platformWindow_)
{
    setObjectName(QStringLiteral("engine_window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

EngineWindow::~EngineWindow()
{
    onDestroy();
}

bool EngineWindow::createWindow(const QString& title, QPoint origin, QSize size)
{
    onDestroy();
    const QRect device = scaledWindowRect(origin, size, dpi_(origin));
    requested_ = device;
    setWindowTitle(title);

    // Qt scales what it is given by the screen's device pixel ratio; the
    // rectangle is in device pixels already, so undo that before it does.
    QScreen* screen = QGuiApplication::screenAt(device.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    setGeometry(logicalWindowRect(device, screen ? screen->geometry().topLeft() : QPoint(), ratio));
    // The native window exists from here on, still hidden; where the window
    // system takes device pixels, it gets the exact rectangle.
    (void)winId();
    platform::placeWindowInDevicePixels(windowHandle(), device);
    platform::updateTitleBarTheme(windowHandle());
    return onCreate();
}

bool EngineWindow::onCreate()
{
    // The services and the channel are in place before the application's
    // entry runs, since it may reach for them at once.
    registerPlugins(plugins_);
    windowChannel_ = std::make_unique<MethodChannel>(messenger_, QString::fromLatin1(WindowChannelHandler::kChannel));
    windowChannel_->setMethodCallHandler([this](const MethodCall& call) { return channelHandler_(call); });

    launch_ = TilloraAppLaunch{project_.arguments, &messenger_, &plugins_};
    QWidget* view = start_ ? start_(launch_) : startFromLibrary(launch_);
    if (!view)
        return false;
    view_ = view;
    layout()->addWidget(view);

    // The engine's next-frame callback: the first frame is the root page laid
    // out at the client size and painted once, then the window shows it.
    QTimer::singleShot(0, this, &EngineWindow::showAfterFirstFrame);
    return true;
}

void EngineWindow::showAfterFirstFrame()
{
    if (!view_)
        return;
    layout()->activate();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame(view_->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    view_->render(&frame);
    emit firstFrame();
    show();
    view_->setFocus();
    update();
}

QWidget* EngineWindow::startFromLibrary(const TilloraAppLaunch& launch)
{
    appLibrary_.setFileName(project_.applicationLibrary());
    auto start = reinterpret_cast<TilloraAppStart>(appLibrary_.resolve(kTilloraAppStartSymbol));
    if (!start)
        return nullptr;
    // From here on what escapes an event handler goes to the application's log.
    GuardedApplication::setFailureHandler(
        reinterpret_cast<TilloraEventFailed>(appLibrary_.resolve(kTilloraEventFailedSymbol)));
    return start(&launch);
}

void EngineWindow::onDestroy()
{
    // The channel goes before the application it answers.
    windowChannel_.reset();
    messenger_.setHandler(QString::fromLatin1(WindowChannelHandler::kChannel), nullptr);
    delete view_.data();
}

void EngineWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ThemeChange)
        platform::updateTitleBarTheme(windowHandle());
    QWidget::changeEvent(event);
}

bool EngineWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (platform::isThemeChangeEvent(eventType, message))
        platform::updateTitleBarTheme(windowHandle());
    return QWidget::nativeEvent(eventType, message, result);
}

void EngineWindow::closeEvent(QCloseEvent* event)
{
    onDestroy();
    event->accept();
}

}  // namespace tillora
