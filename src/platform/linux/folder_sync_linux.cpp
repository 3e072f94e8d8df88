/*
 * Flushes a directory's own entries to disk, which syncing a file inside it does not ensure, and
 * returns false when the directory cannot be opened or synced.
 */
#include "folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

namespace tillora::platform {

bool syncFolder(const QString& path)
{
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

}  // namespace tillora::platform
