#pragma once

#include <optional>

#include <QString>

#include "data/permission_state.h"

namespace tillora {

// The last permission keys the cloud gave one lock account, so they are known
// offline. One JSON array of key texts per account.
class PermissionsCache {
public:
    explicit PermissionsCache(QString folder);

    // "tillora_permissions_" + the 64 hex digits of SHA-256 over the lock
    // account + ".json".
    static QString fileName(const QString& account);
    QString file(const QString& account) const;

    // A keys state; none when the file is missing or is not a JSON array.
    std::optional<PermissionState> load(const QString& account) const;
    // Replaces the file whole; a failure leaves the previous file.
    void save(const QString& account, const PermissionState& keys) const;

private:
    QString folder_;
};

}  // namespace tillora
