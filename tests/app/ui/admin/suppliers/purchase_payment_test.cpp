/*
 * Checks the plain functions behind the payment form, without a window or a cloud. They follow an
 * amount on its way: from the due of a purchase to the text the field starts with, from the typed
 * text to an error or none, and from the filled draft to the JSON that is sent. Each test runs a
 * table of cases through one of these steps.
 */
#include "ui/admin/suppliers/purchase_payment.h"

#include "data/suppliers/supplier_money.h"
#include "ui/admin/payment_form.h"

#include <gtest/gtest.h>

using namespace tillora;
using namespace tillora::suppliers;

namespace {

// Builds the due as a purchase carries it, with the money under "original". due(12.5, 3) gives the
// amount 12.5 with precision 3; std::nullopt leaves the precision key out, which is not the same
// as a precision of 0.
Json due(Json amount, std::optional<int> precision = 2)
{
    Json money{{"amount", std::move(amount)}, {"currency", "JOD"}};
    if (precision)
        money["precision"] = *precision;
    return Json{{"original", money}};
}

// The amount is rounded to its precision and then loses its trailing zeros: 7.4 at precision 0
// becomes 7, and 40 at precision 3 stays 40. An original without an amount counts as 0, while a
// due with no amount in the purchase's own currency leaves the field empty.
TEST(PurchasePaymentTest, TheAmountFieldStartsFromTheDueAtItsPrecision)
{
    struct Case {
        Json due;
        const char* text;
    } const cases[] = {
        {due(30.5), "30.5"},
        {due("30.50"), "30.5"},
        {due(12.5, 3), "12.5"},
        {due(40, 3), "40"},
        {due(7, 0), "7"},
        {due(7.4, 0), "7"},
        {due(0.126, std::nullopt), "0.13"},  // 2 decimals without a precision
        {due(0), "0"},
        {Json{{"amount", 9.9}, {"precision", 2}}, "9.9"},  // a plain money object
        {Json{{"original", {{"currency", "JOD"}}}}, "0"},  // an original without an amount
        {Json{{"converted", {{"amount", 5}}}}, ""},       // nothing in the purchase's currency
        {Json(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_editableAmount(c.due), QString::fromLatin1(c.text)) << c.due.dump();
}

// The text must be a number above zero before it is compared with the due. The limit itself is
// allowed, so 30.50 passes against 30.5 and 30.51 does not. A due of zero or none at all sets no
// limit.
TEST(PurchasePaymentTest, AmountsAreCheckedAgainstTheDueBeforeAnythingIsSent)
{
    const char* invalid = "Enter a valid amount";
    const char* tooMuch = "More than the amount due";
    struct Case {
        const char* amount;
        Json due;
        const char* problem;  // nullptr: valid
    } const cases[] = {
        {"30.5", due(30.5), nullptr},      // exactly the due
        {" 30.50 ", due(30.5), nullptr},   // blanks around it
        {"30.51", due(30.5), tooMuch},     // a cent more
        {"10", due(30.5), nullptr},
        {"30,5", due(30.5), invalid},      // a comma is no decimal point
        {"", due(30.5), invalid},
        {"abc", due(30.5), invalid},
        {"0", due(30.5), invalid},
        {"-5", due(30.5), invalid},
        {"500", due(0), nullptr},          // nothing due: no upper bound
        {"500", Json(), nullptr},
        {"٣٠", due(30.5), invalid},        // digits of another script
    };
    for (const Case& c : cases) {
        const std::optional<QString> problem = paymentAmountProblem(QString::fromUtf8(c.amount), _amountOf(c.due));
        // No value means the amount is valid. In the other branch `problem` is read for the
        // message only when the check has failed, so it then holds a value.
        if (c.problem)
            EXPECT_EQ(problem, QString::fromLatin1(c.problem)) << c.amount;
        else
            EXPECT_FALSE(problem) << c.amount << ": " << problem->toStdString();
    }
}

// The amount goes out as a number, so "30.50" becomes 30.5 and "30" stays whole. Cash is the
// method of a draft that names none. Reference and notes are trimmed first and left out when
// nothing remains.
TEST(PurchasePaymentTest, TheBodyKeepsItsKeysInOrderAndLeavesOutWhatIsBlank)
{
    struct Case {
        PaymentDraft draft;
        const char* body;
    } const cases[] = {
        {{.amount = QStringLiteral("30")}, R"({"amount":30,"method":"cash"})"},
        {{.amount = QStringLiteral("30.50"), .method = QStringLiteral("bank_transfer")},
         R"({"amount":30.5,"method":"bank_transfer"})"},
        {{.amount = QStringLiteral(" 12 "), .method = QStringLiteral("cheque"), .reference = QStringLiteral("  CH-77 "),
          .notes = QStringLiteral("  "), .paidAt = QDate(2026, 3, 5)},
         R"({"amount":12,"method":"cheque","reference":"CH-77","paid_at":"2026-03-05"})"},
        {{.amount = QStringLiteral("1"), .method = QStringLiteral("other"), .reference = QStringLiteral(" "),
          .notes = QStringLiteral(" paid at the door ")},
         R"({"amount":1,"method":"other","notes":"paid at the door"})"},
    };
    // The dumped text is compared, not the parsed JSON, because only the text shows the order of
    // the keys.
    for (const Case& c : cases)
        EXPECT_EQ(paymentBody(c.draft).dump(), c.body);
}

}  // namespace
