#pragma once

#include <string>

namespace tillora::platform::win32 {

struct KnownFolderResult {
    bool found = false;
    std::wstring path;
    long status = 0;  // HRESULT of the failing call when not found
};

// SHGetKnownFolderPath for a braced GUID text such as FOLDERID_RoamingAppData's.
KnownFolderResult lookupKnownFolder(const std::wstring& id);

}  // namespace tillora::platform::win32
