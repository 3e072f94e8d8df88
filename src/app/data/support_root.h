#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QSet>
#include <QString>

#include "data/support_root_file_system.h"

namespace tillora {

enum class SupportRootPresence { absent, noState, hasState };

enum class SupportRootOutcome { fresh, legacy, candidate, conflict, inspectionFailed };

// "fresh", "legacy", ...
QString outcomeName(SupportRootOutcome outcome);

// Which of the two possible folders this process uses, or why it may use
// neither. Made once at start and never revised while the process runs.
struct SupportRootDecision {
    SupportRootOutcome outcome;
    std::optional<QString> path;  // none when the process is blocked
    QString primary;              // empty when Roaming AppData was not found
    QString alternative;
    std::optional<QString> failed;  // inspectionFailed only: the folder, or a label in parentheses
    std::optional<QString> detail;  // inspectionFailed only: the reason

    QString toString() const;
    bool operator==(const SupportRootDecision&) const = default;
};

// A lookup of the application-support folder while the decision forbids every folder.
class SupportRootBlockedException : public std::exception {
public:
    explicit SupportRootBlockedException(SupportRootDecision decision);
    const SupportRootDecision& decision() const { return decision_; }
    QString toString() const;
    const char* what() const noexcept override { return text_.c_str(); }

private:
    SupportRootDecision decision_;
    std::string text_;
};

namespace SupportRootNames {
// Files at the top level of a folder that are not saved data: the
// diagnostics logs with their predecessors, and the customer-display request
// that a till leaves for a display process. Compared exactly.
const QSet<QString>& transientTopLevelFiles();
}  // namespace SupportRootNames

// Whether `folder` holds saved data: any link anywhere, any file below the top
// level, any top-level file outside the transient names. Throws what the file
// system throws.
SupportRootPresence inspectSupportRoot(SupportRootFileSystem& fileSystem, const QString& folder);

using RoamingAppDataLookup = std::function<std::optional<QString>()>;

// The decision between Roaming AppData\com.corvath\Tillora (primary) and
// Roaming AppData\Corvath\Tillora (alternative). It refuses to choose when
// both hold data, and never moves, copies, merges or deletes anything.
class SupportRoot {
public:
    // The decision of this process: the first call decides, every later call
    // gets the same decision whatever it passes. Never throws.
    static SupportRootDecision resolve(SupportRootFileSystem& fileSystem, const RoamingAppDataLookup& roamingAppData);

    static SupportRootDecision decide(SupportRootFileSystem& fileSystem, const QString& roamingAppData);

    // An error as the blocked screen shows it.
    static QString describe(std::exception_ptr error);
    static SupportRootDecision failed(QString primary, QString alternative, QString failed, QString detail);

    // Forgets the decision so a test can decide again; never called by the application.
    static void resetForTesting();
};

}  // namespace tillora
