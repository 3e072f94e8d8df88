#pragma once

#include <QStringList>
#include <QtGlobal>

namespace tillora::test {

// Collects the warnings (and worse) that Qt and the code under test log while
// it is alive, and passes them on as before. One at a time.
class CapturedQtMessages {
public:
    CapturedQtMessages();
    ~CapturedQtMessages();
    CapturedQtMessages(const CapturedQtMessages&) = delete;
    CapturedQtMessages& operator=(const CapturedQtMessages&) = delete;

    const QStringList& warnings() const { return warnings_; }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList warnings_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace tillora::test
