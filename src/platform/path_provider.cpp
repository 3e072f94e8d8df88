/*
 * Keeps the process-wide folder provider, which starts as a plain PathProvider whose temporary
 * path works while its application-support lookup throws.
 */
#include "path_provider.h"

#include <stdexcept>

#include <QDir>

namespace tillora::platform {

namespace {
std::shared_ptr<PathProvider>& installed()
{
    static std::shared_ptr<PathProvider> provider = std::make_shared<PathProvider>();
    return provider;
}
}  // namespace

QString PathProvider::applicationSupportPath()
{
    throw std::logic_error("the application-support folder has not been decided yet");
}

QString PathProvider::temporaryPath()
{
    return QDir::tempPath();
}

PathProvider& PathProvider::instance()
{
    return *installed();
}

void PathProvider::setInstance(std::shared_ptr<PathProvider> provider)
{
    // Null brings back the default provider, so instance() has an object to dereference whatever
    // was passed.
    installed() = provider ? std::move(provider) : std::make_shared<PathProvider>();
}

}  // namespace tillora::platform
