#include "runner_main.h"

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "engine_window.h"
#include "guarded_application.h"
#include "window_system.h"

namespace tillora {

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt ends the process on a fatal error while it starts (no display, no
// platform plug-in); this runner promises exit code 1 for that.
void fatalMeansExitOne(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler && type != QtFatalMsg)
        previousHandler(type, context, message);
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        std::_Exit(1);
    }
}

}  // namespace

int runnerMain(int argc, char** argv)
{
    platform::prepareRunnerProcess();

    previousHandler = qInstallMessageHandler(fatalMeansExitOne);
    GuardedApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);

    EngineProject project{QCoreApplication::applicationDirPath() + QStringLiteral("/data"),
                          platform::commandLineArguments(argc, argv)};
    auto window = std::make_unique<EngineWindow>(std::move(project));
    if (!window->createWindow(QStringLiteral("Tillora"), QPoint(10, 10), QSize(1280, 720))) {
        window.reset();
        return 1;
    }
    // Closing the window ends the loop: it is the only one that quits on close.
    application.setQuitOnLastWindowClosed(true);
    application.exec();

    platform::finishRunnerProcess();
    window.reset();
    return 0;
}

}  // namespace tillora
