/*
 * Checks how notifications are read from JSON, sorted into categories and filtered, then runs the
 * API calls and the unread polling against a StandinCloud. seed() puts entries into the cloud's
 * state, api() sends real requests to it, and the tests look at both the results and the recorded
 * requests. The polling tests add a container with a fake link and move a ManualClock instead of
 * waiting. After each move the event loop must run before an effect, or its absence, means
 * anything.
 */
#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "cloud/notification_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/notifications/notifications_api.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "support/fake_link_state.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

const QString kGet = QStringLiteral("GET");
const QString kPatch = QStringLiteral("PATCH");
// seed() files its entries under this user, so it must be the one the token in api() belongs to.
// Entries of another user are not listed.
constexpr qint64 kCashier = 1;

TEST(NotificationCategoryTest, TypesFallIntoTheirCategoryByPrefix)
{
    // Letter case is ignored, and matching leading letters alone are not enough: "plan_changed" is
    // billing but "planned" is other.
    const std::vector<std::pair<QString, NotificationCategory>> cases = {
        {"order_ready", NotificationCategory::orders},
        {"pos_order_created", NotificationCategory::pos},
        {"Payroll_Run", NotificationCategory::staff},
        {"subscription_renewed", NotificationCategory::billing},
        {"plan_changed", NotificationCategory::billing},
        {"planned", NotificationCategory::other},
        {"kitchen_ticket_late", NotificationCategory::pos},
        {"external_courier_assigned", NotificationCategory::delivery},
        {"new_device_login", NotificationCategory::account},
        {"App", NotificationCategory::other},
        {"", NotificationCategory::other},
    };
    for (const auto& [type, category] : cases)
        EXPECT_EQ(categoryOf(type), category) << type.toStdString();
}

TEST(AppNotificationTest, ReadsTextsFromTheTopLevelThenFromData)
{
    // A numeric id becomes text, and texts are trimmed. A text of blanks counts as missing, so
    // created_at_human gives way to created_at and read_at leaves the entry unread.
    const auto nested = AppNotification::fromJson(
        Json::parse(R"({"id": 17, "type": " order_ready ", "data": {"title": " Table 4 ", "content": "Ready"},
                        "read_at": "   ", "created_at_human": " ", "created_at": "2026-01-05 09:00"})"));
    EXPECT_EQ(nested.id, "17");
    EXPECT_EQ(nested.type, "order_ready");
    EXPECT_EQ(nested.title, "Table 4");
    EXPECT_EQ(nested.content, "Ready");
    EXPECT_FALSE(nested.read);  // blanks only
    EXPECT_EQ(nested.time, "2026-01-05 09:00");
    EXPECT_EQ(nested.icon(), "receipt-long");

    // The title at the top level wins over the one in data. A read_at that is a number marks the
    // entry as read just as a text does.
    const auto topFirst = AppNotification::fromJson(
        Json::parse(R"({"id": "n-1", "title": "Top", "data": {"title": "Nested"}, "read_at": 1700000000,
                        "created_at_human": "2 minutes ago", "created_at": "x"})"));
    EXPECT_EQ(topFirst.title, "Top");
    EXPECT_TRUE(topFirst.read);
    EXPECT_EQ(topFirst.time, "2 minutes ago");

    // A data value that is no object, a null title and a missing id all end as empty texts, not as
    // an exception.
    const auto bare = AppNotification::fromJson(Json::parse(R"({"data": "not an object", "title": null})"));
    EXPECT_EQ(bare.id, "");
    EXPECT_EQ(bare.title, "");
    EXPECT_EQ(bare.category(), NotificationCategory::other);
    EXPECT_EQ(bare.icon(), "bell");
}

TEST(VisibleNotificationsTest, DropsBillingOnlyWithoutTheRight)
{
    std::vector<AppNotification> list(3);
    list[0].type = "order_ready";
    list[1].type = "invoice_due";
    list[2].type = "staff";
    EXPECT_EQ(visibleNotifications(list, true).size(), 3u);
    const auto shown = visibleNotifications(list, false);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].type, "order_ready");
    EXPECT_EQ(shown[1].type, "staff");
}

// Starts the cloud before each test. If that fails, the fatal assertion in SetUp keeps the test
// body from running.
class NotificationsApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloud.start()); }

    // Makes a new object on each call, so whatever carries over between calls comes from the
    // cloud's state or from a memo the test passes in.
    std::shared_ptr<NotificationsApi> api()
    {
        return std::make_shared<NotificationsApi>(ApiClient(cloud.apiBaseUrl(), QStringLiteral("en"),
                                                            QStringLiteral("demo"),
                                                            [] { return QString::fromLatin1(demo::kCashierToken); }));
    }

    void seed(const char* type, bool read = false)
    {
        Json notification{{"type", type}, {"title", std::string("About ") + type}};
        // An entry without read_at is unread, so the key is added just for the read ones.
        if (read)
            notification["read_at"] = "2026-01-04 10:00:00";
        addNotification(cloud.state(), kCashier, notification);
    }

    ManualClock clock;
    StandinCloud cloud;
};

