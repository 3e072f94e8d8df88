/*
 * Checks how a register configuration, a menu, cached register settings and local products are
 * merged by offlineCartInputs into the one value an OfflineCartEngine is built from. The first
 * test goes through the money fields, each of which is taken from the configuration if usable and
 * otherwise from the cache, down to the defaults when both are empty. The second follows products:
 * menu entries pass through unchanged, while local prices and uuids are keyed by server id. It
 * then builds an engine from the result to show that the two sides meet when an item is added.
 */
#include <gtest/gtest.h>

#include "data/pos/offline_engine_inputs.h"

using namespace tillora;

namespace {

// A serverId of nullopt makes a product that exists only locally and so has no id to be looked up
// by.
Product product(const char* uuid, std::optional<qint64> serverId, double price)
{
    Product row;
    row.uuid = QString::fromLatin1(uuid);
    row.serverId = serverId;
    row.price = price;
    return row;
}

TEST(OfflineEngineInputsTest, TheConfigurationWhereItSaysElseTheRegisterSettings)
{
    OfflineRegisterSettings cached;
    cached.currency = QStringLiteral("JOD");
    cached.precision = 3;
    cached.moneyExamples = Json::parse(R"({"en":["JD 1.000"]})");
    // Each field is decided on its own, so one bad value does not discard the others. A precision
    // of "0" is read as the number 0 and must not be mistaken for a missing one, while "two" falls
    // back to the cached 3. The settlement precision has no cached counterpart here: when it is
    // absent or not whole, like 0.5, it stays empty.
    const struct {
        const char* label;
        const char* configuration;
        const char* currency;
        qint64 precision;
        const char* moneyExamples;
        std::optional<qint64> settlement;
    } cases[] = {
        {"the configuration's own", R"({"currency":"USD","currency_precision":2,"money_examples":{"en":["$1.00"]},
            "settlement_precision":1,"taxes":[{"id":1}]})", "USD", 2, R"({"en":["$1.00"]})", 1},
        {"nothing given: the cache", R"({})", "JOD", 3, R"({"en":["JD 1.000"]})", std::nullopt},
        {"empty or unreadable values: the cache",
         R"({"currency":"","currency_precision":"two","money_examples":["$1"],"settlement_precision":0.5})", "JOD", 3,
         R"({"en":["JD 1.000"]})", std::nullopt},
        {"a precision given as the text of a number", R"({"currency_precision":"0"})", "JOD", 0,
         R"({"en":["JD 1.000"]})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto inputs = offlineCartInputs(Json::parse(c.configuration), Json::object(), cached, {},
                                              QStringLiteral("delivery"), QStringLiteral("ar"));
        EXPECT_EQ(inputs.currency, QString::fromLatin1(c.currency));
        EXPECT_EQ(inputs.precision, c.precision);
        EXPECT_EQ(inputs.moneyExamples, Json::parse(c.moneyExamples));
        EXPECT_EQ(inputs.settlementPrecision, c.settlement);
        EXPECT_EQ(inputs.orderType, QStringLiteral("delivery"));
        EXPECT_EQ(inputs.languageCode, QStringLiteral("ar"));
    }
    // With nothing to read anywhere, the precision still gets a usable 2, and the taxes are an
    // empty array, not null.
    const auto bare = offlineCartInputs(Json::object(), Json::object(), OfflineRegisterSettings{}, {}, {}, {});
    EXPECT_EQ(bare.currency, QString()) << "nothing cached either";
    EXPECT_EQ(bare.precision, 2);
    EXPECT_TRUE(bare.moneyExamples.is_null());
    EXPECT_EQ(bare.taxes, Json::array());
}

TEST(OfflineEngineInputsTest, MenuProductsAndTheLocalProductsPrices)
{
    const Json menu = Json::parse(R"({"categories":[],"products":[{"id":1,"price":9.5},{"id":2}]})");
    // Product 1 is priced 9.5 in the menu and 9.0 locally, so the check on basePrices shows that
    // it holds the local price. "u-local" has no server id and must be left out of both maps.
    const auto inputs = offlineCartInputs(Json::parse(R"({"taxes":[{"id":7,"rate":5}]})"), menu, {},
                                          {product("u-1", 1, 9.0), product("u-local", std::nullopt, 3.0),
                                           product("u-2", 2, 4.25)},
                                          QStringLiteral("takeaway"), QStringLiteral("en"));
    EXPECT_EQ(inputs.menuProducts, menu["products"]);
    EXPECT_EQ(inputs.taxes, Json::parse(R"([{"id":7,"rate":5}])"));
    EXPECT_EQ(inputs.basePrices, (QHash<qint64, double>{{1, 9.0}, {2, 4.25}})) << "only products the cloud knows";
    EXPECT_EQ(inputs.productUuids, (QHash<qint64, QString>{{1, QStringLiteral("u-1")}, {2, QStringLiteral("u-2")}}));

    // An engine made from them prices a product the menu leaves without a price.
    OfflineCartEngine engine(inputs);
    // Menu product 2 carries no price, so the 4.25 can only come from basePrices, and "u-2" from
    // productUuids under the same id.
    engine.addItem(2);
    EXPECT_DOUBLE_EQ(engine.lines().front().basePrice, 4.25);
    EXPECT_EQ(engine.lines().front().productUuid, QStringLiteral("u-2"));

    // Products that are no array, a menu that is itself an array, and a missing key must all give
    // an empty array.
    for (const char* odd : {R"({"products":"none"})", R"([])", R"({"categories":[]})"}) {
        EXPECT_EQ(offlineCartInputs(Json::object(), Json::parse(odd), {}, {}, {}, {}).menuProducts, Json::array()) << odd;
    }
}

}  // namespace
