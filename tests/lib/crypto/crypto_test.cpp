/*
 * Runs a table of byte-string pairs through constantTimeEquals in both argument orders, expecting
 * the answer that plain equality would give.
 */
#include <gtest/gtest.h>

#include "crypto/crypto.h"

using namespace tillora;

TEST(CryptoTest, ConstantTimeEqualsAnswersLikePlainEquality)
{
    struct Case {
        QByteArray a, b;
        bool equal;
    };
    // The pair with a NUL byte passes its length of 3, so the byte after the NUL, where b and c
    // differ, takes part.
    const Case cases[] = {
        {"", "", true},
        {"a", "a", true},
        {"token", "token", true},
        {"token", "tokeN", false},
        {"Token", "token", false},
        {"token", "token ", false},
        {"", "x", false},
        {QByteArray("a\0b", 3), QByteArray("a\0c", 3), false},
        {QByteArray(64, 'f'), QByteArray(64, 'f'), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(constantTimeEquals(c.a, c.b), c.equal) << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_EQ(constantTimeEquals(c.b, c.a), c.equal);
    }
}
