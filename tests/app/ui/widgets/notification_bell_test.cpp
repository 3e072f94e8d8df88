#include <gtest/gtest.h>

#include <chrono>

#include <QHBoxLayout>
#include <QPushButton>

#include "app/ui/screens/screen_fixture.h"
#include "async/manual_clock.h"
#include "cloud/notification_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/notifications/notifications_api.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/tenant_store.h"
#include "data/user_permissions.h"
#include "support/fake_link_state.h"
#include "support/run_task.h"
#include "ui/widgets/notification_bell.h"
#include "ui/widgets/notifications_dialog.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

const QString kGet = QStringLiteral("GET");
const QString kPatch = QStringLiteral("PATCH");
// Seeds are stored for this user, and start() signs in with the cashier's token, so the bell sees
// them.
constexpr qint64 kCashier = 1;

class NotificationBellTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(cloud.start());
    }

    // The bell in an app bar, for a user who may (or may not) see billing.
    void start(bool canSeeBilling)
    {
        // The two sets differ in whether their holder sees billing notifications. The bell reads
        // them from the provider, so they are fixed before it is built.
        const PermissionState rights = canSeeBilling ? PermissionState::ofKeys({"admin.settings.edit"})
                                                     : PermissionState::ofKeys({"admin.pos.index"});
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QString::fromLatin1(cloud::demo::kTenant)),
            tenantBaseUrlProvider.overrideWithValue(cloud.apiBaseUrl()),
            linkStateProvider.overrideWithValue(link),
            userPermissionsProvider.overrideWithValue(rights),
        });
        // The token is set before the bell exists, so that its very first request is signed in.
        container->notifier(authTokenProvider)->set(QString::fromLatin1(demo::kCashierToken));
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        auto* bar = new QHBoxLayout(page);
        bar->setContentsMargins(16, 16, 16, 16);
        bell = new NotificationBell(*container);
        bar->addWidget(bell, 0, Qt::AlignTop);
        bar->addStretch();
        present(page);
    }

    // Adds a notification to the cloud's state and returns it as stored, including the id it was
    // given. The extra fields are merged last, so they can replace the defaults or set a chosen
    // id.
    Json seed(const char* type, const char* title, bool read = false, Json extra = Json::object())
    {
        Json notification{{"type", type}, {"title", title}, {"content", "Table 4 · 2 items"},
                          {"created_at_human", "2 minutes ago"}};
        // A read time is what marks a notification as read; without one it counts as unread.
        if (read)
            notification["read_at"] = "2026-01-04 10:00:00";
        notification.update(extra);
        return addNotification(cloud.state(), kCashier, notification);
    }

    // Counts requests to exactly this path below the API root, so asking for the list does not
    // count the summary requests. An encoded id must be passed in its encoded form.
    qint64 requestsTo(const QString& method, const char* path) const
    {
        return cloud.requestsTo(method, QStringLiteral("/api/v1/") + QString::fromLatin1(path)).size();
    }

    // Clicks the bell and waits until the loading skeleton has given way to a list, an empty pane
    // or an offline pane. Returns null when no notifications dialog is on top.
    NotificationsDialog* openDialog()
    {
        QTest::mouseClick(bell, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        auto* dialog = qobject_cast<NotificationsDialog*>(host->topPanel());
        if (dialog)
            waitUntil([&] { return dialog->bodyKind() != "skeleton"; });
        return dialog;
    }

    // Finds the tile by notification id, or null. Tests look it up again at each step, so they do
    // not depend on a tile surviving an update of the list.
    NotificationTile* tileOf(NotificationsDialog* dialog, const QString& id) const
    {
        for (auto* tile : dialog->tiles()) {
            if (tile->notification().id == id)
                return tile;
        }
        return nullptr;
    }

    ManualClock clock;
    StandinCloud cloud;
    // The link reports a wired network, so the bell counts as online unless a test turns on
    // working offline.
    std::shared_ptr<FakeLinkState> link = std::make_shared<FakeLinkState>(QStringList{"ethernet"});
    NotificationBell* bell = nullptr;
};

