// What the back office relies on of the cloud's generic collections, spoken
// to over the till's own REST client.
#include <gtest/gtest.h>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/printer_store.h"
#include "cloud/resource_endpoints.h"
#include "cloud/sync_endpoints.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

// Helpers for calling the cloud through the REST client and then looking directly into the cloud's
// state, so that a test can compare what was answered with what was stored.
class ResourceCloudTest : public test::CloudClientTest {
protected:
    // The refusal a call ends with.
    template <class T>
    ApiException refusalOf(QCoro::Task<T> call)
    {
        // Runs the call to its end and hands back the ApiException it threw; other exception types
        // pass through. A call that succeeds is reported as a failure, and the exception returned
        // then is there just to let the test go on.
        try {
            test::runTask(std::move(call));
        } catch (const ApiException& error) {
            return error;
        }
        ADD_FAILURE() << "the call succeeded";
        return ApiException(ApiErrorKind::http, QString());
    }
    // Ids are compared as JSON values, so the number 1 does not match the text "1". The result
    // points into the given records and must not be kept across a write to them; it is null when
    // no record matches.
    static const Json* withId(const Json& records, const Json& id)
    {
        for (const auto& record : records) {
            if (record["id"] == id)
                return &record;
        }
        return nullptr;
    }
};

// Takes one record of each listed kind through create, update and delete. The kinds live in
// different places in the cloud's state, so each case brings a function that finds its records,
// and it is called afresh after each write.
TEST_F(ResourceCloudTest, AWriteChangesTheRecordWhereItLives)
{
    using Records = std::function<const Json&(CloudState&)>;
    struct Case {
        const char* path;
        Json body;
        Json change;
        Records records;
    };
    const Case cases[] = {
        {"customers", {{"name", "Rana"}, {"phone", "+962 79 1"}}, {{"phone", "+962 79 2"}},
         [](CloudState& s) -> const Json& { return sync_state::customers(s); }},
        {"branches", {{"name", "Airport"}, {"city", "Amman"}}, {{"city", "Zarqa"}},
         [](CloudState& s) -> const Json& { return s.data["branches"]; }},
        {"printers",
         {{"name", {{"en", "Pass"}}}, {"options", {{"printvane_id", "pv-9"}, {"paper_size", "80mm"}}}},
         {{"options", {{"printvane_id", "pv-9"}, {"paper_size", "58mm"}}}},
         [](CloudState& s) -> const Json& { return printer_state::printers(s); }},
        {"floors", {{"name", {{"en", "Roof"}, {"ar", "السطح"}}}, {"branch_id", 1}}, {{"is_active", false}},
         [](CloudState& s) -> const Json& { return resource_state::records(s, "floors"); }},
        {"users",
         {{"name", "Nour"}, {"username", "nour"}, {"email", "nour@demo.test"}, {"password", "secret-1"},
          {"password_confirmation", "secret-1"}, {"role", 1}},
         {{"email", "nour@example.test"}},
         [](CloudState& s) -> const Json& { return s.data["users"]; }},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        // Taken before the create, so the check below proves that exactly one record was added.
        const size_t before = c.records(cloud.state()).size();
        const Json created = test::runTask(api()->create(path, c.body));
        ASSERT_TRUE(created.contains("id")) << c.path;
        const Json id = created["id"];
        const Json* stored = withId(c.records(cloud.state()), id);
        ASSERT_TRUE(stored) << c.path << ": stored where the rest of its kind lives";
        EXPECT_EQ(c.records(cloud.state()).size(), before + 1) << c.path;

        const Json updated = test::runTask(api()->update(path, jsonText(id), c.change));
        // Only the changed keys are compared: for the branch, the stored city must now be Zarqa.
        for (const auto& [key, value] : c.change.items())
            EXPECT_EQ((*withId(c.records(cloud.state()), id))[key], value) << c.path << " " << key;
        EXPECT_EQ(updated["id"], id);

        test::runTask(api()->destroy(path, jsonText(id)));
        EXPECT_FALSE(withId(c.records(cloud.state()), id)) << c.path;
        // The id is really gone: a later update is refused with 404 and does not bring the record
        // back.
        EXPECT_EQ(refusalOf(api()->update(path, jsonText(id), c.change)).statusCode(), 404) << c.path;
    }
}

// One user has two forms. The role is sent as 2, stored as "super_admin" and shown as an object
// with id 2 and its name. The password and token stay in the stored form, and the confirmation is
// in neither.
TEST_F(ResourceCloudTest, ANewUserIsStoredForSignInButShownWithoutSecrets)
{
    const Json created = test::runTask(api()->create(
        QStringLiteral("users"), Json{{"name", "Nour"}, {"username", "nour"}, {"email", "nour@demo.test"},
                                      {"password", "secret-1"}, {"password_confirmation", "secret-1"}, {"role", 2},
                                      {"branch_id", 2}}));
    EXPECT_FALSE(created.contains("password"));
    EXPECT_FALSE(created.contains("password_confirmation"));
    EXPECT_FALSE(created.contains("token"));
    EXPECT_EQ(created["role"], (Json{{"id", 2}, {"name", "Super admin"}}));
    EXPECT_EQ(created["branch"], (Json{{"id", 2}, {"name", "Harbour"}}));
    // The new user is the last in the list.
    const Json& stored = cloud.state().data["users"].back();
    EXPECT_EQ(stored["password"], "secret-1");
    EXPECT_EQ(stored["role"], "super_admin") << "held as the role's name, as sign-in reads it";
    // The empty default makes a missing token fail in the same way as an empty one.
    EXPECT_FALSE(stored.value("token", std::string()).empty());
    EXPECT_FALSE(stored.contains("password_confirmation"));
}

