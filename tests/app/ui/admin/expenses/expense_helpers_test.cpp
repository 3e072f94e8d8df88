// The expense pages' small helpers.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/admin/expenses/expense_draft.h"
#include "ui/admin/expenses/expense_money.h"
#include "ui/admin/expenses/expense_status.h"
#include "ui/admin/status_pill.h"
#include "ui/localization.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::expenses {
namespace {

// The cloud's own formatted text serves as a sample: it decides whether the currency stands before
// or after the number, which is then written with grouped thousands and no trailing zeros. So
// 1234.5 in the style of "1,000.00 SAR" gives "1,234.5 SAR", and in the style of "$1,000.00" it
// gives "$ 1,234.5", with a space the sample lacks.
TEST(ExpenseMoneyTest, AmountsOfTheTillAreWrittenInTheCloudsStyle)
{
    // Precision is an upper limit on decimals, not a fixed count: 999.999 at 2 rounds up to
    // "1,000", 1000.125 at 0 becomes "1,000", and 105 at 2 stays "105". A currency without a
    // sample goes in front, as in "JOD 50", and a null style leaves the bare number.
    const struct {
        double amount;
        const char* style;
        const char* text;
    } cases[] = {
        {1234.5, R"({"formatted": "1,000.00 SAR", "currency": "SAR", "precision": 2})", "1,234.5 SAR"},
        {1234.5, R"({"formatted": "$1,000.00", "precision": 2})", "$ 1,234.5"},
        {1234567, R"({"formatted": "", "currency": "", "precision": 2})", "1,234,567"},
        {12, R"({"formatted": "", "currency": ""})", "12"},
        {-0.25, R"({"formatted": "", "currency": "", "precision": 2})", "-0.25"},
        {-1234.5, R"({"formatted": "1.00 SAR"})", "-1,234.5 SAR"},
        {105, R"({"formatted": "", "currency": "", "precision": 2})", "105"},
        {1000.125, R"({"formatted": "IQD 1,000", "precision": 0})", "IQD 1,000"},
        {999.999, R"({"formatted": "", "precision": 2})", "1,000"},
        {50, R"({"currency": "JOD", "precision": 3})", "JOD 50"},
        {7.5, R"(null)", "7.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_clientMoney(c.amount, Json::parse(c.style)), QString::fromUtf8(c.text)) << c.amount << " " << c.style;
}

TEST(ExpenseStatusTest, ColoursTintsAndPills)
{
    // Besides "unpaid" itself, an overdue row, a status that is a number and a row without the key
    // all end in the same red, so a malformed row does not pass for a settled one.
    const struct {
        const char* row;
        QRgb color;
        QRgb tint;
    } cases[] = {
        {R"({"payment_status": "paid"})", 0xFF187A4C, 0xFFE3F5EC},
        {R"({"payment_status": "partially_paid"})", 0xFF8A5300, 0xFFFFF3D6},
        {R"({"payment_status": "unpaid"})", 0xFFB42A2A, 0xFFFDE8E8},
        {R"({"payment_status": "overdue"})", 0xFFB42A2A, 0xFFFDE8E8},
        {R"({"payment_status": 3})", 0xFFB42A2A, 0xFFFDE8E8},
        {R"({})", 0xFFB42A2A, 0xFFFDE8E8},
    };
    for (const auto& c : cases) {
        const Json row = Json::parse(c.row);
        EXPECT_EQ(_payStatusColor(row).rgba(), c.color) << c.row;
        // The tint is looked up from the colour, not from the row, so changing a status colour
        // without its tint breaks this check. Both values are 0xAARRGGBB with the alpha included.
        EXPECT_EQ(_tintFor(_payStatusColor(row)).rgba(), c.tint) << c.row;
    }

    // No parent widget is passed in, so the unique_ptr has to free the chip. The row brings no
    // label of its own, which is why "overdue" reads "Unpaid".
    std::unique_ptr<TiloStatusChip> chip(
        paymentStatusChip(Json::parse(R"({"payment_status": "overdue"})"), AppLocalizations::english()));
    EXPECT_EQ(chip->label(), "Unpaid");
    EXPECT_EQ(chip->colors().foreground.rgba(), 0xFFB42A2Au);
    EXPECT_EQ(chip->colors().dot.rgba(), 0xFFB42A2Au);
    EXPECT_EQ(chip->colors().background.rgba(), 0xFFFDE8E8u);
}

// Each check fills its own field of the errors and none stops the others, so one draft can report
// two problems together, such as a missing paid amount and a missing source.
TEST(ExpenseDraftTest, EveryFailingCheckShowsAtOnce)
{
    const std::optional<QString> none;
    const QString valid = QStringLiteral("Enter a valid amount");
    const QString chooseSource = QStringLiteral("Choose the payment source");
    const QString required = QStringLiteral("Paid amount is required for a partial payment");
    const QString less = QStringLiteral("Paid amount must be less than the total");
    // The total is amount plus tax, here 100 + 15 = 115, and a partial payment must stay strictly
    // below it: 115 is refused, 114.99 passes. A zero, empty or negative paid amount counts as
    // missing. An amount that cannot be read sets no bound, so "abc" with 50 paid reports the
    // amount alone.
    const struct {
        const char* amount;
        const char* tax;
        const char* status;
        const char* paid;
        bool source;
        std::optional<QString> amountError, paidError, sourceError;
    } cases[] = {
        {"0", "", "unpaid", "", false, none, none, none},
        {"12.5", "", "unpaid", "", false, none, none, none},
        {"-5", "", "unpaid", "", false, valid, none, none},
        {"abc", "", "unpaid", "", false, valid, none, none},
        {"", "", "unpaid", "", false, valid, none, none},
        {"100", "", "paid", "", false, none, none, chooseSource},
        {"100", "", "paid", "", true, none, none, none},
        {"100", "15", "partially_paid", "115", true, none, less, none},
        {"100", "15", "partially_paid", "114.99", true, none, none, none},
        {"100", "15", "partially_paid", "0", true, none, required, none},
        {"100", "15", "partially_paid", "", true, none, required, none},
        {"100", "", "partially_paid", "-1", false, none, required, chooseSource},
        {"abc", "", "partially_paid", "50", true, valid, none, none},
        {"-10", "", "partially_paid", "5", true, valid, less, none},  // a negative amount still bounds it
    };
    for (const auto& c : cases) {
        ExpenseDraft draft;
        draft.amount = QString::fromLatin1(c.amount);
        draft.tax = QString::fromLatin1(c.tax);
        draft.paymentStatus = QString::fromLatin1(c.status);
        draft.paidAmount = QString::fromLatin1(c.paid);
        // Without a source, paid and partially paid expenses get an error, while unpaid ones do
        // not.
        if (c.source)
            draft.source = QStringLiteral("administration");
        const ExpenseErrors errors = _validate(draft);
        const std::string what = std::string(c.amount) + "/" + c.tax + "/" + c.status + "/" + c.paid;
        EXPECT_EQ(errors.amount, c.amountError) << what;
        EXPECT_EQ(errors.paidAmount, c.paidError) << what;
        EXPECT_EQ(errors.source, c.sourceError) << what;
    }
}

// An expense may be 0, but a payment must be above zero. It may equal the amount due, so 40
// against 40 passes and 40.01 does not.
TEST(ExpenseDraftTest, ThePaymentIsCheckedAgainstWhatIsDue)
{
    const std::optional<QString> none;
    const QString valid = QStringLiteral("Enter a valid amount");
    const QString more = QStringLiteral("More than the amount due");
    const struct {
        const char* amount;
        double due;
        bool source;
        std::optional<QString> amountError;
        // Only the presence of the source error is compared, so its wording can change without
        // touching this table.
        bool sourceError;
    } cases[] = {
        {"40", 40, true, none, false},
        {"40.01", 40, true, more, false},
        {"0", 40, true, valid, false},
        {"", 40, true, valid, false},
        {"abc", 40, false, valid, true},
        {"10", 40, false, none, true},
        {"500", 0, true, none, false},  // nothing due sets no bound
    };
    for (const auto& c : cases) {
        PaymentDraft draft;
        draft.amount = QString::fromLatin1(c.amount);
        if (c.source)
            draft.source = QStringLiteral("cashier_drawer");
        const PaymentErrors errors = _validatePayment(draft, c.due);
        EXPECT_EQ(errors.amount, c.amountError) << c.amount;
        EXPECT_EQ(errors.source.has_value(), c.sourceError) << c.amount;
    }
    // The method is left at its default, which goes out as "cash", and empty notes leave their key
    // out of the payload.
    PaymentDraft draft{.amount = QStringLiteral("10"), .source = QStringLiteral("cashier_drawer")};
    EXPECT_EQ(_paymentPayload(draft).dump(), R"({"amount":10,"method":"cash","source":"cashier_drawer"})");
    draft.amount = QStringLiteral("12.50");
    draft.method = QStringLiteral("cheque");
    draft.notes = QStringLiteral("  for March ");
    // The amount travels as a JSON number, so "12.50" becomes 12.5, and the notes lose their outer
    // spaces. Comparing the dump also fixes the order of the keys.
    EXPECT_EQ(_paymentPayload(draft).dump(),
              R"({"amount":12.5,"method":"cheque","source":"cashier_drawer","notes":"for March"})");
}

}  // namespace
}  // namespace tillora::expenses
