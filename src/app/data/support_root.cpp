/*
 * Decides once per process which of two folders under Roaming AppData holds the application's
 * files. Both candidates are searched for anything worth keeping, and the pair of results selects
 * the folder or blocks the choice. Errors along the way become a decision that names the failing
 * place, so resolve reports them as a value. That decision is stored, and later calls get it
 * unchanged.
 */
#include "data/support_root.h"

#include <typeinfo>
#include <vector>

#include <QDir>

#include "data/diagnostics.h"

#if defined(__GNUC__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace tillora {

namespace {

// The one stored decision of the process, empty until resolve has finished; the accessor returns a
// reference so callers can set or clear it.
std::optional<SupportRootDecision>& decided()
{
    static std::optional<SupportRootDecision> decision;
    return decision;
}

QString joinPath(const QString& folder, const QString& name)
{
    // Avoids a doubled separator when the folder already ends in either kind of slash, as a drive
    // root like "C:\" does.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QDir::separator() + name;
}

QString orNull(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

// The unqualified class name of an error, without compiler decoration.
QString typeName(const std::type_info& type)
{
    QString name;
#if defined(__GNUC__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    // The demangled text is allocated with malloc, so it has to be freed here, after the copy into
    // `name`. Freeing null after a failed demangling does nothing.
    std::free(demangled);
#else
    name = QString::fromUtf8(type.name());
    name.remove(QStringLiteral("class ")).remove(QStringLiteral("struct "));
#endif
    // "std::runtime_error" becomes "runtime_error"; a name without a scope stays whole.
    const auto lastScope = name.lastIndexOf(QStringLiteral("::"));
    return lastScope < 0 ? name : name.mid(lastScope + 2);
}

}  // namespace

QString outcomeName(SupportRootOutcome outcome)
{
    switch (outcome) {
    case SupportRootOutcome::fresh:
        return QStringLiteral("fresh");
    case SupportRootOutcome::legacy:
        return QStringLiteral("legacy");
    case SupportRootOutcome::candidate:
        return QStringLiteral("candidate");
    case SupportRootOutcome::conflict:
        return QStringLiteral("conflict");
    case SupportRootOutcome::inspectionFailed:
        return QStringLiteral("inspectionFailed");
    }
    return {};
}

QString SupportRootDecision::toString() const
{
    // Absent parts print as "null", so a fresh decision ends in "failed: null, null)".
    return QStringLiteral("SupportRootDecision(SupportRootOutcome.") + outcomeName(outcome) +
           QStringLiteral(", path: ") + orNull(path) + QStringLiteral(", failed: ") + orNull(failed) +
           QStringLiteral(", ") + orNull(detail) + QStringLiteral(")");
}

// toString reads decision_, so decision_ must be declared before text_ in the class: members are
// initialised in declaration order, not in the order written here.
SupportRootBlockedException::SupportRootBlockedException(SupportRootDecision decision)
    : decision_(std::move(decision)), text_(toString().toStdString())
{
}

QString SupportRootBlockedException::toString() const
{
    return QStringLiteral("SupportRootBlockedException(") + outcomeName(decision_.outcome) + QStringLiteral(")");
}

const QSet<QString>& SupportRootNames::transientTopLevelFiles()
{
    // Built on the first call and then shared. Each diagnostics role adds two names, its log file
    // and the same name with ".1" at the end.
    static const QSet<QString> names = [] {
        QSet<QString> transient{QStringLiteral("customer_display_request")};
        for (const auto role : kDiagnosticsRoles)
            transient << logFileName(role) << logFileName(role) + QStringLiteral(".1");
        return transient;
    }();
    return names;
}

// Stops at the first entry that counts as state. Directories alone never count, however deeply
// nested, but a file inside one does. Whatever the file system throws passes to the caller, which
// must not mistake it for an empty folder.
SupportRootPresence inspectSupportRoot(SupportRootFileSystem& fileSystem, const QString& folder)
{
    const auto top = fileSystem.list(folder);
    if (!top)
        return SupportRootPresence::absent;
    // Directories wait here until the whole top level has been seen, so a plain file there settles
    // the answer without going deeper.
    std::vector<QString> pending;
    for (const auto& entry : *top) {
        switch (entry.kind) {
        case SupportEntryKind::other:
            return SupportRootPresence::hasState;
        case SupportEntryKind::file:
            // The exemption holds for this level only: a file of the same name inside a subfolder
            // counts as state.
            if (!SupportRootNames::transientTopLevelFiles().contains(entry.name))
                return SupportRootPresence::hasState;
            break;
        case SupportEntryKind::directory:
            pending.push_back(joinPath(folder, entry.name));
            break;
        }
    }
    while (!pending.empty()) {
        const QString next = pending.back();
        pending.pop_back();
        const auto entries = fileSystem.list(next);
        if (!entries)
            continue;  // removed while we looked
        for (const auto& entry : *entries) {
            if (entry.kind != SupportEntryKind::directory)
                return SupportRootPresence::hasState;
            pending.push_back(joinPath(next, entry.name));
        }
    }
    return SupportRootPresence::noState;
}

// Both arguments are used only while no decision is stored; later calls ignore them.
SupportRootDecision SupportRoot::resolve(SupportRootFileSystem& fileSystem, const RoamingAppDataLookup& roamingAppData)
{
    if (decided())
        return *decided();
    const QString unresolved = QStringLiteral("the Roaming AppData folder could not be resolved");
    SupportRootDecision decision;
    try {
        std::optional<QString> roaming;
        // Tells a lookup that threw from one that gave nothing. After a throw it stays false, so
        // the failure recorded in the catch, with its error text, is not overwritten.
        bool lookedUp = false;
        try {
            roaming = roamingAppData();
            lookedUp = true;
        } catch (...) {
            decision = failed({}, {}, QStringLiteral("(Roaming AppData)"),
                              unresolved + QStringLiteral(": ") + describe(std::current_exception()));
        }
        if (lookedUp) {
            if (!roaming || roaming->isEmpty())
                decision = failed({}, {}, QStringLiteral("(Roaming AppData)"), unresolved);
            else
                decision = decide(fileSystem, *roaming);
        }
    } catch (...) {
        decision = failed({}, {}, QStringLiteral("(app-support folder)"), describe(std::current_exception()));
    }
    // Failures are stored as well, so a blocked process stays blocked and can't switch folders
    // halfway through a run.
    decided() = decision;
    return decision;
}

// Both folders are inspected before any choice, even when the first already has state, because a
// conflict shows only when both are known.
SupportRootDecision SupportRoot::decide(SupportRootFileSystem& fileSystem, const QString& roamingAppData)
{
    const QString primary = joinPath(joinPath(roamingAppData, QStringLiteral("com.corvath")), QStringLiteral("Tillora"));
    const QString alternative = joinPath(joinPath(roamingAppData, QStringLiteral("Corvath")), QStringLiteral("Tillora"));

    SupportRootPresence primaryPresence;
    SupportRootPresence alternativePresence;
    try {
        primaryPresence = inspectSupportRoot(fileSystem, primary);
    } catch (...) {
        // An unreadable folder ends the decision here. Treating it as empty could start a fresh
        // folder beside existing data.
        return failed(primary, alternative, primary, describe(std::current_exception()));
    }
    try {
        alternativePresence = inspectSupportRoot(fileSystem, alternative);
    } catch (...) {
        return failed(primary, alternative, alternative, describe(std::current_exception()));
    }

    const bool primaryHasState = primaryPresence == SupportRootPresence::hasState;
    const bool alternativeHasState = alternativePresence == SupportRootPresence::hasState;
    auto chosen = [&](SupportRootOutcome outcome, std::optional<QString> path) {
        return SupportRootDecision{outcome, std::move(path), primary, alternative, std::nullopt, std::nullopt};
    };
    // With state on both sides neither can be preferred, so no path is given and the caller is
    // blocked.
    if (primaryHasState && alternativeHasState)
        return chosen(SupportRootOutcome::conflict, std::nullopt);
    if (primaryHasState)
        return chosen(SupportRootOutcome::legacy, primary);
    // Reached only when the primary has no state, whether it is absent, empty or holds just
    // transient files.
    if (alternativeHasState)
        return chosen(SupportRootOutcome::candidate, alternative);
    // A primary that exists without state is used as it is; only an absent one is created. The
    // alternative is never created.
    if (primaryPresence == SupportRootPresence::absent) {
        try {
            fileSystem.createDirectory(primary);
        } catch (...) {
            return failed(primary, alternative, primary,
                          QStringLiteral("the folder could not be created: ") + describe(std::current_exception()));
        }
    }
    return chosen(SupportRootOutcome::fresh, primary);
}

QString SupportRoot::describe(std::exception_ptr error)
{
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. The file system
        // handler has to stand before the general one, or its path and OS error could be lost.
        std::rethrow_exception(error);
    } catch (const FileSystemException& e) {
        QString text = QStringLiteral("FileSystemException: ") + e.message();
        if (!e.path().isEmpty())
            text += QStringLiteral(", path = ") + e.path();
        if (e.osError())
            text += QStringLiteral(" (OS error ") + QString::number(e.osError()->code) + QStringLiteral(": ") +
                    e.osError()->message.trimmed() + QStringLiteral(")");
        return text;
    } catch (const std::exception& e) {
        // typeid on the reference gives the thrown object's actual class. Only that name is
        // reported, not the text of what().
        return typeName(typeid(e));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The path is always empty here, which is what callers test to see that no folder may be used.
SupportRootDecision SupportRoot::failed(QString primary, QString alternative, QString failed, QString detail)
{
    return {SupportRootOutcome::inspectionFailed, std::nullopt, std::move(primary), std::move(alternative),
            std::move(failed), std::move(detail)};
}

void SupportRoot::resetForTesting()
{
    // Makes the next resolve inspect the folders again.
    decided().reset();
}

}  // namespace tillora
