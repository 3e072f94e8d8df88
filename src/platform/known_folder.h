#pragma once

#include <functional>
#include <optional>
#include <stdexcept>

#include <QString>

namespace tillora::platform {

// FOLDERID_RoamingAppData: where the till keeps its files on Windows.
inline constexpr const char* kRoamingAppDataId = "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}";

// The system could not resolve a known folder; `status` is the OS result code.
class KnownFolderError : public std::runtime_error {
public:
    KnownFolderError(const std::string& message, long status) : std::runtime_error(message), status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

// The path of a known folder given by its id (braced GUID text). nullopt when
// the system has no such folder for this user; throws KnownFolderError when
// the lookup itself fails.
//
// On Linux the Roaming AppData id stands for the user's data folder:
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::optional<QString> knownFolderPath(const QString& id);

using KnownFolderLookup = std::function<std::optional<QString>(const QString& id)>;

}  // namespace tillora::platform
