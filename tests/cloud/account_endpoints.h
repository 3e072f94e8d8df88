#pragma once

#include "cloud/cloud_state.h"
#include "json/json.h"

namespace tillora::cloud {

// Adds the restaurant owner, the roles with their permission keys and the app
// settings to the demo restaurant.
void seedAccounts(Json& data);
// Adds two waiters for the edge's staff sign-in: one of Downtown (branch 1)
// and one of Harbour (branch 2), with the "waiter" role and its keys.
void seedWaiters(CloudState& state);
// Whether `user`'s role holds the permission key; a super admin holds every key.
bool holdsPermission(const CloudState& state, const Json& user, const char* permission);

namespace demo {
inline constexpr auto kOwnerUsername = "owner";
inline constexpr auto kOwnerEmail = "owner@demo.test";
inline constexpr auto kOwnerPassword = "owner-pass";
inline constexpr auto kOwnerToken = "demo-owner-token";

inline constexpr qint64 kWaiterId = 11;  // Downtown
inline constexpr auto kWaiterUsername = "lina";
inline constexpr auto kWaiterPassword = "lina-pass";
inline constexpr auto kWaiterToken = "demo-lina-token";
inline constexpr qint64 kHarbourWaiterId = 12;  // Harbour
inline constexpr auto kHarbourWaiterUsername = "omar";
inline constexpr auto kHarbourWaiterPassword = "omar-pass";
inline constexpr auto kHarbourWaiterToken = "demo-omar-token";
}  // namespace demo

}  // namespace tillora::cloud
