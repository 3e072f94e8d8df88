/*
 * Sums the cart's quantities per product and offers single counts to product tiles. The register's
 * state gives the cart, cartProductQuantities turns it into one map, and each family member looks
 * up its product there.
 */
#include "data/pos/cart_product_quantities.h"

#include <cmath>

#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

std::map<qint64, qint64> cartProductQuantities(const Json& cart)
{
    std::map<qint64, qint64> quantities;
    const Json& items = jsonMember(cart, "items");
    if (!items.is_array())
        return quantities;
    for (const Json& line : items) {
        const Json& id = jsonMember(jsonMember(line, "item"), "id");
        bool parsed = false;
        // The id is parsed from its text form, so a value whose text is no whole number leaves
        // parsed false and the line is skipped.
        const qint64 productId = plainText(id).toLongLong(&parsed);
        if (id.is_null() || !parsed)
            continue;
        const Json& qty = jsonMember(line, "qty");
        // Lines of one product add up, each cut first: 2.7 and 1 give 3. A quantity that is no
        // number adds 0 but still leaves an entry for the product.
        quantities[productId] += qty.is_number() ? qint64(std::trunc(qty.get<double>())) : 0;
    }
    return quantities;
}

namespace detail {

std::map<qint64, qint64> readCartProductQuantities(state::Ref& ref)
{
    const PosState* state = ref.watch(posControllerProvider).valueOrNull();
    return state ? cartProductQuantities(*state->cart) : std::map<qint64, qint64>();
}

state::Provider<qint64> cartProductQuantityFor(const qint64& productId)
{
    return state::Provider<qint64>(
        [productId](state::Ref& ref) -> qint64 {
            const auto& quantities = ref.watch(cartProductQuantitiesProvider);
            const auto found = quantities.find(productId);
            return found == quantities.end() ? 0 : found->second;
        },
        {.name = "cartProductQuantity", .autoDispose = true});
}

}  // namespace detail

}  // namespace tillora
