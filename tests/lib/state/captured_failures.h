#pragma once

#include <exception>

#include <QString>
#include <QStringList>

#include "async/detached_task.h"

namespace tillora::test {

// Collects what reaches the detached-failure handler while it lives, as
// "tag: error text".
class CapturedFailures {
public:
    CapturedFailures()
    {
        setDetachedFailureHandler([this](const QString& tag, std::exception_ptr error) {
            lines_.append(tag + QStringLiteral(": ") + describeError(error));
        });
    }
    ~CapturedFailures()
    {
        setDetachedFailureHandler([](const QString&, std::exception_ptr) {});
    }
    CapturedFailures(const CapturedFailures&) = delete;
    CapturedFailures& operator=(const CapturedFailures&) = delete;

    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

}  // namespace tillora::test
