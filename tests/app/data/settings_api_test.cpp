/*
 * Runs the settings calls against a simulated cloud server, covering both the app settings held by
 * a provider and the single tabs read and written through SettingsApi. Replies come from the
 * cloud's own state unless a test first scripts one for a method and path. The app settings load
 * when read and again after invalidate, with no value to read in between.
 */
#include <gtest/gtest.h>

#include "app/data/account_cloud_fixture.h"
#include "data/locale_store.h"
#include "data/remote/api_exception.h"
#include "data/sync/auth_token.h"
#include "data/settings/settings_api.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::state;

namespace {

class SettingsApiTest : public test::AccountCloudTest {
protected:
    AsyncValue<Json> settings() { return container->read(appSettingsProvider); }
    // If the wait fails, the test is marked failed but goes on with the unsettled value.
    AsyncValue<Json> settledSettings()
    {
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(appSettingsProvider).isLoading(); }));
        return settings();
    }
};

TEST_F(SettingsApiTest, AppSettingsLoadOnceAndAreNotKnownWhileReloading)
{
    // Keeps a listener on the provider until the end of the test, through the load and the later
    // invalidation.
    auto watching = container->listen(appSettingsProvider, [](auto&, auto&) {});
    EXPECT_EQ(settings().dataOrNull(), nullptr);
    const auto loaded = settledSettings();
    ASSERT_NE(loaded.dataOrNull(), nullptr);
    EXPECT_EQ((*loaded.dataOrNull())["app_name"], "Demo Bistro");
    EXPECT_EQ((*loaded.dataOrNull())["logo"], "/logo.svg");

    container->read(appSettingsProvider);
    EXPECT_EQ(cloud->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/app/settings")).size(), 1);

    // The server's value changes first, so the reload that invalidate sets off must bring the 3.
    cloud->state().data["app_settings"]["currency_precision"] = 3;
    container->invalidate(appSettingsProvider);
    EXPECT_EQ(settings().dataOrNull(), nullptr) << "readers of the current value see none while it reloads";
    EXPECT_EQ((*settledSettings().dataOrNull())["currency_precision"], 3);
}

TEST_F(SettingsApiTest, ReplyThatIsNotAnObjectIsEmptyAndAFailureIsAnError)
{
    auto watching = container->listen(appSettingsProvider, [](auto&, auto&) {});
    // The reply [1] has a success status but the wrong type, so it reads as {}; the 500 below,
    // whose body is an object, still ends as an error.
    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("app/settings"), cloud::CloudReply::json(200, Json::array({1})));
    EXPECT_EQ(*settledSettings().dataOrNull(), Json::object());

    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("app/settings"), cloud::CloudReply::json(500, Json::object()));
    container->invalidate(appSettingsProvider);
    EXPECT_TRUE(settledSettings().isError());
}

TEST_F(SettingsApiTest, SectionsReadAndWriteTheirTab)
{
    const auto api = container->read(settingsApiProvider);
    // The wrapper key "body" is taken off and the object inside returned. For a reply of some
    // other JSON type, such as the text or the array below, the result is {}.
    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("settings/general"),
                     cloud::CloudReply::json(200, Json::parse(R"({"body":{"settings":{"name":"x"},"meta":{}}})")));
    EXPECT_EQ(test::runTask(api->section(QStringLiteral("general"))), Json::parse(R"({"settings":{"name":"x"},"meta":{}})"));

    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("settings/mail"), cloud::CloudReply::text(200, "\"text\"", "application/json"));
    EXPECT_EQ(test::runTask(api->section(QStringLiteral("mail"))), Json::object());

    cloud->scriptApi(QStringLiteral("PUT"), QStringLiteral("settings/currency/update"),
                     cloud::CloudReply::json(200, Json::array()));
    const Json values = Json::parse(R"({"precision":3,"symbol":"$"})");
    EXPECT_EQ(test::runTask(api->updateSection(QStringLiteral("currency"), values)), Json::object());
    EXPECT_EQ(cloud->lastRequest()->json(), values);

    // Unescaped, the slash would split the tab into two path segments, a and b, and the request
    // would miss this script.
    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("settings/a%2Fb"), cloud::CloudReply::json(200, Json::object()));
    test::runTask(api->section(QStringLiteral("a/b")));
    EXPECT_EQ(cloud->lastRequest()->path, QStringLiteral("/api/v1/settings/a%2Fb")) << "a tab is one path segment";

    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("settings/logo"), cloud::CloudReply::json(422, Json{{"message", "No."}}));
    EXPECT_THROW(test::runTask(api->section(QStringLiteral("logo"))), ApiException);
}

TEST_F(SettingsApiTest, OneOfEachHolderAndTheNextCallCarriesTheNewLanguage)
{
    container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kOwnerToken));
    const auto api = container->read(settingsApiProvider);
    EXPECT_EQ(container->read(settingsApiProvider), api) << "one SettingsApi while the client stays";
    test::runTask(api->section(QStringLiteral("general")));
    EXPECT_EQ(cloud->lastRequest()->header("X-Tillora-Locale"), QStringLiteral("en"));

    // Changing the language replaces the client, and with it the SettingsApi the provider hands
    // out. The pointer in api doesn't follow the change, so the provider is read again for the
    // next call.
    container->notifier(localeProvider)->setLanguage(QStringLiteral("ar"));
    const auto rebuilt = container->read(settingsApiProvider);
    EXPECT_NE(rebuilt, api) << "a new SettingsApi over the new client";
    const Json tab = test::runTask(rebuilt->section(QStringLiteral("mail")));
    EXPECT_EQ(cloud->lastRequest()->header("X-Tillora-Locale"), QStringLiteral("ar"));
    EXPECT_EQ(tab["settings"]["mail_mailer"], "smtp") << "the reply under \"body\" is read as its inner object";
}

TEST_F(SettingsApiTest, AfterASavedTabTheAppSettingsGiveTheSavedValues)
{
    container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kOwnerToken));
    auto watching = container->listen(appSettingsProvider, [](auto&, auto&) {});
    EXPECT_EQ((*settledSettings().dataOrNull())["currency_precision"], 2);

    const auto api = container->read(settingsApiProvider);
    // The tab's whole settings object is fetched, changed in one key and sent back, which is why
    // the final comparison can expect the other keys unchanged too.
    Json currency = test::runTask(api->section(QStringLiteral("currency")))["settings"];
    currency["currency_precision"] = 3;
    test::runTask(api->updateSection(QStringLiteral("currency"), currency));
    Json application = test::runTask(api->section(QStringLiteral("application")))["settings"];
    application["app_name"] = "Harbour Kitchen";
    test::runTask(api->updateSection(QStringLiteral("application"), application));

    // App settings loaded before the two updates are dropped here, so the values checked come from
    // the server.
    container->invalidate(appSettingsProvider);
    const Json saved = *settledSettings().dataOrNull();
    EXPECT_EQ(saved["currency_precision"], 3);
    EXPECT_EQ(saved["app_name"], "Harbour Kitchen");
    EXPECT_EQ(test::runTask(api->section(QStringLiteral("currency")))["settings"], currency)
        << "the tab keeps every key as sent";
}

}  // namespace
