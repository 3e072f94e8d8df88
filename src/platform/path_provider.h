#pragma once

#include <memory>

#include <QString>

namespace tillora::platform {

// The process-wide lookup of the folders the application writes to. The
// application installs its own provider at start-up so that every lookup of
// the application-support folder returns the one folder it decided on; until
// then that lookup fails rather than guess a folder.
class PathProvider {
public:
    virtual ~PathProvider() = default;

    // Throws when no folder may be used.
    virtual QString applicationSupportPath();
    virtual QString temporaryPath();

    static PathProvider& instance();
    static void setInstance(std::shared_ptr<PathProvider> provider);
};

}  // namespace tillora::platform
