#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "data/saved_user.h"

namespace tillora {

// A new saved account for `token`, enciphered under a key derived from `pin`
// and a fresh random salt. No I/O.
SavedUser encryptSavedUser(const QString& identifier, const QString& token, const QString& pin,
                           std::optional<QString> cashierName);

// The account's token when `pin` is right and every stored part decodes;
// none otherwise. No I/O.
std::optional<QString> decryptToken(const SavedUser& user, const QString& pin);

// The pieces, exposed for their tests.

// 32-byte key: SHA-256(prefix + PIN, salt), then 20,000 rounds of
// SHA-256(key, salt).
QByteArray deriveSavedUserKey(const QString& pin, const QByteArray& salt);
// Lower-case hex SHA-256 of the key followed by the verifier label.
QString savedUserVerifier(const QByteArray& key);
// XOR with the keystream SHA-256(key, counter as 4 little-endian bytes), one
// 32-byte block per counter; enciphers and deciphers alike.
QByteArray savedUserCipher(const QByteArray& data, const QByteArray& key);

}  // namespace tillora
