#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QString>

#include "data/pos/cart_map.h"
#include "json/json.h"

namespace tillora {

// What copyWith changes: cart and cartUpdating keep their values unless
// given; the error becomes the given one, none when none is given.
struct PosStateChange {
    std::optional<Json> cart;
    std::optional<bool> cartUpdating;
    std::optional<QString> error;
    bool clearError = false;
};

// The register's state snapshot, which every register screen reads. Never
// changed once published: the controller makes a new one for each change,
// and the configuration and cart objects are shared between the copies.
struct PosState {
    // The register configuration (offline: the cached one).
    std::shared_ptr<const Json> config = emptyObject();
    // The cart the register shows: online the cloud cart with the unsent
    // changes laid over it, offline the engine's cart.
    std::shared_ptr<const Json> cart = emptyObject();
    // The last cart error to show.
    std::optional<QString> error;
    // Cart changes are still on their way to the cloud.
    bool cartUpdating = false;
    // The register runs on the offline engine.
    bool offline = false;
    // The existing order loaded for editing, as the caller gave it; null when none.
    Json editOrderId;
    std::optional<QString> editReferenceNo;
    // Each line's quantity when the edit began.
    std::optional<std::map<QString, double>> baselineQuantities;
    // The register and its open cash session, as the cloud gave them; null when none.
    Json registerId;
    Json sessionId;
    // The cloud has answered which cash session is open on this register.
    bool sessionKnown = false;

    PosState copyWith(PosStateChange change = {}) const;
    // The same state for this register and session, now known; the error kept.
    PosState withSession(Json registerId, Json sessionId) const;

    CartMap cartMap() const { return CartMap(*cart); }
    // The cart's lines; empty when it has none.
    const Json& items() const { return cartMap().items(); }
    const Json* customer() const { return cartMap().customer(); }
    const Json& taxes() const { return cartMap().taxes(); }
    const Json* discount() const { return cartMap().discount(); }
    qint64 itemCount() const { return cartMap().itemCount(); }
    // The formatted text of the cart's money value under key ("subTotal", "total").
    QString fmt(const char* key) const { return cartMap().fmt(key); }
    // The configuration's list under key, objects only ("order_types", "waiters", …).
    Json configList(const char* key) const;

    static std::shared_ptr<const Json> share(Json value);
    static std::shared_ptr<const Json> emptyObject();
};

}  // namespace tillora
