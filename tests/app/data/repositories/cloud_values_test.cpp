/*
 * Feeds small JSON texts to the readers of cloud values and compares the result with a table,
 * where std::nullopt means the value is refused. Whole numbers go through a strict reader and a
 * truncating one side by side, so each row shows where the two differ. Reals have a table of their
 * own.
 */
#include <gtest/gtest.h>

#include "data/repositories/cloud_values.h"

using namespace tillora;

namespace {

TEST(CloudValuesTest, WholeNumberReadSafely)
{
    struct Case {
        const char* json;
        std::optional<qint64> expected;
        // Cutting goes toward zero, so -2.9 gives -2 and not -3. It applies to JSON numbers only:
        // the text "12.5" is refused by both readers, while the number 12.5 gives 12 here.
        std::optional<qint64> truncated;  // a real cut to its whole part
    };
    // The large values sit around the qint64 limit: 9223372036854775807 is the last that fits, and
    // one more is refused even when written as a real.
    const Case cases[] = {
        {"12", 12, 12},
        {"-3", -3, -3},
        {"12.0", 12, 12},
        {"\"12\"", 12, 12},
        {"\" 12 \"", 12, 12},
        {"12.5", std::nullopt, 12},
        {"-2.9", std::nullopt, -2},
        {"\"12.5\"", std::nullopt, std::nullopt},
        {"\"twelve\"", std::nullopt, std::nullopt},
        {"9223372036854775807", 9223372036854775807LL, 9223372036854775807LL},
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"1e30", std::nullopt, std::nullopt},
        {"9223372036854775808.0", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"[12]", std::nullopt, std::nullopt},
        {"{\"amount\": 12}", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = Json::parse(c.json);
        EXPECT_EQ(cloudWholeNumber(&value), c.expected);
        EXPECT_EQ(cloudNumberTruncated(&value), c.truncated);
    }
    EXPECT_EQ(cloudWholeNumber(nullptr), std::nullopt);
    EXPECT_EQ(cloudNumberTruncated(nullptr), std::nullopt);
}

TEST(CloudValuesTest, RealReadSafely)
{
    struct Case {
        const char* json;
        std::optional<double> expected;
    };
    // Text may be padded or use an exponent, but the result has to be finite: "1e400" is beyond
    // the range of a double and is refused like "inf".
    const Case cases[] = {
        {"12.5", 12.5},
        {"-3", -3},
        {"\" 1.5 \"", 1.5},
        {"\"1e3\"", 1000},
        {"\"nan\"", std::nullopt},
        {"\"inf\"", std::nullopt},
        {"\"-inf\"", std::nullopt},
        {"\"1e400\"", std::nullopt},
        {"\"twelve\"", std::nullopt},
        {"true", std::nullopt},
        {"[12]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = Json::parse(c.json);
        EXPECT_EQ(cloudDouble(&value), c.expected);
    }
    EXPECT_EQ(cloudDouble(nullptr), std::nullopt);
}

}  // namespace
