/*
 * Feeds raw percent-encoded path segments to decodePathSegment and compares each answer with the
 * expected text, or with nullopt where the segment must be refused.
 */
#include <gtest/gtest.h>

#include "http/url_path.h"

using namespace tillora;

TEST(UrlPathTest, DecodesASegmentOnlyWhenEveryEscapeAndTheUtf8AreWellFormed)
{
    struct Case {
        QByteArray sent;
        std::optional<QString> decoded;
    };
    // An empty segment is valid and decodes to an empty string, not to nullopt. A plus stays a
    // plus, and decoded text may itself hold "/" or "..".
    const Case cases[] = {
        {"tables", QStringLiteral("tables")},
        {"", QString()},
        {"a%2Fb", QStringLiteral("a/b")},
        {"%2e%2E", QStringLiteral("..")},
        {"caf%C3%A9", QStringLiteral("café")},
        {"%D8%B7%D8%A7%D9%88%D9%84%D8%A9", QStringLiteral("طاولة")},
        {"a+b", QStringLiteral("a+b")},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"abc%", std::nullopt},
        {"%zz", std::nullopt},
        {"%4g", std::nullopt},
        {"%FF", std::nullopt},       // not UTF-8
        {"%C3", std::nullopt},       // cut short
        {"%C0%AF", std::nullopt},    // an overlong "/"
        {"%ED%A0%80", std::nullopt}, // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodePathSegment(c.sent), c.decoded) << c.sent.toStdString();
}
