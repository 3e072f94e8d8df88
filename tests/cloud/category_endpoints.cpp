// The categories screen's reads: the whole list with every translation of
// each name, and one category by its id. Creating, changing and deleting go
// through the generic collection over the same records.
#include "cloud/category_endpoints.h"

#include <algorithm>

#include "cloud/cloud_endpoints.h"
#include "cloud/resource_endpoints.h"

namespace tillora::cloud {

namespace {

// Just the exact text "true" counts. A missing value, "1" or "True" leaves the request to the
// generic list.
bool allTranslations(const CloudRequest& request)
{
    return request.queryValue(QStringLiteral("return_all_translations")).value_or(QString()) == u"true";
}

// Ids are stored both as numbers and as texts, so they are compared as text. The number 20 dumps
// to 20 and the text "20" is taken as it is, because dumping it would keep its quotes and match no
// path.
std::string idText(const Json& id)
{
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// Page number as text -> status to answer. Kept in the state, so failPage and the list route see
// the same entries; anything there that is not an object is replaced by an empty one.
Json& failures(CloudState& state)
{
    Json& held = state.data["category_page_failures"];
    if (!held.is_object())
        held = Json::object();
    return held;
}

CloudReply showCategory(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const std::string id = toUtf8(call.param(QStringLiteral("id")));
    // A linear scan where the first match wins. The record goes out as stored, whatever form its
    // name and parent have.
    for (const Json& record : resource_state::records(call.state, "categories")) {
        if (idText(jsonMember(record, "id")) == id)
            return CloudReply::json(200, Json{{"body", record}});
    }
    return CloudReply::json(404, Json{{"message", "Not found."}});
}

}  // namespace

namespace category_state {

void seedTwoPages(CloudState& state)
{
    const auto both = [](const char* en, const char* ar) { return Json{{"en", en}, {"ar", ar}}; };
    // Order matters: the first fifteen rows make up page one at the default size, so a row
    // inserted above id 16 pushes another onto page two. Id 3 names its parent under "parent" and
    // as a text, while ids 12 to 15 have no parent key at all.
    Json list = Json::array({
        {{"id", 1}, {"name", both("Drinks", "مشروبات")}, {"parent_id", nullptr}, {"menu_id", 1}},
        {{"id", 2}, {"name", both("Hot drinks", "مشروبات ساخنة")}, {"parent_id", 1}, {"menu_id", 1}},
        {{"id", 3}, {"name", both("Cold drinks", "مشروبات باردة")}, {"parent", "1"}, {"menu_id", 1}},
        {{"id", 4}, {"name", "Specials"}, {"parent_id", "0"}, {"menu_id", 1}},
        {{"id", 5}, {"name", R"({"en":"Desserts","ar":"حلويات"})"}, {"parent_id", "#"}, {"menu_id", 1}},
        {{"id", 6}, {"name", both("Cakes", "كعك")}, {"parent_id", 5}, {"menu_id", 1}},
        {{"id", 7}, {"name", Json::object()}, {"parent_id", "null"}, {"menu_id", 1}},
        {{"id", 8}, {"name", both("Breakfast", "فطور")}, {"parent_id", ""}, {"menu_id", 2}},
        {{"id", 9}, {"name", both("Seasonal", "موسمي")}, {"parent_id", 99}, {"menu_id", 2}},
        {{"id", 10}, {"name", both("Mains", "أطباق رئيسية")}, {"parent_id", 11}, {"menu_id", 2}},
        {{"id", 11}, {"name", both("Grill", "مشاوي")}, {"parent_id", 10}, {"menu_id", 2}},
        {{"id", 12}, {"name", both("Salads", "سلطات")}, {"menu_id", 2}},
        {{"id", 13}, {"name", both("Soups", "شوربات")}, {"menu_id", 2}},
        {{"id", 14}, {"name", both("Sandwiches", "سندويشات")}, {"menu_id", 2}},
        {{"id", 15}, {"name", both("Kids", "أطفال")}, {"menu_id", 2}},
        // The second page.
        {{"id", 16}, {"name", both("Juices", "عصائر")}, {"parent_id", 3}, {"menu_id", 1}},
        {{"id", 17}, {"name", both("Tea", "شاي")}, {"parent_id", "2"}, {"menu_id", 1}},
        {{"id", 18}, {"name", both("Pastries", "معجنات")}, {"parent_id", 8}, {"menu_id", 2}},
        {{"id", 19}, {"name", both("Ice cream", "بوظة")}, {"parent_id", 5}, {"menu_id", 1}},
        {{"id", "20"}, {"name", both("Sides", "أطباق جانبية")}, {"parent_id", 21}, {"menu_id", 2}},
        {{"id", 21}, {"name", both("Extras", "إضافات")}, {"parent_id", nullptr}, {"menu_id", 2}},
    });
    // Every category the cloud keeps has its slug (the form requires one).
    for (Json& category : list)
        category["slug"] = "category-" + idText(category["id"]);
    resource_state::records(state, "categories") = std::move(list);
    // One above the highest seeded id, 21. Raise it when adding rows with higher ids.
    state.data["_next_ids"]["categories"] = 22;
}

// JSON object keys are texts, so the page is stored under the same decimal form that the list
// route looks up. Lifting a page that was not failing changes nothing.
void failPage(CloudState& state, qint64 page, int status)
{
    if (status == 0)
        failures(state).erase(std::to_string(page));
    else
        failures(state)[std::to_string(page)] = status;
}

}  // namespace category_state

// The returned route owns `generic` and hands it the untouched call when translations are not
// asked for, so that route does its own checks. Otherwise the user is checked before the scripted
// failure: a call without a user gets the unauthenticated reply even for a failing page.
CloudRoute categoryListOr(CloudRoute generic)
{
    return [generic = std::move(generic)](CloudCall& call) -> CloudReply {
        if (!allTranslations(call.request))
            return generic(call);
        if (!call.user())
            return CloudCall::unauthenticated();
        // Clamped just as CloudReply::page does it, so "page=0" meets the failure set for page 1
        // instead of slipping past it.
        const qint64 page = std::max<qint64>(1, call.request.queryNumber("page", 1));
        const Json& failing = failures(call.state);
        if (const auto found = failing.find(std::to_string(page)); found != failing.end())
            return CloudReply::json(found->get<int>(), Json{{"message", "The categories could not be listed."}});
        // At most 100 rows a page. With the seeded rows and no "per_page", page 1 holds ids 1 to
        // 15 and page 2 the rest.
        return CloudReply::page(call.request, resource_state::records(call.state, "categories"), 100);
    };
}

void registerCategoryEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("categories/{id}"), showCategory);
}

}  // namespace tillora::cloud
