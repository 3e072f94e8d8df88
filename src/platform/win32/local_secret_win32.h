#pragma once

#include <optional>
#include <string>

namespace tillora::platform::win32 {

// DPAPI for the current user, with no prompt; nothing when it refuses.
std::optional<std::string> protectForUser(const std::string& secret);
std::optional<std::string> unprotectForUser(const std::string& stored);

}  // namespace tillora::platform::win32
