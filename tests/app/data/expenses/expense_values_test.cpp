/*
 * Checks how expense rows and form metadata from the server, held as loose JSON, become amounts,
 * titles, labels and choices. The functions under test take a JSON value and return a plain
 * result, so most tests are tables of input and expected output with no set-up. Malformed or
 * missing values are expected to give a fallback instead of an exception. The form tests build on
 * this: _options reads a list, and the source and status lists put their defaults in place when it
 * yields no choice.
 */
#include "data/expenses/expense_values.h"

#include <gtest/gtest.h>

#include "data/expenses/expense_form_meta.h"

namespace tillora::expenses {
namespace {

// Shared by the label tests; being const, it can't be changed by one test for the next.
const AppLocalizations kEnglish = AppLocalizations::english();

// An amount counts when it sits under "amount" in an object, as a number or as numeric text with
// or without spaces around it. A bare 12.5 gives 0, and so does an object with formatted text
// alone, since that text is not parsed back.
TEST(ExpenseValuesTest, AmountsAreReadFromMoneyValuesOnly)
{
    const struct {
        const char* value;
        double amount;
    } cases[] = {
        {R"({"amount": 12.5})", 12.5},
        {R"({"amount": 40})", 40},
        {R"({"amount": "12.5"})", 12.5},
        {R"({"amount": " 0.00 "})", 0},
        {R"({"amount": "abc"})", 0},
        {R"({"amount": null})", 0},
        {R"({"formatted": "1,000.00 SAR"})", 0},
        {R"(12.5)", 0},  // not an object
        {R"("12.5")", 0},
        {R"(null)", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(_amountOf(Json::parse(c.value)), c.amount) << c.value;
}

// Text amounts are shown as they came, so "7.00" keeps its zeros. A null "formatted" counts as
// missing: with an amount of 3 the result is "3". A bare number or text is shown as itself, unlike
// in _amountOf, which reads it as 0.
TEST(ExpenseValuesTest, MoneyIsShownByItsFormattedTextElseItsAmount)
{
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {R"({"formatted": "1,000.00 SAR", "amount": 1000})", "1,000.00 SAR"},
        {R"({"amount": 12.5})", "12.5"},
        {R"({"amount": "7.00"})", "7.00"},
        {R"({"currency": "SAR"})", ""},
        {R"({"formatted": null, "amount": 3})", "3"},
        {R"(12)", "12"},
        {R"("cash")", "cash"},
        {R"(null)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_fmtMoney(Json::parse(c.value)), QString::fromUtf8(c.shown)) << c.value;
}

// An empty or null name counts as missing, as does an empty reference. Row 17 with neither is
// therefore titled "#17".
TEST(ExpenseValuesTest, TitleIsTheCategoryElseTheReferenceElseTheId)
{
    const struct {
        const char* row;
        const char* title;
    } cases[] = {
        {R"({"id": 3, "category": {"name": "Rent"}, "reference": "R-1"})", "Rent"},
        {R"({"id": 3, "category": {"name": ""}, "reference": "R-1"})", "R-1"},
        {R"({"id": 3, "category": null, "reference": "R-1"})", "R-1"},
        {R"({"id": 17, "category": {"name": null}, "reference": ""})", "#17"},
        {R"({"id": 17})", "#17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_titleOf(Json::parse(c.row)), QString::fromUtf8(c.title)) << c.row;
}

// A label from the server is shown as it is in both languages, so "Settled" stays "Settled" in
// Arabic. An empty label is ignored and the status is translated; an unknown status such as
// "overdue" reads as unpaid.
TEST(ExpenseValuesTest, StatusLabelPrefersTheServersWordsAndFallsBackToUnpaid)
{
    const struct {
        const char* row;
        const char* english;
        const char* arabic;
    } cases[] = {
        {R"({"payment_status": "paid", "payment_status_label": "Settled"})", "Settled", "Settled"},
        {R"({"payment_status": "paid"})", "Paid", "مدفوع"},
        {R"({"payment_status": "partially_paid", "payment_status_label": ""})", "Partially paid", "مدفوع جزئيًا"},
        {R"({"payment_status": "overdue"})", "Unpaid", "غير مدفوع"},
        {R"({})", "Unpaid", "غير مدفوع"},
    };
    const AppLocalizations arabic(QStringLiteral("ar"));
    for (const auto& c : cases) {
        EXPECT_EQ(_payStatusLabel(Json::parse(c.row), kEnglish), QString::fromUtf8(c.english)) << c.row;
        EXPECT_EQ(_payStatusLabel(Json::parse(c.row), arabic), QString::fromUtf8(c.arabic)) << c.row;
    }
}

// A drawer's own name replaces the general label unless it is empty or null. An unknown source
// gives empty text, where an unknown payment status would give "Unpaid".
TEST(ExpenseValuesTest, SourceLabelNamesOnlyTheTwoKnownSources)
{
    EXPECT_EQ(_sourceLabel(Json("administration"), Json(), kEnglish), "Administration");
    EXPECT_EQ(_sourceLabel(Json("cashier_drawer"), Json(""), kEnglish), "Cashier drawer");
    EXPECT_EQ(_sourceLabel(Json("cashier_drawer"), Json("Till 2"), kEnglish), "Till 2");
    EXPECT_EQ(_sourceLabel(Json("petty_cash"), Json(), kEnglish), "");
    EXPECT_EQ(_sourceLabel(Json(), Json(), kEnglish), "");
}

TEST(ExpenseFormMetaTest, OptionsOfAMetaListOrNoneAtAll)
{
    EXPECT_FALSE(_options(Json()).has_value());
    EXPECT_FALSE(_options(Json::array()).has_value());
    EXPECT_FALSE(_options(Json::object()).has_value());
    EXPECT_FALSE(_options(Json("cash")).has_value());

    // Entries that are not objects are dropped and the rest keep their order. Numbers become text,
    // and an entry without a name shows its id: {"id": "card"} becomes card/card.
    const auto choices = _options(Json::parse(R"([{"id": 7, "name": "Rent"}, "stray", {"id": "card"},
                                                  {"id": 9, "name": 12}, 4])"));
    // Stops here if there is no list, because the comparison below dereferences it.
    ASSERT_TRUE(choices.has_value());
    const std::vector<Choice> expected = {{QStringLiteral("Rent"), QStringLiteral("7")},
                                          {QStringLiteral("card"), QStringLiteral("card")},
                                          {QStringLiteral("12"), QStringLiteral("9")}};
    EXPECT_EQ(*choices, expected);
    // A list of nothing but strays is a list, of no choices.
    EXPECT_EQ(_options(Json::parse(R"(["a", 1])")), std::vector<Choice>{});
}

TEST(ExpenseFormMetaTest, SourcesAndStatusesFallBackToTheirDefaults)
{
    // Reduces choices to their values, so these checks don't depend on label wording.
    const auto values = [](const std::vector<Choice>& choices) {
        QStringList out;
        for (const Choice& choice : choices)
            out << choice.value;
        return out;
    };
    const QStringList sources = {QStringLiteral("cashier_drawer"), QStringLiteral("administration")};
    EXPECT_EQ(values(_sourceOptions(Json())), sources);
    EXPECT_EQ(values(_sourceOptions(Json::array())), sources);
    // Here _options returns a list with nothing in it, not an absent one, so the fallback has to
    // cover both.
    EXPECT_EQ(values(_sourceOptions(Json::parse(R"(["stray"])"))), sources) << "no choice in it";
    // One usable entry replaces the defaults entirely; the two are not merged.
    EXPECT_EQ(values(_sourceOptions(Json::parse(R"([{"id": "bank", "name": "Bank"}])"))), QStringList{"bank"});
    EXPECT_TRUE(_sourceOptions(Json()).front().ownText);

    EXPECT_EQ(values(_statusOptions(Json())), (QStringList{"unpaid", "partially_paid", "paid"}));
    EXPECT_EQ(values(_statusOptions(Json::parse(R"([{"id": "paid", "name": "Paid"}])"))), QStringList{"paid"});
}

}  // namespace
}  // namespace tillora::expenses
