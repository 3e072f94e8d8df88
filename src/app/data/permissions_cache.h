#pragma once

#include <optional>

#include <QString>

#include "data/permission_state.h"

namespace tillora {

// The last permission keys the cloud gave one lock account, so they are known
// offline: one JSON array of key texts per account in the support folder.
class PermissionsCache {
public:
    // "tillora_permissions_" + the 64 hex digits of SHA-256 over the lock
    // account + ".json".
    static QString fileName(const QString& account);

    // A keys state; none when the file is missing or is not a JSON array.
    static std::optional<PermissionState> load(const QString& account);
    // Replaces the file whole; a failure leaves the previous file.
    static bool save(const QString& account, const PermissionState& keys);
};

}  // namespace tillora
