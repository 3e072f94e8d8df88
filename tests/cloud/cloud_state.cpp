/*
 * Keeps one restaurant as a JSON document and answers what handlers share: whose token this is and
 * which id comes next. The constructors fill the document from the demo seed or a given one, and
 * create the cart feeds beside it.
 */
#include "cloud/cloud_state.h"

#include "cloud/account_endpoints.h"
#include "cloud/resource_endpoints.h"

namespace tillora::cloud {

CloudState::CloudState() : data(demoRestaurant()), cartFeeds(makeCartFeeds()) {}

CloudState::CloudState(Json seed) : data(std::move(seed)), cartFeeds(makeCartFeeds()) {}

std::optional<Json> CloudState::userForToken(const QString& token) const
{
    // An empty token has to be refused here: a user without a "token" reads as an empty string
    // below and would match it.
    if (token.isEmpty() || !data.contains("users"))
        return std::nullopt;
    // Signed out (auth/logout): refused until the user signs in again.
    if (const auto revoked = data.find("revoked_tokens"); revoked != data.end() && revoked->is_array()) {
        for (const auto& known : *revoked) {
            if (known == token.toStdString())
                return std::nullopt;
        }
    }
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
    // The counter holds the number to hand out next: the first call for a collection returns 1 and
    // stores 2. Code that seeds rows with ids of its own must move the counter past them.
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
    seedResources(data);
    return data;
}

Json CloudState::secondRestaurant()
{
    // Branch 1, user 1 and the username "cashier" exist in the demo restaurant too, so only the
    // tenant, the password and the token tell the two sign-ins apart.
    return Json{
        {"tenant", {{"slug", second::kTenant}, {"name", "Cedar Grill"}}},
        {"branches", Json::array({{{"id", 1}, {"name", "Old Town"}}})},
        {"users", Json::array({{{"id", 1},
                                {"name", "Rami Cashier"},
                                {"username", second::kCashierUsername},
                                {"password", second::kCashierPassword},
                                {"token", second::kCashierToken},
                                {"role", "cashier"}}})},
        {"roles", {{"cashier", Json::array({"admin.pos.index", "admin.orders.index"})}}},
        {"app_settings",
         {{"app_name", "Cedar Grill"}, {"currency_precision", 3}, {"logo", "/logo.svg"}, {"logo_data_base64", ""}}},
        {"media", Json::array()},
    };
}

}  // namespace tillora::cloud
