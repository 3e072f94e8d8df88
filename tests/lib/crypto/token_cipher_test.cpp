/*
 * Seals short texts under freshly made keys and opens them again. Opening gives back the text when
 * key, associated data and bytes all match what was sealed, and a false result otherwise.
 */
#include <gtest/gtest.h>

#include "crypto/token_cipher.h"

using namespace tillora;

TEST(TokenCipherTest, OpensWhatItSealedWithAFreshNonceEachTime)
{
    const TokenCipher cipher(TokenCipher::makeKey());
    const QByteArray plain("cloud bearer token \xc3\xa9");
    const QByteArray first = cipher.seal(plain, "session-a");
    const QByteArray second = cipher.seal(plain, "session-a");
    // The accented letter takes two bytes, so 21 bytes of text lie between the nonce and the tag.
    EXPECT_EQ(first.size(), TokenCipher::kNonceBytes + plain.size() + TokenCipher::kTagBytes);
    EXPECT_NE(first.left(TokenCipher::kNonceBytes), second.left(TokenCipher::kNonceBytes));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(plain));
    EXPECT_EQ(cipher.open(first, "session-a"), plain);
    EXPECT_EQ(cipher.open(second, "session-a"), plain);
    // An empty text opens to a result that holds no bytes, which differs from the empty result of
    // a refusal.
    EXPECT_EQ(cipher.open(cipher.seal({}, "x"), "x"), QByteArray());
}

TEST(TokenCipherTest, RefusesAnythingChangedOrOpenedInAnotherContext)
{
    const TokenCipher cipher(TokenCipher::makeKey());
    const QByteArray sealed = cipher.seal("secret", "session-a");
    EXPECT_FALSE(cipher.open(sealed, "session-b")) << "other associated data";
    EXPECT_FALSE(TokenCipher(TokenCipher::makeKey()).open(sealed, "session-a")) << "other key";
    // Flips one bit in the first nonce byte, in the first byte after the nonce and in the last
    // byte.
    for (qsizetype at : {qsizetype(0), qsizetype(TokenCipher::kNonceBytes), sealed.size() - 1}) {
        QByteArray changed = sealed;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_FALSE(cipher.open(changed, "session-a")) << "byte " << at;
    }
    // One byte less than the nonce and tag need, even for an empty text.
    EXPECT_FALSE(cipher.open(sealed.left(TokenCipher::kNonceBytes + TokenCipher::kTagBytes - 1), "session-a"));
    EXPECT_THROW(TokenCipher(QByteArray(16, 'k')), std::invalid_argument);
}
