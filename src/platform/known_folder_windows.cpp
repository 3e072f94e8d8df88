// The Qt side of the Windows known-folder lookup; the Win32 calls themselves
// live in win32/, which compiles without Qt.
#include "known_folder.h"

#ifdef Q_OS_WIN
#include <string>

#include "win32/known_folder_win32.h"

namespace tillora::platform {

std::optional<QString> knownFolderPath(const QString& id)
{
    const auto result = win32::lookupKnownFolder(id.toStdWString());
    if (!result.found) {
        // 0x80070002 / 0x80070003: the folder does not exist for this user.
        if (result.status == static_cast<long>(0x80070002) || result.status == static_cast<long>(0x80070003))
            return std::nullopt;
        throw KnownFolderError("SHGetKnownFolderPath failed for " + id.toStdString(), result.status);
    }
    return QString::fromStdWString(result.path);
}

}  // namespace tillora::platform
#endif
