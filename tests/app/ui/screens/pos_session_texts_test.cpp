// The cash-session screens' reading of money values, their differences, the
// failure texts of open and close, and the close dialog's arithmetic.
#include "ui/screens/pos_session_texts.h"

#include <gtest/gtest.h>

#include "data/remote/api_exception.h"
#include "ui/screens/pos_session_close_figures.h"
#include "ui/widgets/material_icon.h"

using namespace tillora;

namespace {

// The same functions are run in both languages, so a wording that ignores its locale argument
// shows up in the Arabic checks.
const AppLocalizations en(QStringLiteral("en"));
const AppLocalizations ar(QStringLiteral("ar"));


// A formatted text that is not empty wins; otherwise the amount is written out, so an empty
// formatted beside 12.5 gives "12.5". Only a JSON number counts as an amount: the text "4" can be
// shown but gives no value to calculate with.
TEST(PosSessionTextsTest, MoneyTextAndAmountReadMoneyObjectsNumbersAndTexts)
{
    struct Case {
        const char* json;
        std::optional<QString> text;
        std::optional<double> amount;
    };
    const Case cases[] = {
        {R"({"formatted":"","amount":12.5})", QStringLiteral("12.5"), 12.5},
        {R"({"formatted":"12.50","amount":12.5})", QStringLiteral("12.50"), 12.5},
        {R"({"formatted":"USD 7.00","amount":7})", QStringLiteral("USD 7.00"), 7},
        {R"({"amount":3})", QStringLiteral("3"), 3},
        {R"({"currency":"USD"})", std::nullopt, std::nullopt},
        {R"({"amount":"4"})", QStringLiteral("4"), std::nullopt},
        {"7", QStringLiteral("7"), 7},
        {"0.1", QStringLiteral("0.1"), 0.1},
        {R"("")", std::nullopt, std::nullopt},
        {R"("twelve")", QStringLiteral("twelve"), std::nullopt},
        {"null", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const Json value = Json::parse(c.json);
        // A bare number is written in its short decimal form: 0.1 must read "0.1", not the longer
        // binary value behind it.
        EXPECT_EQ(posMoneyText(&value), c.text) << c.json;
        EXPECT_EQ(posMoneyAmount(&value), c.amount) << c.json;
    }
    // A null pointer reads like a JSON null: no text and no amount.
    EXPECT_EQ(posMoneyText(nullptr), std::nullopt);
    EXPECT_EQ(posMoneyAmount(nullptr), std::nullopt);
}

// The sign picks the look, and one cent either way is enough for Over or Short. Negative zero
// compares equal to zero and has to land on Exact.
TEST(PosSessionTextsTest, TheDifferenceLooksExactOverOrShort)
{
    struct Case {
        double difference;
        const char* label;
        QRgb background;
        QRgb foreground;
        char16_t icon;
    };
    const Case cases[] = {
        {0, "Exact", 0xFFE3F5EC, 0xFF187A4C, glyphs::checkCircle},
        {-0.0, "Exact", 0xFFE3F5EC, 0xFF187A4C, glyphs::checkCircle},
        {0.01, "Over", 0xFFFFF3D6, 0xFF8A5300, glyphs::arrowUpward},
        {-0.01, "Short", 0xFFFDE8E8, 0xFFB42A2A, glyphs::arrowDownward},
    };
    for (const Case& c : cases) {
        const DifferenceLook look = posDifferenceLook(en, c.difference);
        EXPECT_EQ(look.label, QLatin1String(c.label)) << c.difference;
        // A QColor made from a QRgb ignores the alpha byte and is opaque, so the look's own
        // colours must be opaque to compare equal.
        EXPECT_EQ(look.background, QColor(c.background)) << c.difference;
        EXPECT_EQ(look.foreground, QColor(c.foreground)) << c.difference;
        EXPECT_EQ(look.icon, c.icon) << c.difference;
    }
    EXPECT_EQ(posDifferenceLook(ar, -1).label, QStringLiteral("عجز"));

    // The label is joined to the money text only if the value carries a numeric amount, here -5;
    // the text keeps its own sign beside the word.
    const Json shortCount = Json::parse(R"({"formatted":"-5.00","amount":-5})");
    EXPECT_EQ(posWordedDifference(en, &shortCount), QStringLiteral("-5.00 · Short"));
    const Json bare = Json::parse(R"("not a number")");
    EXPECT_EQ(posWordedDifference(en, &bare), QStringLiteral("not a number")) << "no look without an amount";
    EXPECT_EQ(posWordedDifference(en, nullptr), std::nullopt);
}

// Network and unauthorized errors have fixed wordings, and so do http errors with status 403 or
// 400. The remaining rows pass the error's own message through. Of these rows only the 403 reads
// differently for opening and closing.
TEST(PosSessionTextsTest, AFailedOpenOrCloseIsWordedByItsKindAndStatus)
{
    struct Case {
        std::exception_ptr error;
        const char* opening;
        const char* closing;
    };
    // The status is empty by default because a network failure has no HTTP reply, and one row
    // needs an http error without a status.
    const auto api = [](ApiErrorKind kind, const char* message, std::optional<int> status = std::nullopt) {
        return std::make_exception_ptr(ApiException(kind, QString::fromUtf8(message), status));
    };
    const Case cases[] = {
        {std::make_exception_ptr(std::runtime_error("disk on fire")), "disk on fire", "disk on fire"},
        {api(ApiErrorKind::network, "timeout"), "Could not reach the server — try again",
         "Could not reach the server — try again"},
        {api(ApiErrorKind::unauthorized, "Unauthenticated.", 401), "Sign in again", "Sign in again"},
        {api(ApiErrorKind::http, "Forbidden", 403), "You are not allowed to open a session — ask a manager",
         "You are not allowed to close this session"},
        {api(ApiErrorKind::http, "Bad", 400), "This session is already closed", "This session is already closed"},
        {api(ApiErrorKind::http, "The register is busy.", 422), "The register is busy.", "The register is busy."},
        {api(ApiErrorKind::http, "No status at all"), "No status at all", "No status at all"},
        {api(ApiErrorKind::server, "Server Error", 500), "Server Error", "Server Error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionErrorText(en, c.error, false), QString::fromUtf8(c.opening));
        EXPECT_EQ(sessionErrorText(en, c.error, true), QString::fromUtf8(c.closing));
    }
    // Rows are picked by position: 3 is the 403 and 0 the runtime_error. A row inserted above them
    // changes what these two lines check.
    EXPECT_EQ(sessionErrorText(ar, cases[3].error, true), QStringLiteral("غير مسموح لك بإغلاق هذا السجل"));
    EXPECT_EQ(sessionErrorText(ar, cases[0].error, true), QStringLiteral("disk on fire")) << "not translated";
}

// Spaces around the number are trimmed, and the digits may be missing on one side of the point. A
// comma is refused, since "12,5" and "1,000" use it with different meanings. Signs and exponents
// are refused too, although a general number parser would take "-3" and "1e3".
TEST(PosSessionTextsTest, AnAmountIsReadWithAPointOnly)
{
    struct Case {
        const char* typed;
        std::optional<double> read;
    };
    const Case cases[] = {
        {" 12.5 ", 12.5}, {"0", 0},           {"100", 100},         {".5", 0.5},          {"7.", 7},
        {"", std::nullopt}, {"   ", std::nullopt}, {"1.2.3", std::nullopt}, {"12,5", std::nullopt},
        {"1,000", std::nullopt}, {"-3", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSessionAmount(QString::fromLatin1(c.typed)), c.read) << '"' << c.typed << '"';
}

// The precision is an upper limit on the decimals: 1234.5 keeps one of its two. Rounding carries
// into the grouping, so 999.999 at two decimals becomes 1000.00 and reads "1,000".
TEST(PosSessionTextsTest, TheDialogsMoneyTextGroupsAndDropsTrailingZeros)
{
    // The flag puts the currency behind the number; a default style writes no currency at all.
    const MoneyStyle before{QStringLiteral("USD"), false};
    const MoneyStyle after{QStringLiteral("JOD"), true};
    EXPECT_EQ(sessionMoneyText(1234.5, 2, before), QStringLiteral("USD 1,234.5"));
    EXPECT_EQ(sessionMoneyText(12, 2, before), QStringLiteral("USD 12"));
    EXPECT_EQ(sessionMoneyText(1234567.125, 3, after), QStringLiteral("1,234,567.125 JOD"));
    EXPECT_EQ(sessionMoneyText(-0.1, 2, MoneyStyle{}), QStringLiteral("-0.1"));
    EXPECT_EQ(sessionMoneyText(-0.001, 2, MoneyStyle{}), QStringLiteral("0")) << "a negative zero reads as 0";
    EXPECT_EQ(sessionMoneyText(999.999, 2, MoneyStyle{}), QStringLiteral("1,000"));
}

TEST(PosSessionTextsTest, TheCloseArithmeticFollowsThePreviewThenTheConfiguration)
{
    // The two sources disagree on both values, so each result shows which one was read. The
    // configuration's 3.0 is a floating-point number and must still come out as the integer 3.
    const Json preview = Json::parse(R"({"expected_cash":{"formatted":"$100.10","amount":100.1,"precision":2,"currency":"USD"}})");
    const Json config = Json::parse(R"({"currency":"JOD","currency_precision":3.0})");
    EXPECT_EQ(close_figures::precision(preview, config), 2);
    EXPECT_EQ(close_figures::precision(Json::object(), config), 3);
    // With neither source the precision falls back to 2, while the currency further down stays
    // empty.
    EXPECT_EQ(close_figures::precision(Json::object(), Json::object()), 2);
    EXPECT_EQ(close_figures::currency(preview, config), QStringLiteral("USD"));
    EXPECT_EQ(close_figures::currency(Json::object(), config), QStringLiteral("JOD"));
    EXPECT_EQ(close_figures::currency(Json::object(), Json::object()), QString());

    const Json hundred = Json::parse(R"({"expected_cash":{"amount":100,"precision":2}})");
    struct Difference {
        const Json* preview;
        std::optional<double> counted;
        std::optional<double> difference;
    };
    const Json none = Json::object();
    // The difference is counted minus expected, rounded to two decimals. In doubles 100.2 - 100.1
    // is slightly more than 0.1, so the exact comparison below holds only after rounding. A
    // missing count or expected amount gives no difference, which is not the same as zero.
    const Difference differences[] = {
        {&hundred, 100, 0.0},        {&hundred, 100.004, 0.0}, {&hundred, 99.996, 0.0}, {&preview, 100, -0.1},
        {&preview, 100.2, 0.1},      {&hundred, std::nullopt, std::nullopt},            {&none, 100, std::nullopt},
    };
    for (const Difference& d : differences) {
        const std::optional<double> got = close_figures::difference(d.counted, *d.preview, 2);
        EXPECT_EQ(got, d.difference) << d.counted.value_or(-1);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check: 99.996 against
        // 100 rounds to -0.0 unless the zero is normalised.
        if (got && *got == 0)
            EXPECT_FALSE(std::signbit(*got)) << "never -0";
    }

    struct Carry {
        CarryMode mode;
        std::optional<double> counted;
        const char* typed;
        CarryAmount expected;
    };
    // The flag in the expected pair tells whether the amount can stand. Carrying nothing stands
    // even without a count, while carrying all needs one. A specific amount may equal the count
    // but not exceed it: 250 of 250 stands, 250.01 is still returned but refused, and without a
    // count even 10 is refused.
    const Carry carries[] = {
        {CarryMode::none, 250, "", {std::nullopt, true}},
        {CarryMode::none, std::nullopt, "", {std::nullopt, true}},
        {CarryMode::all, 250, "", {250, true}},
        {CarryMode::all, std::nullopt, "", {std::nullopt, false}},
        {CarryMode::specific, 250, "250", {250, true}},
        {CarryMode::specific, 250, "0", {0, true}},
        {CarryMode::specific, 250, "250.01", {250.01, false}},
        {CarryMode::specific, 250, "fifty", {std::nullopt, false}},
        {CarryMode::specific, std::nullopt, "10", {10, false}},
    };
    for (const Carry& c : carries)
        EXPECT_EQ(close_figures::carryAmount(c.mode, c.counted, QString::fromLatin1(c.typed)), c.expected)
            << int(c.mode) << ' ' << c.typed;

    // The style is taken from the way the preview's expected cash is already formatted, so
    // "$100.10" and the currency decide it together.
    EXPECT_EQ(close_figures::moneyStyle(preview, QStringLiteral("USD")), MoneyStyle::of(QStringLiteral("$100.10"), QStringLiteral("USD")));
}

}  // namespace
