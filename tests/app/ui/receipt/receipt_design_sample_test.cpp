/*
 * Checks the sample data that fills a receipt when there is no real order: an order and kitchen
 * items in the language asked for. An optional app name and an optional branch are laid over
 * built-in values, and sampleBusinessName settles the name that the order then repeats for both
 * its branch and its seller. Blank input counts as missing, so each step falls through to the next
 * source.
 */
#include "ui/receipt/receipt_design_sample.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

// Returns the keys in the order the object iterates them, so comparing the result checks both
// which keys exist and their sequence on the page of JSON.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(ReceiptDesignSampleTest, TheBusinessNameIsTheBranchsThenTheAppNameThenTheBuiltInOne)
{
    struct Case {
        const char* name;
        std::optional<QString> appName;
        std::optional<Json> branch;
        const char* lang;
        const char* expected;
    };
    // Names are trimmed before they are judged: three spaces as app name give Acme Diner, while a
    // blank branch name falls back to Demo Bistro and not straight to the built-in name. A branch
    // name may also be a map of translations, from which the document language picks one.
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, "en", "Acme Diner"},
        {"nothing known, Arabic", std::nullopt, std::nullopt, "ar", "مطعم أكمي"},
        {"app name, trimmed", QStringLiteral("  Demo Bistro "), std::nullopt, "en", "Demo Bistro"},
        {"blank app name", QStringLiteral("   "), std::nullopt, "en", "Acme Diner"},
        {"branch name first", QStringLiteral("Demo Bistro"), Json{{"name", " Downtown "}}, "en", "Downtown"},
        {"blank branch name", QStringLiteral("Demo Bistro"), Json{{"name", "  "}}, "en", "Demo Bistro"},
        {"branch name as translations", std::nullopt, Json{{"name", {{"en", "Downtown"}, {"ar", "وسط البلد"}}}}, "ar",
         "وسط البلد"},
        {"branch without a name", std::nullopt, Json{{"id", 1}}, "en", "Acme Diner"},
    };
    for (const Case& c : cases) {
        const SampleBusiness business{c.appName, c.branch};
        EXPECT_EQ(sampleBusinessName(QString::fromLatin1(c.lang), business), QString::fromUtf8(c.expected)) << c.name;
        const Json order = receiptSampleOrder(QString::fromLatin1(c.lang), business);
        EXPECT_EQ(order["branch"]["name"], c.expected) << c.name;
        EXPECT_EQ(order["seller"]["name"], c.expected) << c.name;
    }
}

TEST(ReceiptDesignSampleTest, TheSellerTakesEachBranchFieldThatIsNotEmpty)
{
    // The branch mixes usable values with several kinds of empty: spaces only, an empty string and
    // null. It has no country at all.
    const Json branch = Json::parse(R"({"name": "Downtown", "legal_name": "Demo Bistro Downtown LLC",
        "vat_tin": "  ", "registration_number": "", "email": null, "phone": 96265550101,
        "address_line1": " 12 Rainbow Street ", "city": "Amman"})");
    const Json seller = receiptSampleOrder(QStringLiteral("en"), {QStringLiteral("Demo Bistro"), branch})["seller"];
    EXPECT_EQ(keysOf(seller), (std::vector<std::string>{"name", "legal_name", "vat_tin", "cr_number", "email", "phone",
                                                         "address_line1", "city", "country_code"}));
    EXPECT_EQ(seller["name"], "Downtown");
    EXPECT_EQ(seller["legal_name"], "Demo Bistro Downtown LLC");
    // Two spaces do not replace the sample's number, or the receipt would show an empty tax line.
    EXPECT_EQ(seller["vat_tin"], "IQ-12928291");
    EXPECT_EQ(seller["cr_number"], "TILO-13272232");
    EXPECT_EQ(seller["email"], "hello@acme-diner.example");
    // The branch gives the phone as a JSON number, and the seller carries it as text.
    EXPECT_EQ(seller["phone"], "96265550101");
    EXPECT_EQ(seller["address_line1"], "12 Rainbow Street");
    EXPECT_EQ(seller["city"], "Amman");
    EXPECT_EQ(seller["country_code"], "IQ");

    // With neither app name nor branch, the built-in details follow the language too.
    const Json arabic = receiptSampleOrder(QStringLiteral("ar"), {})["seller"];
    EXPECT_EQ(arabic["legal_name"], "شركة أكمي للمطاعم");
    EXPECT_EQ(arabic["address_line1"], "شارع الرشيد");
    EXPECT_EQ(arabic["city"], "بغداد");
}

TEST(ReceiptDesignSampleTest, TheSampleOrderIsInTheDocumentLanguage)
{
    const Json en = receiptSampleOrder(QStringLiteral("en"), {});
    const Json ar = receiptSampleOrder(QStringLiteral("ar"), {});
    EXPECT_EQ(keysOf(en), (std::vector<std::string>{"id", "order_number", "reference_no", "created_at", "branch", "type",
                                                     "table", "floor", "zone", "cashier", "waiter", "customer", "seller",
                                                     "invoices", "products", "subtotal", "taxes", "total", "payments"}));
    EXPECT_EQ(en["type"]["name"], "Dine-in");
    EXPECT_EQ(ar["type"]["name"], "تناول بالمطعم");
    EXPECT_EQ(ar["products"][1]["product"]["name"], "برجر دجاج مشوي");
    EXPECT_EQ(ar["products"][0]["options"][0]["values"][0]["label"], "كبير");
    // Only the first line's tax has an amount.
    EXPECT_EQ(en["products"][0]["tax_total"]["original"]["amount"], 525);
    // An untaxed line still has its tax_total, with amount 0, so a reader can use the same path
    // for both lines.
    EXPECT_EQ(en["products"][1]["tax_total"]["original"]["amount"], 0);
    // The flag is left out altogether here, not set to false.
    EXPECT_FALSE(en["products"][1].contains("is_takeaway"));
    EXPECT_EQ(sampleKitchenItems(QStringLiteral("ar"))[0]["note"], "بدون بصل");
    // Kitchen items hold their options in an object keyed by text such as "1", whereas the order's
    // products hold them in an array.
    EXPECT_EQ(sampleKitchenItems(QStringLiteral("en"))[0]["options"]["1"]["values"][0]["label"], "Large");
    EXPECT_EQ(sampleOtherKitchenItems(QStringLiteral("en"))[0]["item"]["name"], "Orange Juice");
}

}  // namespace
}  // namespace tillora
