#pragma once

#include <QString>

#include "state/state.h"

namespace tillora {

// The order type the register shows ("takeaway", "dine_in", "delivery", …).
// Set by the register screen (also to a resumed held cart's type), the
// tables screen ("dine_in") and the incoming-call screen.
class PosOrderType : public state::Notifier<QString> {
public:
    QString build(state::Ref&) override { return QStringLiteral("takeaway"); }
    void set(QString type) { setState(std::move(type)); }
};

inline const state::NotifierProvider<PosOrderType> posOrderTypeProvider({}, {.name = "posOrderTypeProvider"});

}  // namespace tillora
