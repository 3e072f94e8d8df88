#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// One saved account: what lets a cashier come back with a PIN. The bearer
// token is only ever held here enciphered.
struct SavedUser {
    QString identifier;  // as typed at password sign-in (trimmed, case kept)
    QString salt;        // Base64 of 16 random bytes
    QString pinHash;     // verifier: 64 lower-case hex digits
    QString encToken;    // Base64 of the enciphered token bytes
    std::optional<QString> cashierName;

    // Keys in the file's order; "cashier_name" only when there is one.
    Json toJson() const;
    // Lenient: the four texts take the text form of whatever stands there
    // (absent or null gives empty text); a non-text cashier name gives none.
    static SavedUser fromJson(const Json& json);

    SavedUser withCashierName(std::optional<QString> name) const;

    bool operator==(const SavedUser&) const = default;
};

}  // namespace tillora
