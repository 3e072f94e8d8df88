/*
 * Feeds JSON money values, statuses and purchases to the supplier money helpers and checks the
 * texts, the amounts and whether a payment can be taken. The tables mix the shapes a value can
 * have: an original with a converted amount, a plain money object, or text in place of a number. A
 * value that cannot be used gives empty text and 0 instead of an error.
 */
#include "data/suppliers/supplier_money.h"

#include <gtest/gtest.h>

using namespace tillora;
using namespace tillora::suppliers;

namespace {

// A null `formatted` leaves the key out altogether, which makes the helpers fall back to the
// amount. The amount may be a number or text.
Json money(Json amount, const char* formatted, const char* currency)
{
    Json value{{"amount", std::move(amount)}, {"currency", currency}, {"precision", 3}};
    if (formatted)
        value["formatted"] = formatted;
    return value;
}

TEST(SupplierMoneyTest, MoneyValuesWithAndWithoutTheirParts)
{
    const Json jod = money(12.5, "12.500 JOD", "JOD");
    const Json usd = money(17.63, "$17.63", "USD");
    // An original decides text and amount, and a converted text appears only when its currency
    // differs: JOD beside JOD gives none, USD gives "$17.63". Without formatted text the amount is
    // shown as it came, so "30.50" keeps its zero while its number is 30.5, and "n/a" is shown but
    // counts as 0.
    struct Case {
        const char* name;
        Json value;
        const char* formatted;
        double amount;
        const char* convertedText;
    } const cases[] = {
        {"original and converted", Json{{"original", jod}, {"converted", usd}}, "12.500 JOD", 12.5, "$17.63"},
        {"converted in the same currency", Json{{"original", jod}, {"converted", money(12.5, "12.5 JOD", "JOD")}},
         "12.500 JOD", 12.5, ""},
        {"original alone", Json{{"original", jod}}, "12.500 JOD", 12.5, ""},
        {"a plain money object never converts", jod, "12.500 JOD", 12.5, ""},
        {"plain with a converted beside it", Json{{"amount", 3}, {"formatted", "3 JOD"}, {"currency", "JOD"},
                                                  {"converted", usd}},
         "3 JOD", 3, "$17.63"},
        {"no formatted text: the amount", money(7, nullptr, "JOD"), "7", 7, ""},
        {"an amount as text", money("30.50", nullptr, "JOD"), "30.50", 30.5, ""},
        {"an unreadable amount", money("n/a", nullptr, "JOD"), "n/a", 0, ""},
        {"converted without its own formatted text", Json{{"original", jod}, {"converted", money(9.1, nullptr, "USD")}},
         "12.500 JOD", 12.5, "9.1"},
        {"original that is not an object, and no amount", Json{{"original", "12"}}, "", 0, ""},
        {"a bare number", Json(12), "", 0, ""},
        {"null", Json(), "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_fmtMoney(c.value), QString::fromUtf8(c.formatted));
        EXPECT_DOUBLE_EQ(_amountOf(c.value), c.amount);
        EXPECT_EQ(_fmtConverted(c.value), QString::fromUtf8(c.convertedText));
    }
    EXPECT_FALSE(_original(Json{{"original", "12"}}));
    EXPECT_EQ(_original(Json{{"original", jod}}), jod);
    EXPECT_FALSE(_converted(jod));
}

TEST(SupplierMoneyTest, StatusCodesLabelsAndWhatTakesAPayment)
{
    // An object gives its id and name, with the id standing in for a missing name; a bare string
    // serves as both. A name without an id leaves the id empty.
    struct Case {
        Json status;
        const char* id;
        const char* label;
    } const cases[] = {
        {Json{{"id", "partially_paid"}, {"name", "Partially paid"}}, "partially_paid", "Partially paid"},
        {Json{{"id", "paid"}}, "paid", "paid"},
        {Json("draft"), "draft", "draft"},
        {Json(), "", ""},
        {Json{{"name", "Odd"}}, "", "Odd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_enumId(c.status), QString::fromUtf8(c.id)) << c.status.dump();
        EXPECT_EQ(_enumLabel(c.status), QString::fromUtf8(c.label)) << c.status.dump();
    }

    const auto purchase = [](Json status, Json due) { return Json{{"status", std::move(status)}, {"due", std::move(due)}}; };
    const Json owed{{"original", {{"amount", 30}}}};
    const Json nothing{{"original", {{"amount", 0}}}};
    // Two things must hold: a status that takes payments and a due amount above zero. So 0.01
    // given as text is payable, while 0, -5 and a null due are not, nor is a draft that owes 30.
    struct Payable {
        Json transaction;
        bool payable;
    } const payable[] = {
        {purchase(Json{{"id", "received"}, {"name", "Received"}}, owed), true},
        {purchase("partially_received", Json{{"amount", "0.01"}}), true},
        {purchase("in_transit", owed), true},
        {purchase(Json{{"id", "draft"}}, owed), false},
        {purchase("cancelled", owed), false},
        {purchase("received", nothing), false},
        {purchase("received", Json{{"amount", -5}}), false},
        {purchase("received", Json()), false},
    };
    for (const Payable& c : payable)
        EXPECT_EQ(_payable(c.transaction), c.payable) << c.transaction.dump();
}

}  // namespace
