/*
 * Derives new register states by copying the current one; a new cart is put in by swapping the
 * shared pointer, so older copies keep the cart they had.
 */
#include "data/pos/pos_state.h"

#include "data/repositories/cloud_values.h"

namespace tillora {

std::shared_ptr<const Json> PosState::share(Json value)
{
    return std::make_shared<const Json>(std::move(value));
}

std::shared_ptr<const Json> PosState::emptyObject()
{
    // Made once, so states without a configuration or cart share one pointer and match by
    // identity.
    static const std::shared_ptr<const Json> empty = share(Json::object());
    return empty;
}

PosState PosState::copyWith(PosStateChange change) const
{
    PosState next = *this;
    if (change.cart)
        next.cart = share(std::move(*change.cart));
    if (change.cartUpdating)
        next.cartUpdating = *change.cartUpdating;
    // The error does not carry over: a change that gives only a cart drops it, and clearError wins
    // over a given error.
    next.error = change.clearError ? std::nullopt : std::move(change.error);
    return next;
}

PosState PosState::withSession(Json registerId, Json sessionId) const
{
    PosState next = *this;
    next.registerId = std::move(registerId);
    next.sessionId = std::move(sessionId);
    next.sessionKnown = true;
    return next;
}

Json PosState::configList(const char* key) const
{
    Json list = Json::array();
    const Json* value = presentValue(*config, key);
    if (!value || !value->is_array())
        return list;
    // Entries that are not objects are skipped: [{"id": 1}, 3, null] gives [{"id": 1}].
    for (const Json& entry : *value) {
        if (entry.is_object())
            list.push_back(entry);
    }
    return list;
}

}  // namespace tillora
