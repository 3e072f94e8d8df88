#pragma once

#include <optional>

#include <QProcess>
#include <QStringList>

#include "support/run_task.h"

namespace tillora::test {

// What one curl run gave: its exit code (-1 when it did not end normally),
// its output and its error text.
struct CurlRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray error;
};

// Runs curl with `arguments`, `body` (if any) on its standard input for an
// argument "@-". The event loop runs while curl does, so a server in this
// process answers.
inline CurlRun runCurl(const QStringList& arguments, const std::optional<QByteArray>& body = std::nullopt)
{
    QProcess process;
    process.start(QStringLiteral("curl"), arguments);
    if (body)
        process.write(*body);
    process.closeWriteChannel();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    CurlRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.error = process.readAllStandardError();
    return run;
}

}  // namespace tillora::test
