#pragma once

#include <optional>

#include <QByteArray>

namespace tillora::platform {

// A secret kept in a file, bound to this computer's user where the system
// offers it (DPAPI on Windows). Elsewhere the bytes stay as they are and the
// file's owner-only mode is their protection. Nothing when the system
// refuses, or when stored bytes were protected for another user or changed.
std::optional<QByteArray> protectLocalSecret(const QByteArray& secret);
std::optional<QByteArray> unprotectLocalSecret(const QByteArray& stored);

}  // namespace tillora::platform
