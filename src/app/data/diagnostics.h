#pragma once

#include <exception>
#include <optional>

#include <QString>

namespace tillora {

// Which process writes the log; each role has its own file so processes never
// share one.
enum class DiagnosticsRole { pos, customerDisplay, edge };
inline constexpr DiagnosticsRole kDiagnosticsRoles[] = {DiagnosticsRole::pos, DiagnosticsRole::customerDisplay,
                                                       DiagnosticsRole::edge};

// "pos", "customerDisplay", "edge": written into every entry.
QString roleName(DiagnosticsRole role);
// "tillora-diagnostics.log", "tillora-display-diagnostics.log", "tillora-edge-diagnostics.log".
QString logFileName(DiagnosticsRole role);

// The process's plain-text log of unexpected errors and notes, in the
// application-support folder, for support staff to read on a till. Each entry
// is one flushed append:
//   --- 2026-03-05T14:07:09.123 v1.0.0+14 pos uncaught
//   <the error's text>
//   <at most 12 lines of stack>
// A log above 512 KiB moves to its name + ".1" before the next entry.
// Recording never throws and never reports a failure: a log that can't be
// written loses the entry.
class Diagnostics {
public:
    // Starts the log for `role` and routes failures of detached tasks here.
    // Off (recording does nothing) when the folder can't be found or created.
    static void init(DiagnosticsRole role = DiagnosticsRole::pos);

    static void record(std::exception_ptr error, const std::optional<QString>& stackTrace, const QString& tag) noexcept;
    static void record(const QString& error, const std::optional<QString>& stackTrace, const QString& tag) noexcept;
    // record(text, none, "note")
    static void note(const QString& text) noexcept;

    // The log file, or nothing while the log is off.
    static std::optional<QString> logPath();
    static DiagnosticsRole role();

    // Back to off, as before init; never called by the application.
    static void resetForTesting();
};

}  // namespace tillora
