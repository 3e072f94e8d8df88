/*
 * Pits the cipher for remembered sign-in tokens against a second computation of the same formula.
 * A PIN and a random salt give a key; the key gives a verifier, which tells whether a PIN is
 * right, and a keystream, which is XORed with the token. The helpers rebuild these from the stored
 * salt, and the tests compare them, damage single parts or feed the cipher chosen bytes.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "data/saved_user_cipher.h"

using namespace tillora;

namespace {

// The key, verifier and keystream written out again from the formula with
// Qt's own SHA-256, so a slip in the production code can't hide in both.
QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The first hash takes the prefix, PIN and salt, then 20000 rounds hash the previous result with
// the salt, 20001 hashes in all. Changing the prefix, count or order in production would make
// tokens already stored undecipherable.
QByteArray keyByFormula(const QByteArray& pin, const QByteArray& salt)
{
    QByteArray k = sha(QByteArray("qarth.kdfx:") + pin + salt);
    for (int i = 0; i < 20000; ++i)
        k = sha(k + salt);
    return k;
}

QByteArray decipherByFormula(const QByteArray& data, const QByteArray& key)
{
    QByteArray out = data;
    for (int i = 0; i < data.size(); ++i) {
        const quint32 n = quint32(i / 32);
        QByteArray counter(4, '\0');
        // Lowest byte first: block 1 counts as 01 00 00 00 and block 258 as 02 01 00 00.
        for (int b = 0; b < 4; ++b)
            counter[b] = char((n >> (8 * b)) & 0xFF);
        const QByteArray block = sha(key + counter);
        out[i] = char(data[i] ^ block[i % 32]);
    }
    return out;
}

TEST(SavedUserCipherTest, StoredTokenDecryptsUnderTheKeyDerivedFromTheFormula)
{
    // Greek letters take two bytes each in UTF-8, so a length counted in characters would show up
    // below, and the text runs past the first 32-byte block.
    const QString token = QStringLiteral("71|tok-εναλλακτικό-token-with-more-than-32-bytes");
    const SavedUser user = encryptSavedUser(QStringLiteral("Sara@Demo"), token, QStringLiteral("4821"),
                                            QStringLiteral("Sara"));

    const QByteArray salt = QByteArray::fromBase64(user.salt.toLatin1());
    ASSERT_EQ(salt.size(), 16);
    EXPECT_EQ(user.salt.size(), 24);
    const QByteArray key = keyByFormula("4821", salt);
    EXPECT_EQ(user.pinHash, QString::fromLatin1(sha(key + "pinchk").toHex()));

    const QByteArray enciphered = QByteArray::fromBase64(user.encToken.toLatin1());
    EXPECT_EQ(enciphered.size(), token.toUtf8().size()) << "as many enciphered bytes as token bytes";
    EXPECT_NE(enciphered, token.toUtf8());
    EXPECT_EQ(QString::fromUtf8(decipherByFormula(enciphered, key)), token);

    EXPECT_EQ(user.identifier, QStringLiteral("Sara@Demo"));
    EXPECT_EQ(user.cashierName, QStringLiteral("Sara"));
    EXPECT_EQ(decryptToken(user, QStringLiteral("4821")), token);
}

TEST(SavedUserCipherTest, WrongPinOrDamagedPartsGiveNothing)
{
    const SavedUser user = encryptSavedUser(QStringLiteral("a"), QStringLiteral("secret-token"),
                                            QStringLiteral("1111"), std::nullopt);
    EXPECT_EQ(decryptToken(user, QStringLiteral("1112")), std::nullopt);

    // Each case spoils one field of a fresh copy. The changed salt is still good Base64 of 16
    // bytes, so it fails through the different key it gives; the capitals fail because the
    // verifier is compared as lower-case hex text.
    struct Case {
        const char* name;
        void (*damage)(SavedUser&);
    } cases[] = {
        {"salt not Base64", [](SavedUser& u) { u.salt = QStringLiteral("!!notbase64!!"); }},
        {"salt changed", [](SavedUser& u) { u.salt = QString::fromLatin1(QByteArray(16, 'x').toBase64()); }},
        {"verifier empty", [](SavedUser& u) { u.pinHash.clear(); }},
        {"verifier in capitals", [](SavedUser& u) { u.pinHash = u.pinHash.toUpper(); }},
        {"token not Base64", [](SavedUser& u) { u.encToken = QStringLiteral("@@@@"); }},
    };
    for (const auto& c : cases) {
        SavedUser damaged = user;
        c.damage(damaged);
        EXPECT_EQ(decryptToken(damaged, QStringLiteral("1111")), std::nullopt) << c.name;
    }
}

TEST(SavedUserCipherTest, TokenThatDeciphersToBadUtf8GivesNothing)
{
    SavedUser user = encryptSavedUser(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("2222"), std::nullopt);
    const QByteArray key = keyByFormula("2222", QByteArray::fromBase64(user.salt.toLatin1()));
    // Ciphering these bytes under the right key leaves the verifier valid, so decryption gets past
    // the PIN check and stops at the UTF-8 decoding, where 0xFF can't occur.
    user.encToken = QString::fromLatin1(savedUserCipher(QByteArray("\xff\xfe", 2), key).toBase64());
    EXPECT_EQ(decryptToken(user, QStringLiteral("2222")), std::nullopt);
}

TEST(SavedUserCipherTest, EmptyEncipheredTokenGivesEmptyText)
{
    SavedUser user = encryptSavedUser(QStringLiteral("a"), QString(), QStringLiteral("3333"), std::nullopt);
    EXPECT_TRUE(user.encToken.isEmpty());
    const auto token = decryptToken(user, QStringLiteral("3333"));
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(token->isEmpty());
}

TEST(SavedUserCipherTest, KeystreamUsesLittleEndianBlockCounters)
{
    const QByteArray key = sha("any key");
    const QByteArray data(45, '\0');  // 45 bytes: blocks 0 and 1
    // Zero bytes XORed with the keystream leave the keystream itself, so the output can be
    // compared with the hashes: 32 bytes of block 0, then 13 of block 1.
    const QByteArray stream = savedUserCipher(data, key);
    EXPECT_EQ(stream.left(32), sha(key + QByteArray("\x00\x00\x00\x00", 4)));
    EXPECT_EQ(stream.mid(32), sha(key + QByteArray("\x01\x00\x00\x00", 4)).left(13));
    const QByteArray text("round trip through the same keystream twice");
    EXPECT_EQ(savedUserCipher(savedUserCipher(text, key), key), text);
}

TEST(SavedUserCipherTest, TwoSavesOfTheSameAccountDiffer)
{
    // The input is identical, so the differences come from the salt drawn anew for each save,
    // through the key into verifier and ciphertext.
    const auto a = encryptSavedUser(QStringLiteral("a"), QStringLiteral("tok"), QStringLiteral("0000"), std::nullopt);
    const auto b = encryptSavedUser(QStringLiteral("a"), QStringLiteral("tok"), QStringLiteral("0000"), std::nullopt);
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.pinHash, b.pinHash);
    EXPECT_NE(a.encToken, b.encToken);
}

}  // namespace
