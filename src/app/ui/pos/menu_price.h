#pragma once

#include <QString>

#include "json/json.h"

namespace tillora {

struct PosState;

// The price text of a menu product: its "selling_price", else its "price",
// each a money value or a plain number. Offline (a state is loaded and it is
// offline) a number is written as the till writes its own amounts, in the
// configuration's currency and the cart's precision; otherwise a money value
// shows its "formatted" text and a number is written with the
// configuration's currency and 2 decimals.
QString menuPrice(const Json& product, const PosState* state, const QString& languageCode);

}  // namespace tillora