TEST_F(NotificationsApiTest, ListsTheFirstPageWithItsQuery)
{
    seed("order_ready");
    seed("invoice_due", true);
    addNotification(cloud.state(), 2, Json{{"type", "order_ready"}});  // another user's

    const auto all = runTask(api()->list());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, "About order_ready");
    EXPECT_TRUE(all[1].read);
    EXPECT_EQ(cloud.lastRequest()->queryValue("status"), "all");
    EXPECT_EQ(cloud.lastRequest()->queryValue("per_page"), "30");

    // The entry seeded as read drops out here, which leaves one of the two.
    const auto unread = runTask(api()->list(50, QStringLiteral("unread")));
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(cloud.lastRequest()->queryValue("status"), "unread");
    EXPECT_EQ(cloud.lastRequest()->queryValue("per_page"), "50");
}

TEST_F(NotificationsApiTest, SummaryReadsTheUnreadCount)
{
    seed("order_ready");
    seed("order_ready");
    EXPECT_EQ(runTask(api()->summary()).unreadCount, 2);

    // The count must be a JSON number, and its fraction is cut: 7.9 gives 7. The text "5", a
    // missing field or a reply that is an array gives 0 without an exception.
    const std::vector<std::pair<Json, qint64>> replies = {
        {Json{{"unread_count", 7.9}}, 7},
        {Json::object(), 0},
        {Json::array({1, 2}), 0},
        {Json{{"unread_count", "5"}}, 0},
    };
    for (const auto& [reply, count] : replies) {
        // The scripted reply stands in for the cloud's own answer, which would be 2 after the two
        // seeds above.
        cloud.scriptApi(kGet, QStringLiteral("notifications/summary"), CloudReply::json(200, reply));
        EXPECT_EQ(runTask(api()->summary()).unreadCount, count) << reply.dump();
    }
}

TEST_F(NotificationsApiTest, MarksReadWithTheIdAsOneEncodedSegment)
{
    // A raw slash would split the id into two path segments and a raw question mark would start
    // the query, so both must arrive percent-encoded.
    addNotification(cloud.state(), kCashier, Json{{"id", "n/7?x"}, {"type", "order_ready"}});
    // A second unread entry shows that markRead touches just the one named: the count goes from 2
    // to 1, not to 0.
    seed("order_ready");

    runTask(api()->markRead(QStringLiteral("n/7?x")));
    const auto sent = *cloud.lastRequest();
    EXPECT_EQ(sent.method, kPatch);
    EXPECT_EQ(sent.path, "/api/v1/notifications/n%2F7%3Fx/read");
    EXPECT_EQ(sent.json(), Json::object());
    EXPECT_EQ(runTask(api()->summary()).unreadCount, 1);

    runTask(api()->markAllRead());
    EXPECT_EQ(cloud.lastRequest()->path, "/api/v1/notifications/read-all");
    EXPECT_EQ(cloud.lastRequest()->json(), Json::object());
    EXPECT_EQ(runTask(api()->summary()).unreadCount, 0);

    EXPECT_THROW(runTask(api()->markRead(QStringLiteral("404"))), ApiException);
}

TEST_F(NotificationsApiTest, BillingFilterAndTheMemo)
{
    seed("invoice_due");
    seed("order_ready");
    seed("subscription_renewed");
    // The memo ties the visible count to the cloud count it was worked out from. It must be passed
    // to each call, or there is nothing to remember.
    auto memo = std::make_shared<UnreadMemo>();

    // The cloud reports 3 unread, two of them billing. Without the right the list is fetched and
    // filtered, which leaves 1.
    EXPECT_EQ(runTask(visibleUnreadCount(api(), false, memo)), 1);
    EXPECT_EQ(cloud.requestsTo(kGet, "/api/v1/notifications").size(), 1u);

    // The same cloud count: no list request, the remembered count.
    cloud.clearRequests();
    EXPECT_EQ(runTask(visibleUnreadCount(api(), false, memo)), 1);
    EXPECT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.lastRequest()->path, "/api/v1/notifications/summary");

    // A new count is counted again.
    seed("kitchen_alert");
    // The cloud count goes from 3 to 4, so the remembered 1 no longer applies and the list is
    // counted anew: the order and the kitchen alert.
    EXPECT_EQ(runTask(visibleUnreadCount(api(), false, memo)), 2);

    // With the right the cloud's count stands as is, without a list.
    cloud.clearRequests();
    // The new memo rules out a remembered count as the reason for the single request. All 4 count
    // here, the two billing entries included.
    EXPECT_EQ(runTask(visibleUnreadCount(api(), true, std::make_shared<UnreadMemo>())), 4);
    EXPECT_EQ(cloud.requests().size(), 1u);

    // Nothing unread: no list either.
    runTask(api()->markAllRead());
    // Cleared after markAllRead, so that its own request is not counted below.
    cloud.clearRequests();
    EXPECT_EQ(runTask(visibleUnreadCount(api(), false, std::make_shared<UnreadMemo>())), 0);
    EXPECT_EQ(cloud.requests().size(), 1u);
}

