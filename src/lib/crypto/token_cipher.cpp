/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL. Sealing lays nonce, cipher text
 * and tag into one array, and opening cuts that array apart by the same fixed sizes, so the two
 * must change together. Both feed OpenSSL in one order: cipher, nonce length, key with nonce,
 * associated data, then text. Sealing throws on failure, while opening answers nothing for input
 * that does not authenticate.
 */
#include "crypto/token_cipher.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

#include "crypto/crypto.h"

namespace tillora {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw std::runtime_error("AES-GCM: no cipher context");
    return context;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

}  // namespace

TokenCipher::TokenCipher(QByteArray key) : key_(std::move(key))
{
    // OpenSSL gets the key as a bare pointer and reads 32 bytes from it, so a shorter key would be
    // read past its end.
    if (key_.size() != kKeyBytes)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
}

QByteArray TokenCipher::makeKey()
{
    return secureRandomBytes(kKeyBytes);
}

QByteArray TokenCipher::seal(const QByteArray& plain, const QByteArray& associatedData) const
{
    const QByteArray nonce = secureRandomBytes(kNonceBytes);
    // GCM does not pad, so the size is known beforehand: 5 plain bytes give 12 + 5 + 16 = 33.
    QByteArray sealed(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    std::copy(nonce.cbegin(), nonce.cend(), sealed.begin());

    CipherContext context = newContext();
    int length = 0;
    int written = 0;
    // The first init only picks the cipher, since the nonce length has to be set before the nonce
    // is read. A null output pointer marks the associated data, which must go in before the text.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key_), bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(associatedData),
                             static_cast<int>(associatedData.size())) != 1
        || EVP_EncryptUpdate(context.get(), out + kNonceBytes, &length, bytes(plain),
                             static_cast<int>(plain.size())) != 1)
        throw std::runtime_error("AES-GCM: sealing failed");
    written = length;
    // The tag exists only once the final call has run, so it is fetched last and written right
    // behind the cipher text.
    if (EVP_EncryptFinal_ex(context.get(), out + kNonceBytes + written, &length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out + kNonceBytes + plain.size()) != 1)
        throw std::runtime_error("AES-GCM: sealing failed");
    return sealed;
}

std::optional<QByteArray> TokenCipher::open(const QByteArray& sealed, const QByteArray& associatedData) const
{
    // Keeps the length below from going negative; exactly 28 bytes is a valid seal of an empty
    // text.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const auto* in = bytes(sealed);
    const qsizetype cipherLength = sealed.size() - kNonceBytes - kTagBytes;
    QByteArray plain(cipherLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // A copy, because the control call takes a non-const pointer.
    QByteArray tag = sealed.right(kTagBytes);

    CipherContext context = newContext();
    int length = 0;
    // The nonce is read from the front of the sealed bytes. The expected tag must be set before
    // the final call, which compares against it.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key_), in) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(associatedData),
                             static_cast<int>(associatedData.size())) != 1
        || EVP_DecryptUpdate(context.get(), out, &length, in + kNonceBytes, static_cast<int>(cipherLength)) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    const int written = length;
    // The tag is checked here: anything changed, or another key, fails.
    if (EVP_DecryptFinal_ex(context.get(), out + written, &length) != 1)
        return std::nullopt;
    // Until the final call succeeds these bytes are unverified, so no earlier return hands them
    // out.
    return plain;
}

}  // namespace tillora
