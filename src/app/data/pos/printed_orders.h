#pragma once

#include <set>

#include <QString>

#include "state/state.h"

namespace tillora {

// The orders (their ids as text) whose customer receipt was printed in this
// run of the app, so a paid order prints once unless a reprint is asked
// for. Kept in memory only: a restart forgets it.
class PrintedOrdersNotifier : public state::Notifier<std::set<QString>> {
public:
    std::set<QString> build(state::Ref&) override { return {}; }

    // The set is replaced, never changed in place; marking an id already
    // there tells nobody.
    void markPrinted(const QString& orderId)
    {
        if (has(orderId))
            return;
        std::set<QString> next = state();
        next.insert(orderId);
        setState(std::move(next));
    }
    bool has(const QString& orderId) const { return state().contains(orderId); }
};

inline const state::NotifierProvider<PrintedOrdersNotifier> printedOrdersProvider({},
                                                                                 {.name = "printedOrdersProvider"});

}  // namespace tillora