TEST_F(NotificationBellTest, BadgeLeavesBillingOutWithoutTheRight)
{
    seed("invoice_due", "Invoice due");
    seed("order_ready", "Order ready");
    seed("subscription_renewed", "Plan renewed");
    start(false);
    // Two of the three seeds are about billing, so a user without that right is left with one.
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 1; }));
    EXPECT_EQ(bell->badgeText(), "1");
    EXPECT_EQ(bell->toolTip(), "Notifications");

    // Same cloud count on the next round: no list is asked for.
    const qint64 lists = requestsTo(kGet, "notifications");
    clock.advance(45s);
    // The first summary came at the start and the second from the 45 seconds just passed. Once it
    // has been seen, a list request caused by it would have to show in the next check.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kGet, "notifications/summary") == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(requestsTo(kGet, "notifications"), lists);
    EXPECT_EQ(bell->count(), 1);
}

TEST_F(NotificationBellTest, BadgeCapsAtNinetyNine)
{
    // With 99 unread the badge still shows the number; the one added later makes 100 and turns it
    // into 99+. Only the text is capped, as count() goes on to 100.
    for (int i = 0; i < 99; ++i)
        seed("order_ready", "Order ready");
    start(true);
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 99; }));
    EXPECT_EQ(bell->badgeText(), "99");
    seed("order_ready", "One more");
    clock.advance(45s);
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 100; }));
    EXPECT_EQ(bell->badgeText(), "99+");
}

TEST_F(NotificationBellTest, NoRequestsWhileWorkingOffline)
{
    seed("order_ready", "Order ready");
    start(true);
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 1; }));
    container->notifier(manualOfflineProvider)->toggle();
    seed("order_ready", "Another");
    // Two polling rounds go by. The summary count stays at the one request made before the switch
    // was turned on.
    clock.advance(45s);
    clock.advance(45s);
    QApplication::processEvents();
    EXPECT_EQ(requestsTo(kGet, "notifications/summary"), 1);
    EXPECT_EQ(bell->count(), 1);  // the last count stays
}

TEST_F(NotificationBellTest, DialogMarksReadOptimisticallyAndRollsBackFailures)
{
    const QString first = QString::fromStdString(jsonText(seed("order_ready", "Order ready")["id"]).toStdString());
    // The id holds a slash on purpose, to check how it is put into the request path.
    const Json second = seed("kitchen_late", "Kitchen is late", false, Json{{"id", "k/2"}});
    // This one is already read and has an empty title, so it stays out of the count and its tile
    // falls back to the word Notification.
    const QString third = jsonText(seed("payroll_run", "", true)["id"]);
    start(true);
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 2; }));

    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "notifications-panel");
    ASSERT_EQ(dialog->bodyKind(), "list");
    ASSERT_EQ(dialog->tiles().size(), 3u);
    EXPECT_EQ(dialog->unreadLabel(), "2 new");
    EXPECT_EQ(tileOf(dialog, third)->titleText(), "Notification");
    EXPECT_TRUE(tileOf(dialog, third)->isRead());
    EXPECT_NE(dialog->findChild<QWidget*>("notification-unread-dot-" + first), nullptr);

    // Tapping a read tile sends nothing.
    QTest::mouseClick(tileOf(dialog, third), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(requestsTo(kPatch, ("notifications/" + third + "/read").toLatin1().constData()), 0);

    // A refused mark shows the tile unread again.
    cloud.scriptApi(kPatch, "notifications/" + first + "/read", CloudReply::json(500, Json::object()));
    QTest::mouseClick(tileOf(dialog, first), Qt::LeftButton);
    // The tile and the label change right after the click, before the cloud has answered. The
    // refusal then brings the label back from 1 new to 2 new.
    EXPECT_TRUE(tileOf(dialog, first)->isRead());
    EXPECT_EQ(dialog->unreadLabel(), "1 new");
    ASSERT_TRUE(waitUntil([&] { return !tileOf(dialog, first)->isRead(); }));
    EXPECT_EQ(dialog->unreadLabel(), "2 new");

    // The id goes as one encoded segment; the cloud takes it.
    QTest::mouseClick(tileOf(dialog, "k/2"), Qt::LeftButton);
    // The slash in k/2 must travel as %2F. Sent as it is, it would split the id into two path
    // segments and miss the notification.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPatch, "notifications/k%2F2/read") == 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(tileOf(dialog, "k/2")->isRead());
    EXPECT_EQ(dialog->unreadLabel(), "1 new");

    // Mark all: refused first (all back to unread), then taken.
    cloud.scriptApi(kPatch, "notifications/read-all", CloudReply::json(503, Json::object()));
    QTest::mouseClick(dialog->markAllButton(), Qt::LeftButton);
    // The label empties at once, although the refusal is still on its way. It returns to 1 new and
    // not 2, because k/2 had been marked read before and must stay so.
    EXPECT_EQ(dialog->unreadLabel(), "");
    EXPECT_FALSE(dialog->markAllButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return dialog->unreadLabel() == "1 new"; }));
    EXPECT_TRUE(dialog->markAllButton()->isEnabled());
    QTest::mouseClick(dialog->markAllButton(), Qt::LeftButton);
    // The scripted refusal answered the first request, so the second one reaches the cloud's
    // normal handling. Together they make two.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPatch, "notifications/read-all") == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(dialog->unreadLabel(), "");
    EXPECT_FALSE(dialog->markAllButton()->isEnabled());

    // Nothing unread: mark all sends nothing more.
    dialog->markAllButton()->click();
    QApplication::processEvents();
    // The button is disabled by now, and Qt ignores click() on a disabled button, so the count
    // stays at two.
    EXPECT_EQ(requestsTo(kPatch, "notifications/read-all"), 2);

    // Closing counts again at once.
    const qint64 summaries = requestsTo(kGet, "notifications/summary");
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("notifications-close"), Qt::LeftButton);
    // The clock has not moved since the dialog opened, so the extra summary can come only from the
    // closing.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kGet, "notifications/summary") == summaries + 1; }));
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 0; }));
}

