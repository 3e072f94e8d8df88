/*
 * Pins down the exact text formatOfflineMoney gives for an amount, working from sample texts per
 * language instead of locale data. A sample supplies the text around the number and the group and
 * decimal marks; the amount is rounded to the precision and written into that pattern. When no
 * usable sample exists, the result is the currency code, a blank and the number with "," and "."
 * as marks. The first test covers rounding, signs and the choice of sample, and the second how the
 * marks are worked out from a sample alone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/pos/offline_money.h"

using namespace tillora;

namespace {

struct MoneyCase {
    const char* why;
    double amount;
    // Shows up in the result only when no sample can be used, as in "SAR 1,234.5"; otherwise the
    // sample's own sign is kept, whatever the code says.
    const char* currency;
    // Holds a list per language, the positive sample first and the negative one second. The text
    // "null" parses to a null value and stands for no examples at all.
    const char* examples;  // JSON
    const char* language;
    // Values outside 0 to 12 are brought to the nearest end: 20 gives twelve decimals and -3 gives
    // none.
    qint64 precision;
    const char* expected;
};

constexpr auto dollars = R"({"en": ["$1,234,567.89", "-$1,234,567.89"]})";
// German has no negative sample although English has one, so a negative German amount must use the
// currency code and not borrow the English pattern.
constexpr auto euros = R"({"de": ["1.234.567,89 €"], "en": ["$1,234,567.89", "-$1,234,567.89"]})";

// Building the JSON through dump() takes care of quoting, so a sample can be any UTF-8 text.
std::string sampleOnly(const char* sample)
{
    return Json{{"en", Json::array({sample})}}.dump();
}

void expectCases(const std::vector<MoneyCase>& cases)
{
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.why);
        const Json examples = Json::parse(c.examples);
        EXPECT_EQ(formatOfflineMoney(c.amount, QString::fromUtf8(c.currency), examples, QString::fromUtf8(c.language),
                                     c.precision),
                  QString::fromUtf8(c.expected));
    }
}

TEST(OfflineMoneyTest, TheRestaurantsOwnExamples)
{
    // Halves go to the even digit, judged on the amount after scaling by the precision. 0.125
    // becomes 12.5 and gives 0.12, while 2.675 becomes 267.5 and gives 2.68, although the stored
    // double lies slightly below 2.675. 1.015 becomes 101.4999… and stays at 1.01. The sign is
    // settled after rounding, so -0.001 is written "$0", not "-$0".
    expectCases({
        {"trailing zero dropped", 5.5, "USD", dollars, "en", 2, "$5.5"},
        {"grouped", 1234.5, "USD", dollars, "en", 2, "$1,234.5"},
        {"whole amount", 12, "USD", dollars, "en", 2, "$12"},
        {"zero", 0, "USD", dollars, "en", 2, "$0"},
        {"negative sample carries its sign", -3.25, "USD", dollars, "en", 2, "-$3.25"},
        {"exact half below an even digit", 0.125, "USD", dollars, "en", 2, "$0.12"},
        {"half above an odd digit", 0.135, "USD", dollars, "en", 2, "$0.14"},
        {"near half (100.4999…) at an even digit", 1.005, "USD", dollars, "en", 2, "$1"},
        {"near half (101.4999…) at an odd digit stays below", 1.015, "USD", dollars, "en", 2, "$1.01"},
        {"half at an odd digit goes up", 2.675, "USD", dollars, "en", 2, "$2.68"},
        {"precision 0, 2.5", 2.5, "USD", dollars, "en", 0, "$2"},
        {"precision 0, 3.5", 3.5, "USD", dollars, "en", 0, "$4"},
        {"large amount", 12345678901234.5, "USD", dollars, "en", 2, "$12,345,678,901,234.5"},
        {"prefix and suffix stay", 1234.5, "EUR", euros, "de", 2, "1.234,5 €"},
        {"no negative example", -1234.5, "EUR", euros, "de", 2, "EUR -1,234.5"},
        {"language without examples reads en", 1234.5, "USD", euros, "fr", 2, "$1,234.5"},
        {"language list of another shape reads en", 7, "USD", R"({"ar": "x", "en": ["$1.00"]})", "ar", 2, "$7"},
        {"no examples", 1234.5, "SAR", "null", "en", 2, "SAR 1,234.5"},
        {"no examples, negative", -7, "SAR", "{}", "en", 2, "SAR -7"},
        {"no examples, no currency", 1234.5, "", "null", "en", 2, "1,234.5"},
        {"sample without ASCII digits", 1234.5, "SAR", R"({"ar": ["١٬٢٣٤٫٥٠ ر.س"]})", "ar", 2, "SAR 1,234.5"},
        {"Arabic suffix", 1234.5, "SAR", R"({"ar": ["1,234.50 ر.س"]})", "ar", 2, "1,234.5 ر.س"},
        {"bracketed negative sample", -3.25, "USD", R"json({"en": ["$1.00", "($1,234.00)"]})json", "en", 2, "($3.25)"},
        {"precision 20 is 12", 1.0 / 3, "", "null", "en", 20, "0.333333333333"},
        {"negative precision is 0", 2.4, "", "null", "en", -3, "2"},
        {"rounds to zero: not negative", -0.001, "USD", dollars, "en", 2, "$0"},
        {"an overflow is not written as digits", std::numeric_limits<double>::infinity(), "SAR", dollars, "en", 2,
         "SAR inf"},
    });
}

// The marks come from the sample: the last separator is the decimal mark
// when there are three or more, two different ones, or a single one not
// followed by exactly three digits; group and decimal mark always differ.
TEST(OfflineMoneyTest, MarksReadFromTheSample)
{
    struct MarkCase {
        const char* sample;
        const char* expected;  // 1234567.25 at precision 2
    };
    // A sample showing only one kind of mark leaves the other to be derived: "12,50 €" makes the
    // comma decimal, so "." must group, and "1.234 kr" makes "." the group mark, so the decimal
    // mark is a comma. The amount has seven whole digits and two nonzero decimals, so both marks
    // appear in each result.
    const MarkCase cases[] = {
        {"SAR 12", "SAR 1,234,567.25"},              // none
        {"12.5", "1,234,567.25"},                    // one, two digits after: decimal
        {"12,50 €", "1.234.567,25 €"},               // one decimal comma: group "."
        {"1,234", "1,234,567.25"},                   // one before three digits: group
        {"1.234 kr", "1.234.567,25 kr"},             // group "." gives decimal ","
        {"1,234,567", "1,234,567.25"},               // the same mark twice: group
        {"1.234.567", "1.234.567,25"},               // likewise with "."
        {"1.234,5", "1.234.567,25"},                 // two different marks
        {"1 234,50 zł", "1 234 567,25 zł"},          // a blank as group mark
        {"$1,234,567.89", "$1,234,567.25"},          // three or more
        {"1.234.567,89 €", "1.234.567,25 €"},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.sample);
        // The currency "X" appears in no expected text, so a sample that was not used would show
        // up as a leading "X".
        EXPECT_EQ(formatOfflineMoney(1234567.25, QStringLiteral("X"), Json::parse(sampleOnly(c.sample)),
                                     QStringLiteral("en"), 2),
                  QString::fromUtf8(c.expected));
    }
}

}  // namespace
