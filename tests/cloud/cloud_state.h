#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora::cloud {

// The stand-in cloud's memory: one JSON document seeded with a demo
// restaurant. Each area keeps its collections under its own top-level key.
class CloudState {
public:
    CloudState();

    Json data;

    // The user whose "token" is `token`, or nothing.
    std::optional<Json> userForToken(const QString& token) const;
    // The next id of a collection, counted per collection from 1.
    qint64 nextId(const std::string& collection);

    static Json demoRestaurant();
};

// The demo restaurant's fixed facts, for tests to sign in with.
namespace demo {
inline constexpr auto kTenant = "demo";
inline constexpr auto kCashierUsername = "cashier";
inline constexpr auto kCashierPassword = "demo-pass";
inline constexpr auto kCashierToken = "demo-cashier-token";
}  // namespace demo

}  // namespace tillora::cloud
