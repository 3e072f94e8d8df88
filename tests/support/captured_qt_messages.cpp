/*
 * Puts a static function in place of Qt's message handler for the object's lifetime; being static,
 * it finds the living object through the file-wide active pointer.
 */
#include "support/captured_qt_messages.h"

#include <QMessageLogContext>

namespace tillora::test {

namespace {

CapturedQtMessages* active = nullptr;

}  // namespace

CapturedQtMessages::CapturedQtMessages()
{
    Q_ASSERT(!active);
    // Set before the handler is installed, because record dereferences it.
    active = this;
    previous_ = qInstallMessageHandler(&CapturedQtMessages::record);
}

CapturedQtMessages::~CapturedQtMessages()
{
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void CapturedQtMessages::record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        active->warnings_ << message;
    if (active->previous_)
        active->previous_(type, context, message);
}

}  // namespace tillora::test
