/*
 * Starts a further display process and hands it the same launch data by three routes: a request
 * file, the command line and an environment variable. The file is written first, so it is in place
 * when the new process begins to run. Failures end up in Diagnostics, but just a failed start
 * changes the result.
 */
#include "data/pos/customer_display_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "async/clock.h"
#include "data/customer_display_launch.h"
#include "data/diagnostics.h"
#include "data/support_folder.h"
#include "files/durable_file.h"
#include "folder_sync.h"

namespace tillora {

namespace {

// The throws inside serve to reach the catch below, which records them and lets nothing out, so
// the caller can go on to start the display.
void writeDisplayRequest(const CustomerDisplayLaunch& launch)
{
    try {
        const QString path = supportFilePath(QString::fromLatin1(kCustomerDisplayRequestFile));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("the support folder could not be made");
        const QDateTime now = Clock::current().now();
        if (!writeFileDurably(path, customerDisplayRequestLine(launch, now.toMSecsSinceEpoch()),
                              &platform::syncFolder))
            throw std::runtime_error("the request file could not be written: " + path.toStdString());
    } catch (...) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("customer-display-window:request"));
    }
}

}  // namespace

QCoro::Task<bool> openCustomerDisplayWindow(std::optional<QString> cartToken, QString language,
                                            std::optional<QString> restaurantCode, QString program)
{
    const CustomerDisplayLaunch launch{cartToken.value_or(QString()), language, restaurantCode};
    writeDisplayRequest(launch);

    QProcess process;
    process.setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    process.setArguments(customerDisplayArguments(launch));
    // setProcessEnvironment replaces the whole environment, so the new variable is added to a copy
    // of the current one; otherwise the child would lose the variables it inherits.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TILLORA_CUSTOMER_DISPLAY"), customerDisplayEnvironmentValue(launch));
    process.setProcessEnvironment(environment);
    if (!process.startDetached()) {
        Diagnostics::record(QStringLiteral("%1 could not be started: %2").arg(process.program(), process.errorString()),
                            std::nullopt, QStringLiteral("customer-display-window:exec"));
        co_return false;
    }
    co_return true;
}

}  // namespace tillora