TEST_F(NotificationBellTest, OfflinePaneTryAgainAndTheEmptyPane)
{
    start(true);
    // The reply is scripted before the dialog opens, so its first list request meets a server
    // error. That shows the offline pane although the link is up.
    cloud.scriptApi(kGet, "notifications", CloudReply::json(500, Json{{"message", "Server Error"}}));
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bodyKind(), "offline");
    EXPECT_NE(dialog->findChild<QPushButton*>("notifications-try-again"), nullptr);
    // The scripted error has been used up, so this request gets the real list, which has no
    // entries yet.
    QTest::mouseClick(dialog->findChild<QPushButton*>("notifications-try-again"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->bodyKind() == "empty"; }));

    seed("order_ready", "Order ready");
    QTest::mouseClick(dialog->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->bodyKind() == "list"; }));
    EXPECT_EQ(dialog->tiles().size(), 1u);
    // The refresh button is disabled while a load runs and has to come back once it ends.
    ASSERT_TRUE(waitUntil([&] { return dialog->refreshButton()->isEnabled(); }));
}

TEST_F(NotificationBellTest, EscapeClosesTheDialogAndTheBellCountsAgain)
{
    seed("order_ready", "Order #1042 is ready", false);
    start(true);
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 1; }));
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The key goes to whichever widget has the focus, so this also shows that Escape reaches the
    // dialog from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(host->topPanel(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return bell->count() == 1; }));
}

TEST_F(NotificationBellTest, Screenshots)
{
    seed("order_ready", "Order #1042 is ready", false);
    seed("kitchen_ticket_late", "Kitchen ticket waiting 12 minutes", false);
    seed("delivery_assigned", "Driver Sami picked up order #1039", true);
    seed("payroll_run", "Payroll for December is ready", true);
    seed("new_device_login", "New sign-in on a till", true);
    start(true);
    // Two of the five seeds are unread. Waiting for that count keeps the first picture from being
    // taken without a badge.
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 2; }));
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        resizeWindow(200, 80);
        shoot(QStringLiteral("notification_bell_%1").arg(QLatin1String(language)));
        resizeWindow(720, 760);
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        QApplication::processEvents();
        shoot(QStringLiteral("notifications_dialog_%1").arg(QLatin1String(language)));
        // The dialog is closed before the next language, since openDialog() starts with a click on
        // the bell beneath it.
        dialog->dismiss();
        QApplication::processEvents();
    }
}

}  // namespace
