/*
 * Enciphers a bearer token under a PIN and gets it back. PIN and salt yield a key, and the key
 * yields both a verifier, stored to recognise the PIN, and a keystream XORed over the token.
 * encryptSavedUser and decryptToken rely on the same derivation, so a change to the prefix, the
 * label, the rounds or the byte order would leave accounts already stored unusable.
 */
#include "data/saved_user_cipher.h"

#include <QStringDecoder>

#include "crypto/crypto.h"
#include "data/account_labels.h"

namespace tillora {

namespace {

constexpr int kSaltLength = 16;
constexpr int kDerivationRounds = 20000;
constexpr int kBlockLength = 32;

// Characters outside Latin-1 turn into '?', which fails the decoding too.
std::optional<QByteArray> strictBase64(const QString& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily; storing the result in a QString runs the conversion, so hasError()
    // has something to report.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

QByteArray deriveSavedUserKey(const QString& pin, const QByteArray& salt)
{
    QByteArray seed = QByteArray(kSavedUserPinPrefix.data(), qsizetype(kSavedUserPinPrefix.size()));
    seed += pin.toUtf8();
    seed += salt;
    QByteArray key = sha256(seed);
    // Each round needs the result of the one before and takes in the salt again, so trying one PIN
    // costs 20,001 hashes, the seed's included.
    for (int round = 0; round < kDerivationRounds; ++round)
        key = sha256(key + salt);
    return key;
}

QString savedUserVerifier(const QByteArray& key)
{
    // The label makes the stored verifier differ from the key, so the saved account doesn't hold
    // the key that opens its token.
    const QByteArray label(kSavedUserVerifierLabel.data(), qsizetype(kSavedUserVerifierLabel.size()));
    return QString::fromLatin1(sha256Hex(key + label));
}

QByteArray savedUserCipher(const QByteArray& data, const QByteArray& key)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    QByteArray block;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i % kBlockLength == 0) {
            // Example: in a 40-byte token, bytes 0 to 31 use the block of counter 0 and bytes 32
            // to 39 that of counter 1, whose bytes are 01 00 00 00; byte 33 is XORed with
            // block[1].
            const auto n = static_cast<quint32>(i / kBlockLength);
            const char counter[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF),
                                     char((n >> 24) & 0xFF)};
            block = sha256(key + QByteArray(counter, 4));
        }
        out[i] = char(data[i] ^ block[i % kBlockLength]);
    }
    return out;
}

SavedUser encryptSavedUser(const QString& identifier, const QString& token, const QString& pin,
                           std::optional<QString> cashierName)
{
    // A new salt for each call gives even the same PIN a different key, so two tokens aren't XORed
    // with one keystream.
    const QByteArray salt = secureRandomBytes(kSaltLength);
    const QByteArray key = deriveSavedUserKey(pin, salt);
    SavedUser user;
    user.identifier = identifier;
    user.salt = QString::fromLatin1(salt.toBase64());
    user.pinHash = savedUserVerifier(key);
    user.encToken = QString::fromLatin1(savedUserCipher(token.toUtf8(), key).toBase64());
    user.cashierName = std::move(cashierName);
    return user;
}

std::optional<QString> decryptToken(const SavedUser& user, const QString& pin)
{
    const auto salt = strictBase64(user.salt);
    if (!salt)
        return std::nullopt;
    const QByteArray key = deriveSavedUserKey(pin, *salt);
    // Checked before deciphering, because the XOR yields bytes for a wrong key too and can't tell
    // by itself that the PIN is wrong.
    if (savedUserVerifier(key) != user.pinHash)
        return std::nullopt;
    const auto enciphered = strictBase64(user.encToken);
    if (!enciphered)
        return std::nullopt;
    return strictUtf8(savedUserCipher(*enciphered, key));
}

}  // namespace tillora
