#pragma once

#include <string>

#include <QByteArray>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The customer display's side of the cloud, keyed by cart token alone (no
// bearer token, no restaurant header): "pos/customer/viewer/{token}", an
// event stream that sends the cart as a "cart_snapshot" when it opens and
// after each change, a ": keep-alive" comment after 15 s without one; and
// ".../promotions", the slides under data["promotions"] (three demo slides
// until a test sets its own) as {"body": {"slides": […]}}.
namespace customer_display {

// The cart as the stream carries it: the cart calls' answer with its
// "orderType" ({"id", "name"} from the branch's order types) and its
// "quantity" (the sum of the lines' quantities).
Json displaySnapshot(CloudState& state, const std::string& token);

// Sends the cart to every open stream of the token when it differs from
// what was sent last. Every call that changes a cart ends with it.
void cartChanged(CloudState& state, const std::string& token);

// Hooks for tests: bytes written as they stand to each open stream of the
// token; each stream ended, as the cloud closing it (a last chunk) or
// abruptly (the connection dropped, no last chunk); how many are open.
void sendRaw(CloudState& state, const std::string& token, const QByteArray& bytes);
void endStreams(CloudState& state, const std::string& token, bool abruptly = false);
qsizetype openStreams(CloudState& state, const std::string& token);

}  // namespace customer_display

}  // namespace tillora::cloud
