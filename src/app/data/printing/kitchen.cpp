/*
 * Reads the back office's kitchens from JSON and works out which station of an order prints which
 * item. Kitchens are folded into lookups, each station gets a list of category ids from them, and
 * items are matched to stations through the categories of their products. The KitchenRouting
 * constructor does this matching work up front, and the later queries only read its two lists by
 * index. Stations and items are therefore named by their position in the lists given to the
 * constructor.
 */
#include "data/printing/kitchen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/remote/api_client.h"
#include "data/remote/page.h"
#include "data/sync/api_client_provider.h"

namespace tillora {

namespace {

// A number with its fraction cut off; nothing for anything else, and for a
// number no id can be (beyond 64 bits, not finite).
std::optional<qint64> truncatedNumber(const Json& value)
{
    if (value.is_number_integer()) {
        // An unsigned value also counts as an integer here, and one above the signed maximum would
        // come out of the conversion below as a different id.
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.get<qint64>();
    }
    if (!value.is_number_float())
        return std::nullopt;
    // Cuts toward zero, so 7.9 gives 7 and -7.9 gives -7.
    const double number = std::trunc(value.get<double>());
    // 2^63 is the first real beyond the range.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        return std::nullopt;
    // Converting a real outside the 64-bit range is undefined in C++, so this must stay behind the
    // range check.
    return static_cast<qint64>(number);
}

// The numbers of a list, truncated; what is not a number is passed over.
std::vector<qint64> truncatedNumbers(const Json& list)
{
    std::vector<qint64> numbers;
    if (!list.is_array())
        return numbers;
    for (const Json& element : list) {
        // For example [3, "x", 4.9] gives 3 and 4.
        if (auto number = truncatedNumber(element))
            numbers.push_back(*number);
    }
    return numbers;
}

QString textOrEmpty(const Json& value)
{
    return value.is_null() ? QString() : jsonText(value);
}

// Duplicates are kept; claims only asks whether a category is in the list, so they change nothing
// there.
void append(std::vector<qint64>& to, const std::vector<qint64>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

Kitchen Kitchen::fromJson(const Json& map)
{
    if (!map.is_object())
        throw ReplyShapeError("A kitchen is not an object");
    Kitchen kitchen;
    kitchen.id = textOrEmpty(jsonMember(map, "id"));
    kitchen.name = textOrEmpty(jsonMember(map, "name"));
    kitchen.categoryIds = truncatedNumbers(jsonMember(map, "category_ids"));
    const Json& device = jsonMember(map, "printer_device_id");
    if (device.is_string()) {
        const QString trimmed = fromUtf8(device.get<std::string>()).trimmed();
        // A blank id stays unset, so KitchenLookups::from files nothing under an empty device id.
        if (!trimmed.isEmpty())
            kitchen.printerDeviceId = trimmed;
    } else if (!device.is_null()) {
        throw ReplyShapeError("A kitchen's printer_device_id is not text");
    }
    // Unlike the device id, a printer id of the wrong kind is left unset and does not throw.
    kitchen.printerId = truncatedNumber(jsonMember(map, "printer_id"));
    return kitchen;
}

std::vector<Kitchen> kitchensFromJson(const Json& body)
{
    if (body.is_null())
        return {};
    if (!body.is_array())
        throw ReplyShapeError("The kitchens reply is not a list");
    std::vector<Kitchen> kitchens;
    kitchens.reserve(body.size());
    for (const Json& element : body)
        kitchens.push_back(Kitchen::fromJson(element));
    return kitchens;
}

KitchenApi::KitchenApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

QCoro::Task<std::vector<Kitchen>> KitchenApi::list() const
{
    // The coroutine holds its own reference, so the client outlives the wait even if this
    // KitchenApi is destroyed meanwhile.
    const auto client = client_;
    const Json body = co_await client->get(QStringLiteral("pos/kitchens"));
    co_return kitchensFromJson(body);
}

namespace detail {

std::shared_ptr<KitchenApi> buildKitchenApi(state::Ref& ref)
{
    return std::make_shared<KitchenApi>(ref.watch(apiClientProvider));
}

QCoro::Task<std::vector<Kitchen>> loadKitchens(state::Ref ref)
{
    const auto api = ref.watch(kitchenApiProvider);
    co_return co_await api->list();
}

}  // namespace detail

KitchenLookups KitchenLookups::from(const std::vector<Kitchen>& kitchens)
{
    KitchenLookups lookups;
    for (const Kitchen& kitchen : kitchens) {
        // Writes the entry even when the kitchen has no categories, because routingFor treats an
        // existing empty entry as an answer.
        lookups.byKitchenId[kitchen.id] = kitchen.categoryIds;
        // Kitchens sharing a device add up: categories 1, 2 and then 3 on one device give 1, 2, 3.
        // A kitchen with both a device and a printer id is filed under both.
        if (kitchen.printerDeviceId)
            append(lookups.byDeviceId[*kitchen.printerDeviceId], kitchen.categoryIds);
        if (kitchen.printerId)
            append(lookups.byPrinterId[*kitchen.printerId], kitchen.categoryIds);
    }
    return lookups;
}

ProductCategories productCategoriesFrom(const Json& products)
{
    ProductCategories categories;
    if (!products.is_array())
        return categories;
    for (const Json& product : products) {
        if (const auto id = truncatedNumber(jsonMember(product, "id")))
            categories[*id] = truncatedNumbers(jsonMember(product, "category_ids"));
    }
    return categories;
}

std::vector<qint64> routingFor(const ReceiptPrinter& station, const KitchenLookups& lookups)
{
    if (auto device = lookups.byDeviceId.find(station.id); device != lookups.byDeviceId.end())
        return device->second;
    if (station.backOffice) {
        if (auto printer = lookups.byPrinterId.find(station.backOffice->id); printer != lookups.byPrinterId.end())
            return printer->second;
    }
    if (station.kitchenId) {
        if (auto kitchen = lookups.byKitchenId.find(*station.kitchenId); kitchen != lookups.byKitchenId.end())
            return kitchen->second;
    }
    return station.categoryIds;
}

KitchenRouting::KitchenRouting(const std::vector<ReceiptPrinter>& stations, const std::vector<Kitchen>& kitchens,
                               const Json& products, const Json& items)
{
    const KitchenLookups lookups = KitchenLookups::from(kitchens);
    for (const ReceiptPrinter& station : stations) {
        // The namespace is needed: inside the class the plain name finds the member that takes an
        // index, not the free function.
        routings_.push_back(tillora::routingFor(station, lookups));
        anyRouted_ = anyRouted_ || !routings_.back().empty();
    }
    const ProductCategories categories = productCategoriesFrom(products);
    // The routings are already filled at this point, so the station queries still work and the
    // order simply has no items.
    if (!items.is_array())
        return;
    for (const Json& item : items) {
        // An order line keeps its product id one level down, as in {"item": {"id": 7}}.
        const auto productId = truncatedNumber(jsonMember(jsonMember(item, "item"), "id"));
        const auto known = productId ? categories.find(*productId) : categories.end();
        // An unknown product still gets an entry, since skipping it would shift the index of the
        // items after it.
        itemCategories_.push_back(known == categories.end() ? std::nullopt : std::optional(known->second));
    }
}

// One shared category is enough for a claim. The item index is not checked and must be below the
// size of itemCategories_.
bool KitchenRouting::claims(const std::vector<qint64>& routing, std::size_t item) const
{
    const auto& categories = itemCategories_[item];
    if (!categories)
        return false;
    return std::any_of(categories->begin(), categories->end(), [&](qint64 category) {
        return std::find(routing.begin(), routing.end(), category) != routing.end();
    });
}

// With stations routed to 1, to 2 and to nothing, and items in categories 1, 2 and 3, the stations
// print items 0, 1 and 2 in turn. An item in both 1 and 2 prints at both routed stations, and
// several unrouted stations would each print the leftovers. The station index is not checked.
std::vector<std::size_t> KitchenRouting::itemsForStation(std::size_t station) const
{
    const auto& routing = routings_[station];
    std::vector<std::size_t> own;
    for (std::size_t item = 0; item < itemCategories_.size(); ++item) {
        bool prints = false;
        if (!routing.empty()) {
            prints = claims(routing, item);
        } else if (!anyRouted_) {
            prints = true;
        } else {
            // The unrouted station is in this list too, but it is passed over like the others with
            // an empty routing.
            prints = std::none_of(routings_.begin(), routings_.end(),
                                  [&](const auto& other) { return !other.empty() && claims(other, item); });
        }
        if (prints)
            own.push_back(item);
    }
    return own;
}

std::vector<std::size_t> KitchenRouting::otherItemsForStation(std::size_t station) const
{
    // Taking the complement of itemsForStation keeps the two lists free of overlap, and together
    // they cover the whole order.
    const auto own = itemsForStation(station);
    std::vector<std::size_t> others;
    for (std::size_t item = 0; item < itemCategories_.size(); ++item) {
        if (std::find(own.begin(), own.end(), item) == own.end())
            others.push_back(item);
    }
    return others;
}

std::vector<std::size_t> KitchenRouting::unclaimedItems() const
{
    // One unrouted station is enough to leave nothing unclaimed, as it takes what the routed ones
    // leave. With no stations at all, every item comes back.
    std::vector<bool> printed(itemCategories_.size(), false);
    for (std::size_t station = 0; station < routings_.size(); ++station) {
        for (std::size_t item : itemsForStation(station))
            printed[item] = true;
    }
    std::vector<std::size_t> unclaimed;
    for (std::size_t item = 0; item < printed.size(); ++item) {
        if (!printed[item])
            unclaimed.push_back(item);
    }
    return unclaimed;
}

}  // namespace tillora
