// The Qt side of the folder sync on Windows; the Win32 calls live in win32/,
// which compiles without Qt.
#include "folder_sync.h"

#ifdef Q_OS_WIN
#include <QDir>

#include "win32/folder_sync_win32.h"

namespace tillora::platform {

bool syncFolder(const QString& path)
{
    return win32::flushFolder(QDir::toNativeSeparators(path).toStdWString());
}

}  // namespace tillora::platform
#endif
