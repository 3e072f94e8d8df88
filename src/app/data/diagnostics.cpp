/*
 * Appends errors and notes to a text log whose file depends on the role of the process. init comes
 * first: it stores the role and the path in the shared LogState, and an empty path there is what
 * keeps recording off. Each record call then empties a file that has grown too large, builds the
 * whole entry in memory and writes it, swallowing failures on the way. Detached tasks arrive
 * through the handler that init installs.
 */
#include "data/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/app_version.h"
#include "data/support_folder.h"

namespace tillora {

namespace {

constexpr qint64 kRollOverBytes = 512 * 1024;
constexpr int kStackLines = 12;

struct RoleNames {
    const char* name;
    const char* fileName;
};
// In the order of DiagnosticsRole.
constexpr RoleNames kRoles[] = {
    {"pos", "tillora-diagnostics.log"},
    {"customerDisplay", "tillora-display-diagnostics.log"},
    {"edge", "tillora-edge-diagnostics.log"},
};

struct LogState {
    DiagnosticsRole role = DiagnosticsRole::pos;
    std::optional<QString> path;
};

LogState& logState()
{
    // Created on first use, so the state exists no matter how early in the process it is asked
    // for.
    static LogState state;
    return state;
}

QString header(const QString& tag)
{
    // QDateTime keeps milliseconds only, so the microsecond digits never show.
    const QString time = Clock::current().now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    return QStringLiteral("--- ") + time + QStringLiteral(" v") + appVersion() + QLatin1Char(' ') +
           roleName(logState().role) + QLatin1Char(' ') + tag;
}

QString firstStackLines(const QString& stackTrace)
{
    QStringList lines = stackTrace.split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one extra empty part, which would otherwise leave a
    // blank line in the entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(0, kStackLines).join(QLatin1Char('\n'));
}

void rollOverIfFull(const QString& path)
{
    const QFileInfo info(path);
    // A log of exactly 524,288 bytes stays. The size is tested before the new entry is added, so
    // the file can pass the limit by one entry.
    if (!info.exists() || info.size() <= kRollOverBytes)
        return;
    const QString predecessor = path + QStringLiteral(".1");
    // QFile::copy does not overwrite, so the previous ".1" has to go first. One predecessor is
    // kept.
    QFile::remove(predecessor);
    // A failed copy still empties the log: a full log must not grow on.
    QFile::copy(path, predecessor);
    QFile::resize(path, 0);
}

}  // namespace

QString roleName(DiagnosticsRole role)
{
    // The enum's number is the index into kRoles. A role added to the enum alone would read past
    // the end, and a changed order would mix up the names and files.
    return QString::fromLatin1(kRoles[static_cast<int>(role)].name);
}

QString logFileName(DiagnosticsRole role)
{
    return QString::fromLatin1(kRoles[static_cast<int>(role)].fileName);
}

void Diagnostics::init(DiagnosticsRole role)
{
    logState().role = role;
    // Cleared before anything can fail, so a second init that finds no folder leaves the log off
    // instead of writing to the earlier file.
    logState().path.reset();
    try {
        const QString folder = supportFolder();
        if (!QDir().mkpath(folder))
            return;
        logState().path = supportFilePath(logFileName(role));
    } catch (...) {
        // No folder may be used: the log stays off.
        return;
    }
    // Reached only with a path in place; the early returns above leave the current handler
    // untouched.
    setDetachedFailureHandler([](const QString& tag, std::exception_ptr error) {
        Diagnostics::record(error, std::nullopt, tag);
    });
}

void Diagnostics::record(std::exception_ptr error, const std::optional<QString>& stackTrace, const QString& tag) noexcept
{
    try {
        // describeError runs inside the try because an exception leaving a noexcept function would
        // end the process.
        record(describeError(error), stackTrace, tag);
    } catch (...) {
        // Recording never throws.
    }
}

void Diagnostics::record(const QString& error, const std::optional<QString>& stackTrace, const QString& tag) noexcept
{
    try {
        const auto path = logState().path;
        if (!path)
            return;
        rollOverIfFull(*path);
        QString entry = header(tag) + QLatin1Char('\n') + error + QLatin1Char('\n');
        if (stackTrace && !stackTrace->isEmpty())
            entry += firstStackLines(*stackTrace) + QLatin1Char('\n');
        QFile file(*path);
        // Unbuffered: the entry goes out in one write, so entries never interleave.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        file.write(entry.toUtf8());
        file.flush();
    } catch (...) {
        // Recording never throws; the entry is lost.
    }
}

void Diagnostics::note(const QString& text) noexcept
{
    record(text, std::nullopt, QStringLiteral("note"));
}

std::optional<QString> Diagnostics::logPath()
{
    return logState().path;
}

DiagnosticsRole Diagnostics::role()
{
    return logState().role;
}

void Diagnostics::resetForTesting()
{
    // The detached-task handler stays installed, but without a path what it records goes nowhere.
    logState() = LogState{};
}

}  // namespace tillora
