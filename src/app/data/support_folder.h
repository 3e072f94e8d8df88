#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "data/support_root.h"
#include "known_folder.h"
#include "path_provider.h"

namespace tillora {

// The application's path provider: the application-support folder is the
// decided one, every other folder comes from the platform as before.
class SupportPathProvider : public platform::PathProvider {
public:
    explicit SupportPathProvider(std::shared_ptr<SupportRootFileSystem> fileSystem = nullptr,
                                 platform::KnownFolderLookup knownFolder = nullptr);

    // The decided folder; throws SupportRootBlockedException when the decision
    // allows none.
    QString applicationSupportPath() override;
    SupportRootDecision supportRootDecision();

private:
    std::shared_ptr<SupportRootFileSystem> fileSystem_;
    platform::KnownFolderLookup knownFolder_;
};

// Decides the folder and installs the provider. Called once by the
// application's entry before anything is read or written. Returns nothing when
// a folder was chosen, else the decision that blocks the process. Never throws.
std::optional<SupportRootDecision> initializeSupportRoot();

// THE way to find the application-support folder: every file the application
// keeps lives here. Throws SupportRootBlockedException when no folder may be
// used (and std::logic_error before initializeSupportRoot).
QString supportFolder();

// supportFolder() + "/" + name. Throws std::invalid_argument when `name` is
// not a plain file name, so data that reaches a name can't leave the folder.
QString supportFilePath(const QString& name);

}  // namespace tillora
