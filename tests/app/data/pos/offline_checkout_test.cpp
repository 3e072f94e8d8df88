// Reading a stored offline sale back: its checkout snapshot, and its amounts
// in the money it was sold in.
#include <gtest/gtest.h>

#include "data/pos/offline_checkout.h"

using namespace tillora;

namespace {

// An empty optional gives a row with no stored checkout at all, which the cases keep apart from a
// stored text that can't be used. The currency is the same in every row, so differences between
// results come from the checkout text and the settings.
OrderRow rowWith(std::optional<QString> checkout)
{
    OrderRow row;
    row.uuid = QStringLiteral("3f2a9c1e-0000-4000-8000-000000000001");
    row.currency = QStringLiteral("BHD");
    row.registerCheckout = std::move(checkout);
    return row;
}

TEST(OfflineCheckoutTest, TheSnapshotIsTheRowsObjectOrNothing)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<Json> snapshot;
    };
    // Three different failures must end in the same empty result: no text, valid JSON that is not
    // an object (an array, a string), and text that does not parse. In the first case the null
    // session_id must stay in the object as a key with a null value.
    const std::vector<Case> cases = {
        {QStringLiteral(R"({"register_id": 3, "session_id": null})"), Json{{"register_id", 3}, {"session_id", nullptr}}},
        {std::nullopt, std::nullopt},
        {QStringLiteral("[1, 2]"), std::nullopt},
        {QStringLiteral("\"text\""), std::nullopt},
        {QStringLiteral("{cut off"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(offlineCheckoutSnapshot(rowWith(c.stored)), c.snapshot);
    }
}

TEST(OfflineCheckoutTest, AmountsUseTheSnapshotsMoneyElseTheRegisterSettings)
{
    // These examples put "BD" after the number while the snapshot's put "BHD" or the Arabic sign
    // with it, so the expected text shows which source was used.
    OfflineRegisterSettings settings;
    settings.currency = QStringLiteral("BHD");
    settings.precision = 2;
    settings.moneyExamples = Json{{"en", {"1,234.50 BD", "-1,234.50 BD"}}};
    struct Case {
        const char* name;
        std::optional<QString> stored;
        const char* language;
        const char* text;
    };
    // One amount, 12.3456, serves all cases: precision 3 gives 12.346, 2 gives 12.35 and 1 gives
    // 12.3. Precision and examples fall back separately, so a receipt with only a precision of 1
    // still takes the "BD" pattern from the settings and gives "12.3 BD".
    const std::vector<Case> cases = {
        {"the snapshot's precision and examples",
         QStringLiteral(R"({"receipt": {"precision": 3, "money_examples": {"en": ["BHD 1,234.500"], "ar": ["1,234.500 د.ب"]}}})"),
         "en", "BHD 12.346"},
        {"in Arabic", QStringLiteral(R"({"receipt": {"precision": 3, "money_examples": {"ar": ["1,234.500 د.ب"]}}})"),
         "ar", "12.346 د.ب"},
        {"a snapshot without a receipt", QStringLiteral(R"({"register_id": 3})"), "en", "12.35 BD"},
        {"a receipt of another kind", QStringLiteral(R"({"receipt": "x"})"), "en", "12.35 BD"},
        {"a receipt with its precision only", QStringLiteral(R"({"receipt": {"precision": 1}})"), "en", "12.3 BD"},
        {"no snapshot", std::nullopt, "en", "12.35 BD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offlineOrderMoney(rowWith(c.stored), settings, 12.3456, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text));
    }
}

}  // namespace
