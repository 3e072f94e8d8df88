#pragma once

#include <string>
#include <vector>

#include <QString>

namespace tillora {

// What the application is started with: the folder "data" beside the
// executable (the application library and its assets) and the arguments
// its entry receives.
struct EngineProject {
    QString dataFolder;
    std::vector<std::string> arguments;  // UTF-8

    QString applicationLibrary() const { return dataFolder + QStringLiteral("/app"); }
};

}  // namespace tillora
