/*
 * Turns a braced GUID text into a folder path in two steps, parsing the text and then asking the
 * shell; the HRESULT of a failing step is handed back.
 */
#include "win32/known_folder_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace tillora::platform::win32 {

KnownFolderResult lookupKnownFolder(const std::wstring& id)
{
    KnownFolderResult result;
    GUID folderId;
    HRESULT status = CLSIDFromString(id.c_str(), &folderId);
    if (FAILED(status)) {
        result.status = status;
        return result;
    }
    // Starts null so the free below is harmless if nothing is allocated.
    PWSTR path = nullptr;
    status = SHGetKnownFolderPath(folderId, KF_FLAG_DEFAULT, nullptr, &path);
    if (SUCCEEDED(status) && path) {
        result.found = true;
        result.path = path;
    } else {
        result.status = status;
    }
    // The shell allocates the text even on some failures.
    CoTaskMemFree(path);
    return result;
}

}  // namespace tillora::platform::win32
