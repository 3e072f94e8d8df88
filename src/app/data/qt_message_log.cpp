#include "data/qt_message_log.h"

#include <QCoreApplication>
#include <QThread>

#include "data/diagnostics.h"

namespace tillora {

namespace {

QtMessageHandler previousHandler = nullptr;
bool installed = false;
// Writing the log may itself make Qt warn (a file that can't be opened);
// that warning must not be logged again.
thread_local bool recording = false;

void recordHere(const QString& message)
{
    recording = true;
    Diagnostics::record(message, std::nullopt, kQtMessageTag);
    recording = false;
}

void recordQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !recording) {
        // The log is written from the application's thread only; a worker's
        // warning waits for its next turn there.
        auto* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() == application->thread())
            recordHere(message);
        else
            QMetaObject::invokeMethod(application, [message] { recordHere(message); }, Qt::QueuedConnection);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

void routeQtMessagesToDiagnostics()
{
    if (installed)
        return;
    installed = true;
    previousHandler = qInstallMessageHandler(recordQtMessage);
}

}  // namespace tillora
