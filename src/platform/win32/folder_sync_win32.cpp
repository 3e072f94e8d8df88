/*
 * Flushes an existing folder through a handle opened just for that; a failed open and a failed
 * flush both give false.
 */
#include "win32/folder_sync_win32.h"

#include <windows.h>

namespace tillora::platform::win32 {

bool flushFolder(const std::wstring& path)
{
    HANDLE folder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    // Kept so the handle closes either way.
    const bool flushed = FlushFileBuffers(folder) != 0;
    CloseHandle(folder);
    return flushed;
}

}  // namespace tillora::platform::win32
