#pragma once

#include <optional>

#include <QString>

namespace tillora {

// The lock-PIN digest: SHA-256 of the lock prefix and the PIN, 64 lower-case
// hex digits.
QString hashLockPin(const QString& pin);

// One small file per lock account in the support folder, holding its lock-PIN
// digest. The name is derived from the account so it never shows the
// identifier.
class LockStore {
public:
    // "tillora_lock_pin_" + the first 16 hex digits of SHA-256 over the
    // account prefix and the lock account key.
    static QString fileName(const QString& account);

    // The trimmed digest; none when the file is missing, empty or unreadable.
    static std::optional<QString> load(const QString& account);
    // Writes the digest whole, with no line end; false when that failed.
    static bool save(const QString& account, const QString& digest);
};

}  // namespace tillora
