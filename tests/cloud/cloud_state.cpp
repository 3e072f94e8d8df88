#include "cloud/cloud_state.h"

#include "cloud/account_endpoints.h"

namespace tillora::cloud {

CloudState::CloudState() : data(demoRestaurant()) {}

std::optional<Json> CloudState::userForToken(const QString& token) const
{
    if (token.isEmpty() || !data.contains("users"))
        return std::nullopt;
    for (const auto& user : data["users"]) {
        if (user.value("token", std::string()) == token.toStdString())
            return user;
    }
    return std::nullopt;
}

qint64 CloudState::nextId(const std::string& collection)
{
    auto& counters = data["_next_ids"];
    if (!counters.is_object())
        counters = Json::object();
    const qint64 next = counters.value(collection, qint64(1));
    counters[collection] = next + 1;
    return next;
}

Json CloudState::demoRestaurant()
{
    Json data{
        {"tenant", {{"slug", demo::kTenant}, {"name", "Demo Bistro"}}},
        {"branches", Json::array({{{"id", 1}, {"name", "Downtown"}}, {{"id", 2}, {"name", "Harbour"}}})},
        {"users", Json::array({{{"id", 1},
                                {"name", "Mina Cashier"},
                                {"username", demo::kCashierUsername},
                                {"password", demo::kCashierPassword},
                                {"token", demo::kCashierToken},
                                {"role", "cashier"}}})},
        {"media", Json::array()},
    };
    seedAccounts(data);
    return data;
}

}  // namespace tillora::cloud
