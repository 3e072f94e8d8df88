#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// What the sync and register-viewer endpoints keep in the cloud's state,
// for tests to seed and inspect. Everything lives under data["sync"] and
// data["viewer"].
namespace sync_state {

// The cloud's products, each with "id", "uuid", "updated_at" (ISO text).
Json& products(CloudState& state);
// Orders, customers and cash movements as the till pushed them, each with
// the "id" the cloud gave it.
Json& orders(CloudState& state);
Json& customers(CloudState& state);
Json& customers(Json& data);  // the same, for seeding a restaurant's document
Json& cashMovements(CloudState& state);

// The next `times` order pushes are stored and then the connection drops
// before the reply: the till sees a network failure for a sale the cloud has.
void loseRepliesAfterStoring(CloudState& state, int times);

}  // namespace sync_state

}  // namespace tillora::cloud
