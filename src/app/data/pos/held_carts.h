#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// A cart the cashier parked to serve someone else. Online the cart itself
// stays in the cloud under its token; offline its lines wait in the
// controller. Either way the list lives in memory and goes with the app.
struct HeldCart {
    QString token;
    // The label the register gives it.
    QString name;
    // The sum of the line quantities.
    qint64 itemCount = 0;
    // The cart's formatted total.
    QString total;
    QString orderType;
    // The table picked for it; none when none was.
    std::optional<Json> table;
    // Local time.
    QDateTime heldAt;

    bool operator==(const HeldCart&) const = default;
};

// The held carts in the order they were held; a new list on every change.
class HeldCartsNotifier : public state::Notifier<std::vector<HeldCart>> {
public:
    std::vector<HeldCart> build(state::Ref&) override { return {}; }

    void add(HeldCart cart)
    {
        std::vector<HeldCart> next = state();
        next.push_back(std::move(cart));
        setState(std::move(next));
    }
    // Every held cart of this token goes.
    void remove(const QString& token)
    {
        std::vector<HeldCart> next;
        for (const HeldCart& cart : state()) {
            if (cart.token != token)
                next.push_back(cart);
        }
        setState(std::move(next));
    }
};

// Never disposed while the app runs.
inline const state::NotifierProvider<HeldCartsNotifier> heldCartsProvider({}, {.name = "heldCartsProvider"});

}  // namespace tillora
