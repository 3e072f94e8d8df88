/*
 * Checks how money() writes a double as text: the currency, a space, then the number rounded to
 * the given decimals. Rounding works on the exact binary value a double holds, so a result can
 * differ from rounding the decimal in the source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/money_text.h"

using namespace tillora;

TEST(MoneyTest, WritesTheExactValueRoundedHalfAwayFromZero)
{
    // The currency is trimmed, and a blank one leaves no space in front. A negative precision acts
    // as 0, so 1.25 at -1 gives "1". A negative value that rounds to zero keeps its sign.
    struct Case {
        double value;
        const char* currency;
        int precision;
        const char* expected;
    } cases[] = {
        {1500, "IQD", 0, "IQD 1500"},
        {12.5, "", 2, "12.50"},
        {-3.456, "", 2, "-3.46"},
        {7, "   ", 2, "7.00"},
        {1234567.891, "", 2, "1234567.89"},
        {2.5, " $ ", 2, "$ 2.50"},
        // Ties on values the double holds exactly go away from zero...
        {0.125, "", 2, "0.13"},
        {-0.125, "", 2, "-0.13"},
        {2.5, "", 0, "3"},
        {-2.5, "", 0, "-3"},
        {0.5, "", 0, "1"},
        {1.0625, "", 3, "1.063"},
        // ...while decimal "ties" that are stored just below or above are not ties.
        {2.675, "", 2, "2.67"},
        {1.005, "", 2, "1.00"},
        {1.015, "", 2, "1.01"},
        {0.285, "", 2, "0.28"},
        {1.045, "", 2, "1.04"},
        {8.345, "", 2, "8.35"},
        // Carries run through every digit.
        {9.995, "", 2, "9.99"},
        {9.9951, "", 2, "10.00"},
        {999.5, "", 0, "1000"},
        {0.0, "", 2, "0.00"},
        {-0.001, "", 2, "-0.00"},
        {1e21, "", 0, "1000000000000000000000"},
        {5e-324, "", 3, "0.000"},
        {0.1, "", 20, "0.10000000000000000555"},
        {1.25, "", -1, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money(c.value, QString::fromUtf8(c.currency), c.precision), QString::fromUtf8(c.expected))
            << c.value << " precision " << c.precision;
    }
    // Values that are not finite become words, still after the currency if there is one.
    EXPECT_EQ(money(std::nan("")), "NaN");
    EXPECT_EQ(money(-std::numeric_limits<double>::infinity(), "IQD"), "IQD -Infinity");
}
