#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_printer.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

class ApiClient;

// A kitchen as the back office defines it: the product categories it
// prepares and the printer it prints on (by device id or by back-office
// printer id).
struct Kitchen {
    QString id;
    QString name;
    std::vector<qint64> categoryIds;
    std::optional<QString> printerDeviceId;  // trimmed, never blank
    std::optional<qint64> printerId;

    // Throws ReplyShapeError for a map that is not an object or a
    // "printer_device_id" that is neither text nor null.
    static Kitchen fromJson(const Json& map);
    friend bool operator==(const Kitchen&, const Kitchen&) = default;
};

// The kitchens of a "pos/kitchens" reply: null reads as none; anything but
// a list, or one element that does not read, fails the whole list
// (ReplyShapeError).
std::vector<Kitchen> kitchensFromJson(const Json& body);

// The back office's kitchens.
class KitchenApi {
public:
    explicit KitchenApi(std::shared_ptr<ApiClient> client);

    // GET "pos/kitchens". Fails with the client's ApiException, or with
    // ReplyShapeError for a reply that is not a list of kitchens.
    QCoro::Task<std::vector<Kitchen>> list() const;

private:
    std::shared_ptr<ApiClient> client_;
};

// The kitchens last fetched while printing tickets, for the life of the
// container: only a successful fetch replaces them.
class KitchenCache {
public:
    const std::vector<Kitchen>& kitchens() const { return kitchens_; }
    void replace(std::vector<Kitchen> kitchens) { kitchens_ = std::move(kitchens); }

private:
    std::vector<Kitchen> kitchens_;
};

namespace detail {
std::shared_ptr<KitchenApi> buildKitchenApi(state::Ref& ref);
QCoro::Task<std::vector<Kitchen>> loadKitchens(state::Ref ref);
}  // namespace detail

// A KitchenApi over the current REST client, new with every new client.
inline const state::Provider<std::shared_ptr<KitchenApi>> kitchenApiProvider(&detail::buildKitchenApi,
                                                                            {.name = "kitchenApiProvider"});

// The kitchens, loaded on first read and kept until invalidated (or the
// client changes); ticket printing falls back to its last value.
inline const state::FutureProvider<std::vector<Kitchen>> kitchensProvider(&detail::loadKitchens,
                                                                          {.name = "kitchensProvider"});

inline const state::Provider<std::shared_ptr<KitchenCache>> kitchenCacheProvider(
    [](state::Ref&) { return std::make_shared<KitchenCache>(); }, {.name = "kitchenCacheProvider"});

// The three lookups routing reads from the kitchens, each list appended in
// kitchen order.
struct KitchenLookups {
    // A later kitchen with the same id replaces an earlier one.
    std::map<QString, std::vector<qint64>> byKitchenId;
    std::map<QString, std::vector<qint64>> byDeviceId;
    std::map<qint64, std::vector<qint64>> byPrinterId;

    static KitchenLookups from(const std::vector<Kitchen>& kitchens);
};

// Product id → its category ids, from the menu's product entries (a list of
// objects with a numeric "id" and "category_ids"); a later entry with the
// same id replaces an earlier one.
using ProductCategories = std::map<qint64, std::vector<qint64>>;
ProductCategories productCategoriesFrom(const Json& products);

// The categories a kitchen station prints, the first that applies: the
// kitchens naming the station's id as their device, those naming its
// back-office printer id, the kitchen the station is set to, the station's
// own categories. A lookup entry that exists ends the search even when it
// lists nothing: the station is then unrouted.
std::vector<qint64> routingFor(const ReceiptPrinter& station, const KitchenLookups& lookups);

// Which station prints which of an order's items. A routed station prints
// the items of its categories; an unrouted one prints every item when no
// station is routed, else the items no routed station claims. An item
// without a product id or known categories is claimed by none.
class KitchenRouting {
public:
    KitchenRouting(const std::vector<ReceiptPrinter>& stations, const std::vector<Kitchen>& kitchens,
                   const Json& products, const Json& items);

    const std::vector<qint64>& routingFor(std::size_t station) const { return routings_[station]; }
    bool anyRouted() const { return anyRouted_; }
    // Indexes into the items, in order.
    std::vector<std::size_t> itemsForStation(std::size_t station) const;
    std::vector<std::size_t> otherItemsForStation(std::size_t station) const;
    // The items that no station prints (every station routed, none
    // claiming them).
    std::vector<std::size_t> unclaimedItems() const;

private:
    bool claims(const std::vector<qint64>& routing, std::size_t item) const;

    std::vector<std::vector<qint64>> routings_;
    std::vector<std::optional<std::vector<qint64>>> itemCategories_;
    bool anyRouted_ = false;
};

}  // namespace tillora
