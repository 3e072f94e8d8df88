#pragma once

#include <optional>

#include <QByteArray>

namespace tillora {

// AES-256-GCM under one 256-bit key, for small secrets kept at rest. Each
// seal takes a fresh 96-bit nonce from the secure generator; the sealed form
// is nonce (12 bytes), cipher text, tag (16 bytes). The associated data is
// bound to the seal: opening with other associated data fails.
class TokenCipher {
public:
    static constexpr int kKeyBytes = 32;
    static constexpr int kNonceBytes = 12;
    static constexpr int kTagBytes = 16;

    // Throws std::invalid_argument unless the key is kKeyBytes long.
    explicit TokenCipher(QByteArray key);

    // Throws std::runtime_error when the cipher or the generator fails.
    QByteArray seal(const QByteArray& plain, const QByteArray& associatedData) const;
    // The plain text, or nothing when the sealed bytes are too short, were
    // changed, or were sealed under another key or other associated data.
    std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& associatedData) const;

    // A fresh random key.
    static QByteArray makeKey();

private:
    QByteArray key_;
};

}  // namespace tillora
