/*
 * Checks the register settings that offline selling relies on, from their making to their use. A
 * configuration plus separately given ids becomes a settings value, which is saved as one JSON
 * file and loaded again. The store is given no path, so a test that touches the disk creates its
 * support folder first. A missing or damaged file loads as the default settings. The last test
 * needs no file and turns the value into a storage currency and money text.
 */
#include <gtest/gtest.h>

#include "data/pos/offline_register.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

TEST(OfflineRegisterTest, SettingsFromAConfiguration)
{
    // Ids come in as raw JSON and end as a whole number or null: "7" gives 7 and 12.0 gives 12,
    // while "REG-1" and {} give null. In the first case the top-level JOD with 3 decimals wins
    // over the cart total's USD with 2, and branch.name wins over branch_name. With nothing known
    // the currency stays empty and the precision is 2.
    const struct {
        const char* label;
        const char* configuration;
        Json registerId;
        Json sessionId;
        std::optional<QString> restaurant;
        const char* file;  // what is written
    } cases[] = {
        {"everything given", R"({"currency":"JOD","currency_precision":3,"branch":{"name":"Harbour"},
            "branch_name":"Old","branch_id":2,"money_examples":{"en":["JOD 1.000"]},"cart":{"total":{"currency":"USD","precision":2}}})",
         2, "7", QStringLiteral("demo"),
         R"({"currency":"JOD","precision":3,"branch_id":2,"branch_name":"Harbour","tenant_slug":"demo","register_id":2,"session_id":7,"money_examples":{"en":["JOD 1.000"]}})"},
        {"currency and precision from the cart's total, the branch's name by itself",
         R"({"branch_name":"Downtown","cart":{"total":{"currency":"USD","precision":2,"amount":5}}})", 12.0, nullptr,
         std::nullopt,
         R"({"currency":"USD","precision":2,"branch_id":null,"branch_name":"Downtown","tenant_slug":null,"register_id":12,"session_id":null,"money_examples":null})"},
        {"nothing known", R"({"money_examples":"none","branch_id":"x"})", "REG-1", Json::object(), QStringLiteral("acme"),
         R"({"currency":"","precision":2,"branch_id":null,"branch_name":null,"tenant_slug":"acme","register_id":null,"session_id":null,"money_examples":null})"},
    };
    for (const auto& c : cases) {
        const auto settings = OfflineRegisterSettings::fromConfiguration(Json::parse(c.configuration), c.registerId,
                                                                         c.sessionId, c.restaurant);
        // The dumped text is compared, so the order of the keys counts, and so does 12 against
        // 12.0.
        EXPECT_EQ(settings.toJson().dump(), c.file) << c.label;
    }
}

TEST(OfflineRegisterTest, TheFileIsWrittenWholeAndReadBack)
{
    test::DecidedSupportFolder folder;
    const RegisterCacheStore store;
    EXPECT_EQ(store.load(), OfflineRegisterSettings{}) << "no file: the defaults";
    OfflineRegisterSettings settings{.currency = QStringLiteral("JOD"),
                                     .precision = 3,
                                     .branchId = 2,
                                     .branchName = QStringLiteral("Harbour"),
                                     .tenantSlug = QStringLiteral("demo"),
                                     .registerId = 2,
                                     .sessionId = 7,
                                     .moneyExamples = Json::parse(R"({"ar":["1.000 د.أ"]})")};
    // The next check dereferences the file's contents, so a failed save has to end the test here.
    ASSERT_TRUE(store.save(settings));
    EXPECT_EQ(QString::fromUtf8(*folder.contents(QLatin1String(RegisterCacheStore::fileName))),
              QString::fromUtf8(R"({"currency":"JOD","precision":3,"branch_id":2,"branch_name":"Harbour","tenant_slug":"demo","register_id":2,"session_id":7,"money_examples":{"ar":["1.000 د.أ"]}})"));
    EXPECT_EQ(store.load(), settings);
    EXPECT_EQ(QDir(folder.primary()).entryList(QDir::Files), QStringList{QLatin1String(RegisterCacheStore::fileName)})
        << "no temporary file left beside it";
}

TEST(OfflineRegisterTest, ADamagedFileReadsAsTheDefaultsNeverHalf)
{
    const OfflineRegisterSettings defaults;
    // One bad field costs the whole file: with "precision":"3" the valid JOD beside it is dropped
    // too.
    const struct {
        const char* label;
        QByteArray bytes;
        bool defaultsExpected;
    } cases[] = {
        {"cut off mid-write", R"({"currency":"JOD","precision":3,"branch_)", true},
        {"not an object", "[]", true},
        {"precision as text", R"({"currency":"JOD","precision":"3","branch_id":2})", true},
        {"precision with a fraction", R"({"currency":"JOD","precision":2.5})", true},
        {"currency a number", R"({"currency":840,"precision":2})", true},
        {"branch id as text", R"({"currency":"JOD","branch_id":"2"})", true},
        {"branch name a number", R"({"currency":"JOD","branch_name":5})", true},
        {"money examples a list", R"({"currency":"JOD","money_examples":[]})", true},
        {"session id a fraction", R"({"currency":"JOD","session_id":7.5})", true},
        {"nulls and missing keys are absent", R"({"currency":"JOD","branch_id":null,"register_id":3.0})", false},
    };
    for (const auto& c : cases) {
        test::DecidedSupportFolder folder;
        // Written past the store's own save, which takes a settings value and not raw bytes.
        folder.write(QLatin1String(RegisterCacheStore::fileName), c.bytes);
        const auto loaded = RegisterCacheStore().load();
        if (c.defaultsExpected) {
            EXPECT_EQ(loaded, defaults) << c.label;
        } else {
            // 3.0 is accepted as 3 because it has no fraction, unlike 7.5 above. The missing
            // precision falls back to 2.
            EXPECT_EQ(loaded.currency, QStringLiteral("JOD")) << c.label;
            EXPECT_EQ(loaded.precision, 2);
            EXPECT_FALSE(loaded.branchId);
            EXPECT_EQ(loaded.registerId, 3);
        }
    }
}

TEST(OfflineRegisterTest, StorageCurrencyAndMoneyText)
{
    // Blanks are trimmed and letters raised. EURO with four letters and E with one fall back to
    // USD, as does an empty currency.
    const struct {
        const char* currency;
        const char* stored;
    } cases[] = {{" usd ", "USD"}, {"jod", "JOD"}, {"EURO", "USD"}, {"", "USD"}, {"E", "USD"}};
    for (const auto& c : cases) {
        OfflineRegisterSettings settings;
        settings.currency = QString::fromUtf8(c.currency);
        EXPECT_EQ(settings.storageCurrency(), QString::fromUtf8(c.stored)) << c.currency;
    }
    // Without examples the code goes in front, thousands are grouped and the fraction is not
    // padded to the precision of 3.
    OfflineRegisterSettings settings{.currency = QStringLiteral("JOD"), .precision = 3};
    EXPECT_EQ(settings.format(QStringLiteral("en"), 1234.5), QStringLiteral("JOD 1,234.5"));
    // With examples for the language their shape is followed instead: the sign in front and JD
    // after the number.
    settings.moneyExamples = Json::parse(R"({"en":["1,000.00 JD","-1,000.00 JD"]})");
    EXPECT_EQ(settings.format(QStringLiteral("en"), -2.25), QStringLiteral("-2.25 JD"));
}

}  // namespace
