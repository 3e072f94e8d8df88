/*
 * Covers how kitchens from the back office decide which station prints which items of an order.
 * Kitchens are parsed from JSON and gathered into lookups by device id, printer id and kitchen id;
 * a station takes its categories from the first lookup that knows it, or else from its own list.
 * KitchenRouting then matches those categories with the products' and answers by item position.
 * The table cases run that whole path, while the last test asks routingFor directly.
 */
#include "data/printing/kitchen.h"

#include <gtest/gtest.h>

#include "data/remote/page.h"

using namespace tillora;

namespace {

TEST(KitchenTest, ReadFromTheBackOfficeReply)
{
    // Numbers lose their fraction toward zero: 2.9 gives 2, -3.5 gives -3 and 12.8 gives 12.
    // Categories that are not numbers are dropped, a device id is trimmed and counts as none when
    // blank, and a printer id that is a text or, like 1e300, too large for 64 bits is none. A
    // numeric kitchen id becomes text.
    const Json body = Json::parse(R"([
        {"id": 7, "name": "Grill", "category_ids": [1, 2.9, -3.5, "4", null], "printer_device_id": "  dev-1 ",
         "printer_id": 12.8},
        {"id": "pastry", "name": null, "category_ids": null, "printer_device_id": "   ", "printer_id": "12"},
        {"printer_device_id": null, "printer_id": 1e300}
    ])");
    const auto kitchens = kitchensFromJson(body);
    ASSERT_EQ(kitchens.size(), 3u);
    EXPECT_EQ(kitchens[0], (Kitchen{QStringLiteral("7"), QStringLiteral("Grill"), {1, 2, -3}, QStringLiteral("dev-1"), 12}));
    EXPECT_EQ(kitchens[1], (Kitchen{QStringLiteral("pastry"), QString(), {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(kitchens[2], (Kitchen{}));

    // A null reply means no kitchens, but another shape throws. A device id of the wrong type also
    // fails the whole reply, unlike a category of the wrong type, which is just left out.
    EXPECT_TRUE(kitchensFromJson(Json()).empty());
    for (const char* wrong : {R"({"data": []})", R"("kitchens")", R"([{"printer_device_id": 5}])", R"([1])"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(kitchensFromJson(Json::parse(wrong)), ReplyShapeError);
    }
}

struct Station {
    const char* id;
    std::vector<qint64> categories = {};
    std::optional<qint64> backOfficeId = std::nullopt;
    const char* kitchenId = nullptr;
};

// Stations and items are known by position. The entries of prints and others follow the order of
// stations, and the numbers inside them, like those in unclaimed, are indexes into itemProducts,
// not product ids.
struct RoutingCase {
    const char* name;
    std::vector<Station> stations;
    const char* kitchens;
    const char* products;
    std::vector<qint64> itemProducts;  // 0: an item without a product id
    std::vector<std::vector<std::size_t>> prints;
    std::vector<std::vector<std::size_t>> others;
    std::vector<std::size_t> unclaimed;
};

// The station's own id is what a kitchen's printer_device_id is compared with. The back-office
// link and the kitchen id are set only when the case gives them, so that their lookups are skipped
// otherwise.
ReceiptPrinter stationFrom(const Station& s)
{
    ReceiptPrinter printer;
    printer.id = QString::fromLatin1(s.id);
    printer.name = printer.id;
    printer.role = PrinterRole::kitchen;
    printer.host = QStringLiteral("10.0.0.9");
    printer.categoryIds = s.categories;
    if (s.backOfficeId) {
        printer.backOffice = BackOfficeLink{};
        printer.backOffice->id = *s.backOfficeId;
    }
    if (s.kitchenId)
        printer.kitchenId = QString::fromLatin1(s.kitchenId);
    return printer;
}

Json itemsFor(const std::vector<qint64>& products)
{
    Json items = Json::array();
    for (qint64 product : products) {
        Json item = {{"qty", 1}, {"item", {{"name", "Dish " + std::to_string(product)}}}};
        // Product 0 leaves the id key out altogether, which makes an item that cannot be matched
        // to a product.
        if (product != 0)
            item["item"]["id"] = product;
        items.push_back(item);
    }
    return items;
}

// Which station prints which items, what each lists under other kitchens,
// and what no station prints.
TEST(KitchenRoutingTest, StationsKitchensAndProducts)
{
    // Take the case on precedence: "dev-a" is found by device id and gets category 5, "b" by
    // printer id 12 and gets 4, "c" by kitchen 7 and gets 3, and "d" keeps its own 9. Products 30,
    // 40, 50 and 90 are items 0 to 3, so the stations print items 2, 1, 0 and 3.
    const RoutingCase cases[] = {
        {"no kitchens and no categories: every station prints every item",
         {{"a"}, {"b"}}, "[]", R"([{"id": 1, "category_ids": [1]}])", {1, 2}, {{0, 1}, {0, 1}}, {{}, {}}, {}},
        {"routed by device id; the unrouted station takes what no routed one claims",
         {{"kitchen-grill"}, {"bar"}}, R"([{"id": 1, "category_ids": [1, 2], "printer_device_id": "kitchen-grill"}])",
         R"([{"id": 10, "category_ids": [1]}, {"id": 30, "category_ids": [3]}])", {10, 30}, {{0}, {1}}, {{1}, {0}}, {}},
        {"every station routed: items without a product, categories or a known product print nowhere",
         {{"kitchen-grill"}, {"bar", {2}}}, R"([{"id": 1, "category_ids": [1], "printer_device_id": "kitchen-grill"}])",
         R"([{"id": 10, "category_ids": [1]}, {"id": 20, "category_ids": [2]}, {"id": 99}])", {10, 20, 99, 0, 55},
         {{0}, {1}}, {{1, 2, 3, 4}, {0, 2, 3, 4}}, {2, 3, 4}},
        {"an existing empty entry ends the search: the station is unrouted despite its own categories",
         {{"kitchen-pastry", {2}}, {"bar", {2}}}, R"([{"id": "p", "category_ids": [], "printer_device_id": "kitchen-pastry"}])",
         R"([{"id": 10, "category_ids": [1]}, {"id": 20, "category_ids": [2]}])", {10, 20}, {{0}, {1}}, {{1}, {0}}, {}},
        {"routed by the back-office printer id",
         {{"a", {1}, 12}, {"b"}}, R"([{"id": 3, "category_ids": [4], "printer_id": 12}])",
         R"([{"id": 10, "category_ids": [1]}, {"id": 40, "category_ids": [4]}])", {10, 40}, {{1}, {0}}, {{0}, {1}}, {}},
        {"routed by the station's kitchen, the later kitchen of one id winning",
         {{"a", {}, std::nullopt, "7"}, {"b"}}, R"([{"id": 7, "category_ids": [3]}, {"id": "7", "category_ids": [5]}])",
         R"([{"id": 30, "category_ids": [3]}, {"id": 50, "category_ids": [5]}])", {30, 50}, {{1}, {0}}, {{0}, {1}}, {}},
        {"device id before printer id before kitchen id before own categories",
         {{"dev-a", {9}, 12, "7"}, {"b", {9}, 12, "7"}, {"c", {9}, std::nullopt, "7"}, {"d", {9}}},
         R"([{"id": 7, "category_ids": [3]}, {"id": 8, "category_ids": [4], "printer_id": 12},
             {"id": 9, "category_ids": [5], "printer_device_id": "dev-a"}])",
         R"([{"id": 30, "category_ids": [3]}, {"id": 40, "category_ids": [4]}, {"id": 50, "category_ids": [5]},
             {"id": 90, "category_ids": [9]}])",
         {30, 40, 50, 90}, {{2}, {1}, {0}, {3}}, {{0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {0, 1, 2}}, {}},
        {"kitchens sharing a device add up; an item two stations claim prints on both",
         {{"kitchen-grill"}, {"cold", {3}}},
         R"([{"id": 1, "category_ids": [1, 2], "printer_device_id": "kitchen-grill"},
             {"id": 2, "category_ids": [3], "printer_device_id": "kitchen-grill"}])",
         R"([{"id": 10, "category_ids": [1]}, {"id": 30, "category_ids": [3]}])", {10, 30}, {{0, 1}, {1}}, {{}, {0}}, {}},
        {"a later product entry replaces an earlier one; ids are truncated, entries without a number passed over",
         {{"a", {1}}, {"b", {2}}}, "[]",
         R"([{"id": 10, "category_ids": [1]}, {"id": 10, "category_ids": [2]}, {"id": "11", "category_ids": [2]},
             {"id": 11.7, "category_ids": [1]}])",
         {10, 11}, {{1}, {0}}, {{0}, {1}}, {}},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ReceiptPrinter> stations;
        for (const Station& s : c.stations)
            stations.push_back(stationFrom(s));
        const KitchenRouting routing(stations, kitchensFromJson(Json::parse(c.kitchens)), Json::parse(c.products),
                                     itemsFor(c.itemProducts));
        // In these cases the two lists of a station together hold every item once: what it does
        // not print is listed under other kitchens, even if no station prints it.
        for (std::size_t s = 0; s < stations.size(); ++s) {
            SCOPED_TRACE(c.stations[s].id);
            EXPECT_EQ(routing.itemsForStation(s), c.prints[s]);
            EXPECT_EQ(routing.otherItemsForStation(s), c.others[s]);
        }
        // Items stay unclaimed when no unrouted station is there to take them, as with items 2, 3
        // and 4 in the third case.
        EXPECT_EQ(routing.unclaimedItems(), c.unclaimed);
    }
}

