/*
 * Checks how text typed into a form becomes a JSON number or a plain integer. Text that is not
 * wholly a number gives no value instead of a partial one, and outer spaces are ignored.
 */
#include "ui/admin/form_number.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(FormNumber, IntegersStayApartFromRealsAndWhatHasNoJsonFormIsNoNumber)
{
    struct Case {
        const char* text;
        std::optional<Json> number;
    };
    // A point or an exponent makes a real, even for a whole value: "12.0" stays 12.0 and "1e3" is
    // 1000.0. Infinity and NaN are refused because JSON cannot write them.
    const Case cases[] = {
        {"12", Json(12)},
        {" 12 ", Json(12)},
        {"-3", Json(-3)},
        {"+4", Json(4)},
        {"007", Json(7)},
        {"12.50", Json(12.5)},
        {"2.5", Json(2.5)},
        {".5", Json(0.5)},
        {"12.0", Json(12.0)},
        {"1e3", Json(1000.0)},
        {"99999999999999999999", Json(1e20)},  // past 64 bits: a real
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1,5", std::nullopt},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"Infinity", std::nullopt},
        {"-inf", std::nullopt},
        {"1e400", std::nullopt},  // overflows to infinity
        {"٣", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Json> read = readFormNumber(QString::fromUtf8(c.text));
        ASSERT_EQ(read.has_value(), c.number.has_value()) << c.text;
        if (read) {
            // nlohmann's == treats 12 and 12.0 as equal, so the written form and the integer flag
            // are compared instead.
            EXPECT_EQ(read->dump(), c.number->dump()) << c.text;
            EXPECT_EQ(read->is_number_integer(), c.number->is_number_integer()) << c.text;
        }
    }
}

TEST(FormNumber, AnIntegerIsOnlyWholeDigits)
{
    EXPECT_EQ(readFormInteger(QStringLiteral("7")), 7);
    EXPECT_EQ(readFormInteger(QStringLiteral(" -7 ")), -7);
    EXPECT_EQ(readFormInteger(QStringLiteral("7.0")), std::nullopt);
    EXPECT_EQ(readFormInteger(QStringLiteral("x7")), std::nullopt);
    EXPECT_EQ(readFormInteger(QStringLiteral("-")), std::nullopt);
    // Too large for an integer gives nothing here, while readFormNumber() turns the same digits
    // into a real.
    EXPECT_EQ(readFormInteger(QStringLiteral("99999999999999999999")), std::nullopt);
}

}  // namespace
}  // namespace tillora