// A role is stored under a key made from its English name, "Head waiter" becoming "head_waiter",
// with an empty permission list at first. The list call turns these entries into objects.
TEST_F(ResourceCloudTest, RolesAreTheSignInRolesShownAsObjects)
{
    const Json created = test::runTask(
        api()->create(QStringLiteral("roles"), Json{{"display_name", {{"en", "Head waiter"}, {"ar", "رئيس النوادل"}}}}));
    EXPECT_EQ(created["name"], "Head waiter");
    EXPECT_EQ(cloud.state().data["roles"]["head_waiter"], Json::array()) << "a role sign-in knows";
    const Page<Json> roles = test::runTask(api()->list(QStringLiteral("roles")));
    // Two roles were there before, and the new one is the third.
    ASSERT_EQ(roles.items.size(), 3u);
    EXPECT_EQ(roles.items[0]["name"], "Cashier");
    EXPECT_EQ(roles.items[0]["permissions"], cloud.state().data["roles"]["cashier"]);

    // The rename changes the name that is shown but not the stored key. Creating another "Head
    // waiter" is therefore still refused with 422, and the delete below has to remove
    // "head_waiter".
    test::runTask(api()->update(QStringLiteral("roles"), jsonText(created["id"]),
                                Json{{"display_name", {{"en", "Floor lead"}}}}));
    EXPECT_EQ(test::runTask(api()->list(QStringLiteral("roles"))).items[2]["name"], "Floor lead");
    EXPECT_EQ(refusalOf(api()->create(QStringLiteral("roles"), Json{{"display_name", {{"en", "Head waiter"}}}}))
                  .statusCode(),
              422);
    test::runTask(api()->destroy(QStringLiteral("roles"), jsonText(created["id"])));
    EXPECT_FALSE(cloud.state().data["roles"].contains("head_waiter"));
}

// Rows are written with plain ids, amounts and kinds but read back as objects. Branch 2 comes back
// with its name, 7.5 as an amount with the text "7.50", and "count" with the name "Count".
TEST_F(ResourceCloudTest, RowsShowRelatedRecordsMoneyAndKindsAsObjects)
{
    const Json zone = test::runTask(
        api()->create(QStringLiteral("zones"), Json{{"name", {{"en", "Patio"}}}, {"branch_id", 2}, {"floor_id", 3}}));
    EXPECT_EQ(zone["branch"], (Json{{"id", 2}, {"name", "Harbour"}}));
    EXPECT_EQ(zone["floor"], (Json{{"id", 3}, {"name", "Floor 3"}}));

    const Json branch =
        test::runTask(api()->update(QStringLiteral("branches"), 1, Json{{"cash_difference_threshold", 7.5}}));
    EXPECT_EQ(branch["cash_difference_threshold"]["amount"], 7.5);
    EXPECT_EQ(branch["cash_difference_threshold"]["formatted"], "7.50");

    const Json unit = test::runTask(
        api()->create(QStringLiteral("units"), Json{{"name", {{"en", "Box"}}}, {"symbol", {{"en", "bx"}}}, {"type", "count"}}));
    EXPECT_EQ(unit["type"], (Json{{"id", "count"}, {"name", "Count"}}));
}

// Goes from refused input to refused deletes and a missing sign-in, checking the parts of the
// error a caller can read: status, message, body and kind.
TEST_F(ResourceCloudTest, RefusalsAsTheBackOfficeReadsThem)
{
    const ApiException missing = refusalOf(api()->create(QStringLiteral("floors"), Json{{"branch_id", 1}}));
    EXPECT_EQ(missing.statusCode(), 422);
    EXPECT_EQ(missing.message(), QStringLiteral("The name field is required."));
    ASSERT_TRUE(missing.body());
    // The body lists messages by field, so a form can show each beside its input.
    EXPECT_EQ((*missing.body())["errors"], (Json{{"name", {"The name field is required."}}}));

    // A name of two spaces counts as missing. The message joins the complaints with a dot between
    // them.
    const ApiException several = refusalOf(api()->create(QStringLiteral("users"), Json{{"name", "  "}}));
    EXPECT_EQ(several.message(), QStringLiteral("The name field is required. · The username field is required. · "
                                                "The email field is required."))
        << "the first three fields";
    EXPECT_EQ(refusalOf(api()->update(QStringLiteral("taxes"), 1, Json{{"name", {{"en", ""}, {"ar", ""}}}}))
                  .statusCode(),
              422)
        << "a blank name in an edit";
    // The other required fields are filled in, so the unknown role 99 is what gets refused.
    EXPECT_EQ(refusalOf(api()->create(QStringLiteral("users"),
                                      Json{{"name", "A"}, {"username", "a"}, {"email", "a@x"}, {"password", "p"}, {"role", 99}}))
                  .message(),
              QStringLiteral("The selected role is invalid."));
    EXPECT_EQ(refusalOf(api()->destroy(QStringLiteral("floors"), QStringLiteral("1/2"))).statusCode(), 404)
        << "an id is one path segment";

    for (int status : {403, 500}) {
        // The scripted reply answers in place of the normal delete, and its status must reach the
        // caller unchanged.
        cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("menus/1"), CloudReply::json(status, Json::object()));
        EXPECT_EQ(refusalOf(api()->destroy(QStringLiteral("menus"), 1)).statusCode(), status);
    }
    EXPECT_EQ(resource_state::records(cloud.state(), "menus").size(), 2u) << "nothing deleted by a refused call";

    // Without a token the refusal is told apart by its kind, not by a status code.
    container->notifier(authTokenProvider)->set(std::nullopt);
    EXPECT_EQ(refusalOf(api()->list(QStringLiteral("menus"))).kind(), ApiErrorKind::unauthorized);
}

}  // namespace
