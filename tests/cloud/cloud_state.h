#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora::cloud {

// The open customer-display streams of a restaurant's carts
// (customer_display_endpoints.cpp).
struct CartFeeds;
std::shared_ptr<CartFeeds> makeCartFeeds();

// One restaurant's memory in the stand-in cloud: one JSON document. Each area
// keeps its collections under its own top-level key.
class CloudState {
public:
    // The demo restaurant.
    CloudState();
    explicit CloudState(Json seed);

    Json data;
    // Not JSON, so beside it; shared by copies of the state.
    std::shared_ptr<CartFeeds> cartFeeds;

    // The user whose "token" is `token`, or nothing.
    std::optional<Json> userForToken(const QString& token) const;
    // The next id of a collection, counted per collection from 1.
    qint64 nextId(const std::string& collection);

    static Json demoRestaurant();
    // A second restaurant with users and tokens of its own, so that a till
    // sending the wrong restaurant code fails.
    static Json secondRestaurant();
};

// The demo restaurant's fixed facts, for tests to sign in with.
namespace demo {
inline constexpr auto kTenant = "demo";
inline constexpr auto kCashierUsername = "cashier";
inline constexpr auto kCashierPassword = "demo-pass";
inline constexpr auto kCashierToken = "demo-cashier-token";
}  // namespace demo

namespace second {
inline constexpr auto kTenant = "cedar";
inline constexpr auto kCashierUsername = "cashier";
inline constexpr auto kCashierPassword = "cedar-pass";
inline constexpr auto kCashierToken = "cedar-cashier-token";
}  // namespace second

}  // namespace tillora::cloud