TEST(KitchenRoutingTest, TheFirstLookupThatHasTheStationWins)
{
    const KitchenLookups lookups = KitchenLookups::from(kitchensFromJson(Json::parse(R"([
        {"id": 1, "category_ids": [1], "printer_device_id": "dev"},
        {"id": 2, "category_ids": [2], "printer_device_id": "dev", "printer_id": 5},
        {"id": 3, "category_ids": [], "printer_id": 5}
    ])")));
    ReceiptPrinter station;
    station.id = QStringLiteral("dev");
    station.categoryIds = {9};
    // Both kitchens on "dev" contribute, giving 1 and 2; the station's own 9 is not added.
    EXPECT_EQ(routingFor(station, lookups), (std::vector<qint64>{1, 2}));
    station.id = QStringLiteral("other");
    station.backOffice = BackOfficeLink{};
    station.backOffice->id = 5;
    // With the device id unknown, printer id 5 decides. Kitchen 2 gives category 2 and kitchen 3
    // adds nothing to it.
    EXPECT_EQ(routingFor(station, lookups), (std::vector<qint64>{2}));
    // No kitchen has printer id 6, so the search moves on to kitchen "3". That one exists with an
    // empty list, which is an answer: the result is empty and not the station's own 9. Only the
    // unknown kitchen "4" below lets 9 through.
    station.backOffice->id = 6;
    station.kitchenId = QStringLiteral("3");
    EXPECT_EQ(routingFor(station, lookups), std::vector<qint64>{});
    station.kitchenId = QStringLiteral("4");
    EXPECT_EQ(routingFor(station, lookups), (std::vector<qint64>{9}));
}

}  // namespace
