/*
 * Runs PosController inside a provider container against a scripted cloud and checks the states it
 * publishes, the requests it sends and the files it caches. RecordingController replaces the
 * controller's outward calls with lists the tests can compare, while its build logic stays the
 * real one. A test picks branch, offline switch and scripted replies first, because the first read
 * of the provider starts the build; it then waits in settled() and looks at both the published
 * state and the recorder. The menu and currency precision providers are tested through the same
 * container, since they depend on the controller's state.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "app/data/sync/cloud_client_test.h"
#include "data/branch_store.h"
#include "data/locale_store.h"
#include "data/pos/currency_precision.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/settings/settings_api.h"
#include "data/sync/manual_offline.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

// Fixed in advance so that replies can be scripted for the token's paths before a controller
// exists.
constexpr auto kToken = "till-cart-1";

// The controller with its seams recorded and its fields in reach.
class RecordingController : public PosController {
public:
    // Sets the token before the first build, so the configuration request goes to the path that
    // configurationPath() gives.
    RecordingController() { cartToken_ = QString::fromLatin1(kToken); }

    // The arguments of one saveRegisterSettings() call, kept as Json so that a null session or a
    // text register id can be told from a number.
    struct Settings {
        Json configuration;
        Json registerId;
        Json sessionId;
        std::optional<QString> restaurantCode;
    };
    // One entry per call, in call order; an empty list proves the build did not make that call.
    std::vector<Settings> settings;
    std::vector<std::pair<qint64, Json>> pools;
    std::vector<std::pair<Json, std::optional<Json>>> engines;
    int offlineBuilds = 0;

    using PosController::cartStale_;
    using PosController::failureCount_;
    using PosController::heldCustomers_;
    using PosController::lineServerIds_;
    using PosController::numberPoolKey_;
    using PosController::orderNumber_;
    using PosController::orderType_;
    using PosController::pendingQuantities_;
    using PosController::publish;
    using PosController::serverCart_;
    using PosController::setPosState;
    using PosController::submitUuid_;

protected:
    // Records the request and hands back a null engine, so no pricing takes place in these tests.
    // An absent menu and an empty object menu stay distinct in the record: online builds pass the
    // first, the offline build the second.
    QCoro::Task<std::shared_ptr<OfflineCartEngine>> makeEngine(Json configuration, std::optional<Json> menu) override
    {
        engines.emplace_back(std::move(configuration), std::move(menu));
        co_return std::shared_ptr<OfflineCartEngine>();
    }
    // Counts the call before running the real offline build, so a build that fails later is still
    // counted.
    QCoro::Task<PosState> buildOffline(state::Ref ref) override
    {
        ++offlineBuilds;
        auto offline = PosController::buildOffline(ref);
        co_return co_await std::move(offline);
    }
    // Keeps the values instead of passing them to the base class, so nothing is stored by this
    // step.
    QCoro::Task<> saveRegisterSettings(Json configuration, Json registerId, Json sessionId,
                                       std::optional<QString> restaurantCode) override
    {
        settings.push_back({std::move(configuration), std::move(registerId), std::move(sessionId), restaurantCode});
        co_return;
    }
    // Replaces the base call entirely; the recorded pair shows which branch and register the pool
    // would be warmed for.
    void warmNumberPool(qint64 branchId, Json registerId) override { pools.emplace_back(branchId, std::move(registerId)); }
};

// A language holder that takes any code, to try deprecated ones.
class AnyLanguage : public LocaleNotifier {
public:
    // Sets the code straight into the state without checks, so a value such as "iw" reaches the
    // listeners unchanged.
    void force(const QString& code) { setState(code); }
};

// Shared fixture: installs the recording controller and the free language holder in the container,
// and offers the helpers for waiting and for counting requests.
class PosControllerTest : public test::CloudClientTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        // The list is put together when the container's overrides are asked for, so a test has to
        // fill moreOverrides before it calls makeContainer().
        std::vector<state::Override> overrides{
            posControllerProvider.overrideWith([] { return std::make_shared<RecordingController>(); }),
            localeProvider.overrideWith([] { return std::make_shared<AnyLanguage>(); })};
        for (auto& extra : moreOverrides)
            overrides.push_back(extra);
        return overrides;
    }

    std::shared_ptr<RecordingController> controller()
    {
        // The cast holds because extraOverrides() makes this provider create a
        // RecordingController.
        return std::static_pointer_cast<RecordingController>(container->notifier(posControllerProvider));
    }
    // Reads the holder and waits for its build to end.
    state::AsyncValue<PosState> settled()
    {
        (void)container->read(posControllerProvider);
        // A timeout is reported here but does not stop the test, and the value returned is then
        // still loading. Callers therefore assert isData() or isError() before they use it.
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
        return container->read(posControllerProvider);
    }
    // Relative to /api/v1/, the form that scriptApi() and requestsTo() take; requestPaths() gives
    // full paths instead.
    QString configurationPath() const { return QStringLiteral("pos/viewer/%1/configuration").arg(kToken); }
    QStringList requestPaths() const
    {
        QStringList paths;
        for (const auto& request : cloud.requests())
            paths << request.method + u' ' + request.path;
        return paths;
    }
    int requestsTo(const QString& method, const QString& apiPath) const
    {
        return int(cloud.requestsTo(method, QStringLiteral("/api/v1/") + apiPath).size());
    }

    // Extra overrides for one test, placed after the two the fixture sets itself.
    std::vector<state::Override> moreOverrides;
};

// Each row describes one build from start to end: what is selected and scripted, then the state,
// the number of session lookups and the recorded calls expected from it.
TEST_F(PosControllerTest, BuildCasesGiveTheirStateAndCallTheSeamsWithThePartsValues)
{
    enum class Outcome { online, offline, failure };
    struct Case {
        const char* label;
        // Empty leaves the branch unselected, which differs from selecting one the cloud does not
        // know.
        std::optional<qint64> branch;
        bool workOffline;
        std::optional<Json> configuration;  // scripted, else the stand-in's own
        std::optional<CloudReply> configurationFailure;
        std::optional<CloudReply> sessionReply;
        Outcome outcome;
        // Compared as Json, so the type counts: the register id "1" must stay text in the state
        // and in the saved settings, although the session lookup and the pool accept it like the
        // number 1.
        Json registerId;
        Json sessionId;
        // Tells "no open session" from "could not find out". Branch 2 gives a null session that is
        // known; a failed lookup keeps the configuration's session 1 but marks it unknown. With
        // register "abc" no lookup is made, and the session 5 from the configuration is dropped
        // for a known null.
        bool sessionKnown;
        int sessionLookups;
        // In the rows below this goes together with sessionKnown: after a failed lookup, or
        // without a branch, nothing is saved.
        bool settingsSaved;
        // Needs an open session on top of a known one: branch 2 saves its settings with a null
        // session but warms no pool.
        bool poolWarmed;
        // Empty on a failure row means that the build must fail but the kind of error is left
        // open, as for the branch id "2" given as text.
        std::optional<ApiErrorKind> failureKind;
    } cases[] = {
        {"a branch with its open session", 1, false, {}, {}, {}, Outcome::online, 1, 1, true, 1, true, true, {}},
        {"a branch without an open session", 2, false, {}, {}, {}, Outcome::online, 2, nullptr, true, 1, true, false, {}},
        {"a configuration without a branch",
         {}, false, Json{{"menu_id", 1}, {"register_id", 4}, {"session_id", 9}, {"cart", {{"items", Json::array()}}}},
         {}, {}, Outcome::online, 4, 9, false, 0, false, false, {}},
        {"a register id that is not an integer",
         1, false, Json{{"branch_id", 1}, {"register_id", "abc"}, {"session_id", 5}}, {}, {}, Outcome::online, "abc",
         nullptr, true, 0, true, false, {}},
        {"a register id as the text of an integer",
         1, false, Json{{"branch_id", 1}, {"register_id", "1"}, {"session_id", nullptr}}, {}, {}, Outcome::online, "1", 1,
         true, 1, true, true, {}},
        {"the session lookup fails",
         1, false, {}, {}, CloudReply::json(500, Json{{"message", "Server Error"}}), Outcome::online, 1, 1, false, 1,
         false, false, {}},
        {"work offline on", 1, true, {}, {}, {}, Outcome::offline, nullptr, nullptr, false, 0, false, false, {}},
        {"a server error", 1, false, {}, CloudReply::json(500, Json{{"message", "Server Error"}}), {}, Outcome::failure,
         nullptr, nullptr, false, 0, false, false, ApiErrorKind::server},
        {"a refusal", 1, false, {}, CloudReply::json(403, Json{{"message", "Forbidden."}}), {}, Outcome::failure,
         nullptr, nullptr, false, 0, false, false, ApiErrorKind::http},
        {"a branch id that is not a whole number", {}, false, Json{{"branch_id", "2"}, {"register_id", 2}}, {}, {},
         Outcome::failure, nullptr, nullptr, false, 0, false, false, {}},
        // Last: the HTTP layer sends a lost read again, so the link stays lost.
        {"a network error", 1, false, {}, CloudReply::dropped(), {}, Outcome::offline, nullptr, nullptr, false, 0, false,
         false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new container per row, so no controller, selected branch or offline switch carries
        // over from the row before.
        makeContainer(cloud.apiBaseUrl());
        // The request counts below are per row, so earlier requests have to go.
        cloud.clearRequests();
        if (c.branch)
            container->notifier(selectedBranchProvider)->select(*c.branch);
        if (c.workOffline)
            container->notifier(manualOfflineProvider)->toggle();
        if (c.configuration)
            cloud.scriptApi("GET", configurationPath(), CloudReply::json(200, *c.configuration));
        // An error status needs one scripted reply. The dropped connection has to repeat, because
        // a single drop would be followed by a second attempt that gets through, and the build
        // would end online.
        if (c.configurationFailure)
            cloud.scriptApi("GET", configurationPath(), *c.configurationFailure, c.outcome == Outcome::offline ? -1 : 1);
        if (c.sessionReply)
            cloud.scriptApi("GET", "pos/sessions/current", *c.sessionReply);

        // Starts the build, so the branch, the switch and the replies above must already be in
        // place.
        const auto value = settled();
        auto recording = controller();
        EXPECT_EQ(recording->offlineBuilds, c.outcome == Outcome::offline ? 1 : 0);
        // The network error row is left out of the count, since the repeated read makes the number
        // of configuration requests differ from one.
        if (c.workOffline)
            EXPECT_TRUE(cloud.requests().isEmpty()) << "no request at all";
        else if (c.outcome != Outcome::offline)
            EXPECT_EQ(requestsTo("GET", configurationPath()), 1);
        EXPECT_EQ(requestsTo("GET", "pos/sessions/current"), c.sessionLookups);

        if (c.outcome == Outcome::failure) {
            ASSERT_TRUE(value.isError());
            if (c.failureKind) {
                // rethrow_exception() does not return, so either the handler below checks the kind
                // or another exception type escapes and fails the test.
                try {
                    std::rethrow_exception(value.error());
                } catch (const ApiException& error) {
                    EXPECT_EQ(error.kind(), *c.failureKind);
                }
            }
            // A failed build must not overwrite the saved register settings.
            EXPECT_TRUE(recording->settings.empty());
            continue;
        }
        ASSERT_TRUE(value.isData());
        const PosState& state = *value.dataOrNull();
        EXPECT_EQ(state.offline, c.outcome == Outcome::offline);
        EXPECT_EQ(state.registerId, c.registerId);
        EXPECT_EQ(state.sessionId, c.sessionId);
        EXPECT_EQ(state.sessionKnown, c.sessionKnown);
        EXPECT_FALSE(state.cartUpdating);
        EXPECT_FALSE(state.error);
        EXPECT_TRUE(state.editOrderId.is_null());

        // The offline state carries no register or session, so the checks for an online build do
        // not apply to it.
        if (c.outcome == Outcome::offline) {
            EXPECT_EQ(*state.config, Json::object()) << "no usable cache yet";
            // The simple offline panel's engine: nothing to price with.
            ASSERT_EQ(recording->engines.size(), 1u);
            EXPECT_EQ(recording->engines[0].first, Json::object());
            EXPECT_EQ(recording->engines[0].second, Json::object());
            continue;
        }
        // The configuration whole, its cart as the server cart, an engine for it.
        EXPECT_EQ(*state.cart, (*state.config)["cart"].is_object() ? (*state.config)["cart"] : Json::object());
        // The controller's own copy must start equal to the published cart. For a configuration
        // without a cart object, such as the "abc" row, both are an empty object.
        EXPECT_EQ(recording->serverCart_, *state.cart);
        ASSERT_EQ(recording->engines.size(), 1u);
        EXPECT_EQ(recording->engines[0].first, *state.config);
        EXPECT_FALSE(recording->engines[0].second) << "the cached menu, not one given";
        if (c.settingsSaved) {
            // Asserted rather than expected, because the lines below index the first entry.
            ASSERT_EQ(recording->settings.size(), 1u);
            EXPECT_EQ(recording->settings[0].configuration, *state.config);
            EXPECT_EQ(recording->settings[0].registerId, c.registerId);
            EXPECT_EQ(recording->settings[0].sessionId, c.sessionId);
            EXPECT_EQ(recording->settings[0].restaurantCode, QStringLiteral("demo"));
        } else {
            EXPECT_TRUE(recording->settings.empty());
        }
        if (c.poolWarmed)
            EXPECT_EQ(recording->pools, (std::vector<std::pair<qint64, Json>>{{*c.branch, c.registerId}}));
        else
            EXPECT_TRUE(recording->pools.empty());

        // The configuration goes to the offline cache without its session keys.
        const auto cached = parseJson(*folder.contents(QLatin1String(PosCacheStore::configFile)));
        // Offline and failure rows have left the loop body by now, so the file is checked just for
        // builds that fetched a configuration.
        ASSERT_TRUE(cached);
        EXPECT_EQ((*cached)["_cached_tenant"], "demo");
        EXPECT_FALSE(cached->contains("register_id"));
        EXPECT_FALSE(cached->contains("cart"));
    }
}

// Gives the fields recognisable values, rebuilds, and checks which are kept and which start
// afresh. The same object serves the rebuild, so a field keeps its value unless the build clears
// it.
TEST_F(PosControllerTest, FieldsSurviveARebuildExceptWhatTheBuildResets)
{
    container->notifier(selectedBranchProvider)->select(1);
    const auto first = settled();
    ASSERT_TRUE(first.isData());
    auto recording = controller();
    const QString token = recording->cartToken();
    EXPECT_EQ(token, QString::fromLatin1(kToken));

    // The six fields from here to submitUuid_ must outlive the rebuild; the four after them must
    // not.
    recording->orderType_ = QStringLiteral("delivery");
    recording->failureCount_ = 3;
    recording->numberPoolKey_ = QStringLiteral("demo:1:1");
    recording->heldCustomers_[QStringLiteral("held-1")] = Json{{"id", 2}};
    recording->orderNumber_ = QStringLiteral("A-12");
    recording->submitUuid_ = QStringLiteral("submit-1");
    // An unsent quantity for a line that the server cart below holds with quantity 1. It replaces
    // the server's number instead of adding to it, so the published count is 4 and not 5.
    recording->pendingQuantities_[QStringLiteral("L1")] = 4;
    recording->lineServerIds_[QStringLiteral("local-1")] = QStringLiteral("L1");
    recording->cartStale_ = true;
    recording->serverCart_ = Json{{"items", Json::array({{{"id", "L1"}, {"qty", 1}}})}};
    recording->publish(QStringLiteral("The cart changed."));
    const PosState* published = container->read(posControllerProvider).dataOrNull();
    ASSERT_TRUE(published);
    EXPECT_TRUE(published->cartUpdating);
    EXPECT_EQ(published->error, QStringLiteral("The cart changed."));
    EXPECT_EQ(published->itemCount(), 4) << "the merged view shows the unsent quantity";
    // Compares the shared pointers, not the contents: a copy with equal content would fail here.
    EXPECT_EQ(published->config, first.dataOrNull()->config) << "publishing shares the configuration";
    recording->publish();
    EXPECT_FALSE(container->read(posControllerProvider).dataOrNull()->error) << "publishing without an error clears it";

    // The last data stays readable while the rebuild runs.
    const PosState* before = container->read(posControllerProvider).dataOrNull();
    // Runs the build again on the existing controller. The pointer comparisons below show that the
    // earlier state object is still the one served while loading, and that a new one takes its
    // place at the end.
    container->invalidate(posControllerProvider);
    const auto reloading = container->read(posControllerProvider);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.valueOrNull(), before);
    const auto rebuilt = settled();
    ASSERT_TRUE(rebuilt.isData());
    EXPECT_NE(rebuilt.dataOrNull(), before);

    // Pointer equality: had the rebuild made a new controller, the kept fields below would be back
    // at their defaults.
    EXPECT_EQ(controller(), recording) << "the same object";
    EXPECT_EQ(recording->cartToken(), token);
    EXPECT_EQ(recording->orderType_, QStringLiteral("delivery"));
    EXPECT_EQ(recording->failureCount_, 3);
    EXPECT_EQ(recording->numberPoolKey_, QStringLiteral("demo:1:1"));
    EXPECT_EQ(recording->heldCustomers_.size(), 1u);
    EXPECT_EQ(recording->orderNumber(), QStringLiteral("A-12"));
    EXPECT_EQ(recording->submitUuid_, QStringLiteral("submit-1"));
    // What the build resets.
    EXPECT_TRUE(recording->pendingQuantities_.empty());
    EXPECT_TRUE(recording->lineServerIds_.empty());
    EXPECT_FALSE(recording->cartStale_);
    // The line L1 set by hand is gone, replaced by the cart of the newly fetched configuration.
    EXPECT_EQ(recording->serverCart_, *rebuilt.dataOrNull()->cart);
    EXPECT_FALSE(rebuilt.dataOrNull()->cartUpdating);
    // Covers the first build and the rebuild: the same token in the path and the same branch in
    // the query.
    for (const auto& request : cloud.requestsTo("GET", QStringLiteral("/api/v1/") + configurationPath()))
        EXPECT_EQ(request.query, QStringLiteral("branch_id=1")) << "the same cart asked again";

    // A change of branch builds the register again for that branch.
    container->notifier(selectedBranchProvider)->select(2);
    const auto harbour = settled();
    ASSERT_TRUE(harbour.isData());
    EXPECT_EQ(harbour.dataOrNull()->registerId, 2);
    EXPECT_EQ((*harbour.dataOrNull()->config)["currency"], "JOD");
    // The session lookup comes after the configuration, so it is the last request of an online
    // build.
    EXPECT_EQ(cloud.lastRequest()->path, QStringLiteral("/api/v1/pos/sessions/current"));
    EXPECT_EQ(recording->cartToken(), token);

    // And so does the work-offline switch, without asking the cloud.
    cloud.clearRequests();
    container->notifier(manualOfflineProvider)->toggle();
    const auto offline = settled();
    ASSERT_TRUE(offline.isData());
    EXPECT_TRUE(offline.dataOrNull()->offline);
    EXPECT_TRUE(recording->isOffline());
    EXPECT_TRUE(cloud.requests().isEmpty());
}

// Follows one register through four language changes. What happens depends on the cart at that
// moment: an empty one leads to a rebuild, one with lines to a plain cart read.
TEST_F(PosControllerTest, ALanguageChangeReadsTheCartAgainOrRebuilds)
{
    container->notifier(selectedBranchProvider)->select(1);
    auto language = std::static_pointer_cast<AnyLanguage>(container->notifier(localeProvider));
    ASSERT_TRUE(settled().isData());
    cloud.clearRequests();

    // An empty, settled cart: the register is built again, in Arabic.
    language->force(QStringLiteral("ar"));
    ASSERT_TRUE(settled().isData());
    EXPECT_EQ(requestsTo("GET", configurationPath()), 1);
    // The first request after the change already carries the new language, so the configuration
    // comes back in it.
    EXPECT_EQ(cloud.requests().first().header("X-Tillora-Locale"), QStringLiteral("ar"));

    // Equal codes once the deprecated ones are mapped: nothing happens.
    language->force(QStringLiteral("iw"));
    ASSERT_TRUE(settled().isData());
    cloud.clearRequests();
    language->force(QStringLiteral("he"));
    EXPECT_FALSE(container->read(posControllerProvider).isLoading()) << "no rebuild";

    // A cart with lines: the cloud cart is read again and the state stays.
    auto add = PosApi(api()).addItem(QString::fromLatin1(kToken), 1, 2);
    (void)test::runTask(std::move(add));
    container->invalidate(posControllerProvider);
    ASSERT_TRUE(settled().isData());
    // The starting point for the next step: with 2 shown here, a later 3 can come just from
    // reading the cloud cart again.
    ASSERT_EQ(container->read(posControllerProvider).dataOrNull()->itemCount(), 2);
    // The cloud cart moves on meanwhile (another till on the same cart).
    auto more = PosApi(api()).addItem(QString::fromLatin1(kToken), 1, 1);
    (void)test::runTask(std::move(more));
    // Removes the add requests, so the exact list compared below holds what the language change
    // caused.
    cloud.clearRequests();
    language->force(QStringLiteral("en"));
    EXPECT_FALSE(container->read(posControllerProvider).isLoading()) << "no rebuild";
    // The cart read runs in the background without a loading state, so settled() would return at
    // once; the test waits for the count itself.
    EXPECT_TRUE(test::waitUntil([&] {
        const PosState* state = container->read(posControllerProvider).dataOrNull();
        return state && state->itemCount() == 3;
    }));
    EXPECT_EQ(requestPaths(), QStringList{QStringLiteral("GET /api/v1/cart/%1").arg(kToken)});
    EXPECT_EQ(cloud.lastRequest()->header("X-Tillora-Locale"), QStringLiteral("en"));
}

// Checks the text shown for a failed call, then the two refusals the controller makes itself, in
// the current language.
TEST_F(PosControllerTest, FailureMessagesAndTheTwoFixedRefusals)
{
    struct Case {
        const char* label;
        // A field's entry may be a list, whose first text is used, or a plain text. Messages keep
        // the order in which the fields were written, so qty comes before product_id, and a fourth
        // field "D" is left out. Without usable field errors the exception's own message is shown.
        ApiException failure;
        const char* message;
    } cases[] = {
        {"field errors, the first of each list",
         ApiException(ApiErrorKind::http, "The given data was invalid.", 422,
                      Json{{"message", "The given data was invalid."},
                           {"errors",
                            {{"qty", Json::array({"The qty must be at least 1.", "Second"})},
                             {"product_id", "Unknown product."}}}}),
         "The qty must be at least 1.\nUnknown product."},
        {"three at most",
         ApiException(ApiErrorKind::http, "m", 422, Json{{"errors", {{"a", {"A"}}, {"b", "B"}, {"c", {"C"}}, {"d", "D"}}}}),
         "A\nB\nC"},
        {"errors that are not an object", ApiException(ApiErrorKind::http, "Bad.", 400, Json{{"errors", {"x"}}}), "Bad."},
        {"an empty errors object", ApiException(ApiErrorKind::http, "Bad.", 422, Json{{"errors", Json::object()}}),
         "Bad."},
        {"no body", ApiException(ApiErrorKind::network, "Connection refused"), "Connection refused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosController::humanError(c.failure), QString::fromUtf8(c.message)) << c.label;

    EXPECT_EQ(PosController::noRegisterMessage("en"), QStringLiteral("No register configured for this branch"));
    EXPECT_EQ(PosController::noRegisterMessage("ar"), QString::fromUtf8("لا يوجد صندوق مُعرّف لهذا الفرع"));
    // French has no text of its own here and gets the English one.
    EXPECT_EQ(PosController::noSessionMessage("fr"),
              QString::fromUtf8("No open session — you cannot sell until a session is opened"));
    EXPECT_EQ(PosController::noSessionMessage("ar"),
              QString::fromUtf8("لا توجد جلسة مفتوحة — لا يمكن البيع حتى يتم فتح جلسة"));

    ASSERT_TRUE(settled().isData());
    std::static_pointer_cast<AnyLanguage>(container->notifier(localeProvider))->force(QStringLiteral("ar"));
    // Made after the change to Arabic, without waiting for a rebuild: the message follows the
    // language at the time of the call.
    const ApiException refusal = controller()->noSessionError();
    EXPECT_EQ(refusal.kind(), ApiErrorKind::http);
    // The kind is http although no reply was received, so code handling these errors cannot count
    // on a status being there.
    EXPECT_FALSE(refusal.statusCode());
    EXPECT_EQ(refusal.message(), PosController::noSessionMessage("ar"));
    EXPECT_EQ(controller()->noRegisterError().message(), PosController::noRegisterMessage("ar"));
}

// Takes the menu provider through loading, online, failed and offline in turn; each stage starts
// from what the one before left in the provider and on disk.
TEST_F(PosControllerTest, TheMenuFollowsTheConfigurationAndTheOfflineFlag)
{
    // Online: the configuration's menu (1 without "menu_id"), cached as it comes.
    cloud.scriptApi("GET", configurationPath(), CloudReply::json(200, Json{{"branch_id", 1}, {"register_id", 1}}));
    // The handle is held for the whole test, so the menu stays listened to while the register
    // settles and changes.
    auto watching = container->listen(posMenuProvider, [](auto&, auto&) {});
    // While the register loads there is no configuration: the menu is {}.
    ASSERT_TRUE(container->read(posControllerProvider).isLoading());
    ASSERT_TRUE(container->read(posMenuProvider).isData());
    EXPECT_EQ(*container->read(posMenuProvider).dataOrNull(), Json::object());
    // Waits for "products", since the empty menu served during loading counts as data too.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto value = container->read(posMenuProvider);
        return value.isData() && value.dataOrNull()->contains("products");
    }));
    const Json menu = *container->read(posMenuProvider).dataOrNull();
    EXPECT_EQ(menu["products"].size(), 4u);
    EXPECT_EQ(requestsTo("GET", QStringLiteral("pos/viewer/%1/menu-items/1").arg(kToken)), 1);
    const auto cached = parseJson(*folder.contents(QLatin1String(PosCacheStore::menuFile)));
    ASSERT_TRUE(cached);
    // The configuration above has no menu_id, so the menu is requested and labelled as 1.
    EXPECT_EQ((*cached)["_cached_menu"], 1);
    EXPECT_EQ((*cached)["_cached_tenant"], "demo");

    // A cart change keeps the configuration: the menu is not asked again.
    controller()->serverCart_ = Json{{"items", Json::array({{{"id", "L9"}, {"qty", 1}}})}};
    controller()->publish();
    // Lets queued work run first; a refetch that was merely scheduled would otherwise go unnoticed
    // by the two checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(container->read(posMenuProvider).isLoading());
    EXPECT_EQ(requestsTo("GET", QStringLiteral("pos/viewer/%1/menu-items/1").arg(kToken)), 1);

    // Online, a failed fetch is the menu's failure even with a cache on disk.
    cloud.scriptApi("GET", QStringLiteral("pos/viewer/%1/menu-items/1").arg(kToken),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    container->invalidate(posMenuProvider);
    EXPECT_TRUE(test::waitUntil([&] { return container->read(posMenuProvider).isError(); }));

    // Offline: the cached menu, and {} without one.
    cloud.clearRequests();
    // The provider holds an error at this point, so data carrying the cache label must have been
    // read from the file.
    container->notifier(manualOfflineProvider)->toggle();
    EXPECT_TRUE(test::waitUntil([&] {
        const auto value = container->read(posMenuProvider);
        return value.isData() && (*value.dataOrNull())["_cached_menu"] == 1;
    }));
    EXPECT_EQ(requestsTo("GET", QStringLiteral("pos/viewer/%1/menu-items/1").arg(kToken)), 0);
    ASSERT_TRUE(QFile::remove(folder.filePath(QLatin1String(PosCacheStore::menuFile))));
    // Deleting the file does not notify the provider, so it has to be told to read again.
    container->invalidate(posMenuProvider);
    EXPECT_TRUE(test::waitUntil([&] {
        const auto value = container->read(posMenuProvider);
        return value.isData() && *value.dataOrNull() == Json::object();
    }));
}

// The order tried is the app setting, the cart's total, its subtotal, then 2. A setting that
// cannot be used is passed over instead of ending the search.
TEST_F(PosControllerTest, CurrencyPrecisionPrefersTheAppSettingThenTheCart)
{
    struct Case {
        const char* label;
        Json settings;
        Json cart;
        // 1.9 gives 1, being cut and not rounded. With the text "4" the cart's total decides, and
        // its 0 counts as a real precision, not as a missing one. 1e300 falls through to the
        // cart's 3, and -1 with an empty cart to the default 2.
        int precision;
    } cases[] = {
        {"the app setting, whatever the cart says", Json{{"currency_precision", 3}}, Json{{"total", {{"precision", 2}}}},
         3},
        {"a real setting is cut", Json{{"currency_precision", 1.9}}, Json::object(), 1},
        {"a text setting is not a number", Json{{"currency_precision", "4"}}, Json{{"total", {{"precision", 0}}}}, 0},
        {"a setting no money text can take", Json{{"currency_precision", 1e300}}, Json{{"total", {{"precision", 3}}}}, 3},
        {"a negative setting", Json{{"currency_precision", -1}}, Json::object(), 2},
        {"the cart's total", Json::object(), Json{{"total", {{"precision", 3}}}, {"subTotal", {{"precision", 1}}}}, 3},
        {"else its subtotal", Json::object(), Json{{"subTotal", {{"precision", 1}}}}, 1},
        {"neither", Json::object(), Json::object(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Must come before makeContainer(), which takes up the overrides; assigning the list also
        // drops the setting of the previous row.
        moreOverrides = {appSettingsProvider.overrideWithValue(c.settings)};
        makeContainer(cloud.apiBaseUrl());
        ASSERT_TRUE(settled().isData());
        // A copy of the built state in which just the cart is exchanged, so the row's cart needs
        // no cloud reply.
        auto state = *container->read(posControllerProvider).dataOrNull();
        state.cart = PosState::share(c.cart);
        controller()->setPosState(state);
        auto watching = container->listen(appSettingsProvider, [](auto&, auto&) {});
        // The precision is read once the setting holds data, so a row tests its value and not a
        // setting still loading.
        EXPECT_TRUE(test::waitUntil([&] { return container->read(appSettingsProvider).isData(); }));
        EXPECT_EQ(container->read(currencyPrecisionProvider), c.precision);
    }
}

}  // namespace
