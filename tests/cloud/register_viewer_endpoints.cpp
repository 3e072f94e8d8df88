// The register's viewer reads: configuration, menu and table plan, and the
// photo files the menu points at.
#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

// The menu's photo URLs point back at this cloud.
std::string originOf(const CloudRequest& request)
{
    return "http://" + request.header("Host").value_or(QStringLiteral("127.0.0.1")).toStdString();
}

Json& viewer(CloudState& state)
{
    auto& area = state.data["viewer"];
    if (!area.is_object()) {
        area = Json{
            {"menu_id", 1},
            {"customers", Json::array({{{"id", 1}, {"name", "Walk-in Guest"}}})},
            {"categories",
             Json::array({{{"id", 10}, {"name", "Burgers"}, {"logo", "/photos/burgers.png"},
                           {"items", Json::array({{{"id", 11}, {"name", "Veggie"}, {"logo", "/photos/veggie.png"}}})}},
                          {{"id", 20}, {"name", "Drinks"}, {"logo", ""}}})},
            {"products", Json::array({{{"id", 1}, {"name", "Classic Burger"}, {"price", 9.5}, {"thumbnail", "/photos/classic.jpg"}},
                                      {{"id", 2}, {"name", "Lemonade"}, {"price", 3.0}, {"thumbnail", "/photos/missing.png"}},
                                      {{"id", 3}, {"name", "Water"}, {"price", 1.0}, {"thumbnail", nullptr}}})},
            {"tables", Json::array({{{"id", 1}, {"name", "T1"}, {"branch_id", 1}, {"status", "available"}},
                                    {{"id", 2}, {"name", "H1"}, {"branch_id", 2}, {"status", "available"}}})},
        };
    }
    return area;
}

std::optional<qint64> branchOf(const CloudRequest& request)
{
    bool ok = false;
    const auto id = request.queryValue(QStringLiteral("branch_id")).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

CloudReply configuration(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    auto& area = viewer(call.state);
    return CloudReply::json(200, Json{{"branch_id", branchOf(call.request).value_or(1)},
                                      {"menu_id", area["menu_id"]},
                                      {"currency", "USD"},
                                      {"currency_precision", 2},
                                      {"register_id", 1},
                                      {"session_id", nullptr},
                                      {"cart", {{"token", call.param(QStringLiteral("token")).toStdString()}}},
                                      {"branches", call.state.data.value("branches", Json::array())},
                                      {"customers", area["customers"]}});
}

CloudReply menuItems(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    auto& area = viewer(call.state);
    if (call.param(QStringLiteral("menuId")).toStdString() != area["menu_id"].dump())
        return CloudReply::json(404, Json{{"message", "Menu not found."}});
    const std::string origin = originOf(call.request);
    auto absolute = [&origin](Json entries, const char* key, auto& self) -> Json {
        for (auto& entry : entries) {
            if (entry.contains(key) && entry[key].is_string() && !entry[key].get<std::string>().empty())
                entry[key] = origin + entry[key].get<std::string>();
            if (entry.contains("items"))
                entry["items"] = self(entry["items"], key, self);
        }
        return entries;
    };
    return CloudReply::json(200, Json{{"categories", absolute(area["categories"], "logo", absolute)},
                                      {"products", absolute(area["products"], "thumbnail", absolute)}});
}

CloudReply tables(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto branch = branchOf(call.request);
    Json list = Json::array();
    for (const auto& table : viewer(call.state)["tables"]) {
        if (!branch || table["branch_id"] == *branch)
            list.push_back(table);
    }
    return CloudReply::json(200, Json{{"tables", list}});
}

CloudReply photo(CloudCall& call)
{
    const QString name = call.param(QStringLiteral("name"));
    if (name == QStringLiteral("missing.png"))
        return CloudReply::json(404, Json{{"message", "Not found."}});
    return CloudReply::text(200, "image bytes of " + name.toUtf8(), "image/png");
}

}  // namespace

void registerRegisterViewerEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"), configuration);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/menu-items/{menuId}"), menuItems);
    routes.api(QStringLiteral("GET"), QStringLiteral("tables/viewer"), tables);
    routes.add(QStringLiteral("GET"), QStringLiteral("/photos/{name}"), photo);
}

}  // namespace tillora::cloud