// The polling as the bell's holder runs it, over a fake link.
class UnreadPollingTest : public NotificationsApiTest {
protected:
    void SetUp() override
    {
        // The base class must start the cloud first, since the polling sends its requests there.
        NotificationsApiTest::SetUp();
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{linkStateProvider.overrideWithValue(link)});
    }

    // Being auto-disposed, the provider can be dropped once its last listener is gone, which the
    // last test relies on.
    state::StreamProvider<qint64> unread{[this](state::Ref& ref, state::StreamSink<qint64> sink) {
        tillora::detail::pollUnreadCount(ref, std::move(sink), api(), false);
    }, {.name = "unread", .autoDispose = true}};

    // Counts the rounds that reached the cloud. A skipped round leaves no trace here.
    qint64 summaries() const { return cloud.requestsTo(kGet, "/api/v1/notifications/summary").size(); }

    // Gives nullopt until a first count has been emitted, which keeps "nothing known yet" apart
    // from a count of 0.
    std::optional<qint64> shown()
    {
        const auto value = container->read(unread);
        return value.valueOrNull() ? std::optional<qint64>(*value.valueOrNull()) : std::nullopt;
    }

    // The count is emitted at the end of a round, just before the wait for
    // the next one starts.
    bool roundShows(qint64 count)
    {
        return waitUntil([&] { return shown() == count; });
    }

    std::shared_ptr<FakeLinkState> link = std::make_shared<FakeLinkState>(QStringList{"ethernet"});
    // Declared last and so destroyed first, while the link, the provider and the cloud that its
    // polling uses still exist.
    std::unique_ptr<state::Container> container;
};

TEST_F(UnreadPollingTest, PollsFortyFiveSecondsAfterTheLastRoundEnded)
{
    seed("order_ready");
    // Listening is what starts the polling, and the subscription must live as long as the test
    // needs rounds.
    auto watch = container->listen(unread, [](const auto&, const auto&) {});
    EXPECT_TRUE(roundShows(1));
    EXPECT_EQ(summaries(), 1);

    seed("order_ready");
    // 44 seconds stop just short of the 45-second wait. The events are processed so that a round
    // started too early would show in the count.
    clock.advance(44s);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaries(), 1);
    clock.advance(1s);
    EXPECT_TRUE(roundShows(2));
    EXPECT_EQ(summaries(), 2);

    // A failed round keeps the last count, and the rounds go on.
    cloud.scriptApi(kGet, QStringLiteral("notifications/summary"), CloudReply::json(500, Json::object()));
    clock.advance(45s);
    // Waits for the request and not for the count, because a failed round leaves the shown count
    // at 2.
    EXPECT_TRUE(waitUntil([&] { return summaries() == 3; }));
    EXPECT_EQ(shown(), 2);
    seed("order_ready");
    // A failed round emits nothing that marks its end, so the next wait may not have begun yet.
    // One advance could come too early and be missed, so the clock moves again on each try.
    EXPECT_TRUE(waitUntil([&] {
        clock.advance(45s);
        return shown() == 3;
    }));
}

TEST_F(UnreadPollingTest, SkipsRoundsWhileOfflineOrWorkingOffline)
{
    seed("order_ready");
    // Switched on before anybody listens, so that the very first round is skipped too.
    container->notifier(manualOfflineProvider)->toggle();
    auto watch = container->listen(unread, [](const auto&, const auto&) {});
    QCoreApplication::processEvents();
    clock.advance(45s);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaries(), 0);

    // Swaps the reason for skipping: working offline ends, and now the link itself is down.
    container->notifier(manualOfflineProvider)->toggle();
    link->goOffline();
    clock.advance(45s);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaries(), 0);
    EXPECT_EQ(shown(), std::nullopt);

    // The link's return counts from the next round, not at once.
    link->goOnline();
    QCoreApplication::processEvents();
    EXPECT_EQ(summaries(), 0);
    clock.advance(45s);
    EXPECT_TRUE(roundShows(1));
    // This is the first request of the whole test, so none of the skipped rounds was made up for
    // later.
    EXPECT_EQ(summaries(), 1);
}

TEST_F(UnreadPollingTest, StopsWaitingWhenNobodyWatches)
{
    seed("order_ready");
    // Held by pointer so that the test can end the subscription before its scope does.
    auto watch = std::make_unique<state::Subscription>(container->listen(unread, [](const auto&, const auto&) {}));
    EXPECT_TRUE(roundShows(1));
    watch.reset();
    // Drops the provider now. This must come before the clock moves, so that the 45 seconds find
    // no wait left to end and the count stays at the one round already made.
    container->collectUnused();
    EXPECT_FALSE(container->exists(unread));
    clock.advance(45s);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaries(), 1);
}

}  // namespace
