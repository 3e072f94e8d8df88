#pragma once

#include "json/json.h"

namespace tillora::cloud {

// Adds the restaurant owner, the roles with their permission keys and the app
// settings to the demo restaurant.
void seedAccounts(Json& data);

namespace demo {
inline constexpr auto kOwnerUsername = "owner";
inline constexpr auto kOwnerEmail = "owner@demo.test";
inline constexpr auto kOwnerPassword = "owner-pass";
inline constexpr auto kOwnerToken = "demo-owner-token";
}  // namespace demo

}  // namespace tillora::cloud
