#pragma once

#include <string>

namespace tillora::platform::win32 {

// FlushFileBuffers on the folder itself (NTFS writes its entries out); the
// handle needs write access and backup semantics to open a folder.
bool flushFolder(const std::wstring& path);

}  // namespace tillora::platform::win32
