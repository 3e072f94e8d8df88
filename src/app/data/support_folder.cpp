/*
 * Connects the support-folder decision to the platform's path lookup and builds file paths on top
 * of it. Start-up installs the provider, and later calls reach the decision through it. A blocked
 * decision is returned as a value at start-up but thrown by later path requests.
 */
#include "data/support_folder.h"

#include <stdexcept>

#include "files/atomic_file.h"

namespace tillora {

// A null argument selects the real disk or the platform's own folder lookup.
SupportPathProvider::SupportPathProvider(std::shared_ptr<SupportRootFileSystem> fileSystem,
                                         platform::KnownFolderLookup knownFolder)
    : fileSystem_(fileSystem ? std::move(fileSystem) : std::make_shared<DiskSupportRootFileSystem>()),
      knownFolder_(knownFolder ? std::move(knownFolder) : platform::KnownFolderLookup(platform::knownFolderPath))
{
}

QString SupportPathProvider::applicationSupportPath()
{
    const auto decision = supportRootDecision();
    if (!decision.path)
        throw SupportRootBlockedException(decision);
    return *decision.path;
}

SupportRootDecision SupportPathProvider::supportRootDecision()
{
    return SupportRoot::resolve(*fileSystem_, [this] {
        return knownFolder_(QString::fromLatin1(platform::kRoamingAppDataId));
    });
}

std::optional<SupportRootDecision> initializeSupportRoot()
{
    try {
        auto provider = std::make_shared<SupportPathProvider>();
        // Installed before the outcome is known, so after a blocked start supportFolder still
        // throws the exception that carries the decision.
        platform::PathProvider::setInstance(provider);
        auto decision = provider->supportRootDecision();
        if (decision.path)
            return std::nullopt;
        return decision;
    } catch (...) {
        return SupportRoot::failed({}, {}, QStringLiteral("(app-support folder)"),
                                   SupportRoot::describe(std::current_exception()));
    }
}

QString supportFolder()
{
    return platform::PathProvider::instance().applicationSupportPath();
}

QString supportFilePath(const QString& name)
{
    // Checked before the folder is asked for, so a bad name is reported even when no folder may be
    // used.
    if (!isSafeFileName(name))
        throw std::invalid_argument("not a plain file name: " + name.toStdString());
    return supportFolder() + QLatin1Char('/') + name;
}

}  // namespace tillora
