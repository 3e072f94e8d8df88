/*
 * Tests the shell mostly with slots of the fixture's own: markers for app-bar widgets, counters
 * for the session gate and the update check, and stored callbacks through which a test pushes new
 * rights or conflict counts into a running shell. open() builds the shell from `parts` and the
 * container, so whatever a test changes in either has to be changed before that call. Time is
 * moved by hand, and settle() carries the shell past its animations. A few tests use default slots
 * instead, to check how those work with the shell.
 */
#include "ui/screens/shell.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/manual_clock.h"
#include "channel/method_channel.h"
#include "data/app_lock.h"
#include "data/auth_identifier.h"
#include "data/branch_store.h"
#include "data/call/go_to_pos.h"
#include "data/fullscreen.h"
#include "data/lock_pin.h"
#include "data/lock_store.h"
#include "data/platform_messenger.h"
#include "data/pos/customer_display_feed.h"
#include "data/pos/customer_display_window.h"
#include "data/pos/pos_controller.h"
#include "data/saved_users_store.h"
#include "data/sync/auth_token.h"
#include "data/user_permissions.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "support/no_central_api.h"
#include "support/recording_program.h"
#include "support/run_task.h"
#include "support/scoped_env.h"
#include "ui/admin/nav_permission_filter.h"
#include "ui/screens/customer_display_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/pos_orders_screen/orders_view.h"
#include "ui/screens/pos_screen.h"
#include "ui/screens/printer_settings_screen.h"
#include "ui/screens/receipt_designer_screen.h"
#include "ui/screens/shell_drawer.h"
#include "ui/screens/shell_scope.h"
#include "ui/screens/shell_side_nav.h"
#include "ui/widgets/page_overlay.h"
#include "ui/widgets/set_pin_dialog.h"

namespace tillora {
namespace {

using Filter = std::optional<QSet<QString>>;

// These four keys give 8 entries. Register and Customer display come from the first, Orders and
// Customers from the next two, and both the back-office printers and Printer setup from the last;
// Home and About need none.
const QStringList kCashierKeys = {QStringLiteral("admin.pos.index"), QStringLiteral("admin.orders.index"),
                                  QStringLiteral("admin.customers.index"), QStringLiteral("admin.printers.index")};

// A stand-in for another subsystem's app-bar widget.
QWidget* marker(const char* name)
{
    auto* widget = new QLabel(QString::fromLatin1(name));
    // The test of the app bar's order reads this name back through appBarActions().
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A register offline with nothing cached: it reaches no cloud.
class UncachedOfflineRegister : public PosController {
public:
    // The state is offline and otherwise empty, which leads the register's screen to its offline
    // panel; the gating test waits for exactly that view.
    QCoro::Task<PosState> build(state::Ref) override
    {
        PosState state;
        state.offline = true;
        co_return state;
    }
};

// Keeps the shell apart from the parts of the program it only hosts. The slot lambdas capture the
// fixture and write into its members, so the counters and callbacks below belong to the shell
// opened last.
class ShellTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Replaces the plain container while no shell exists yet. A test that needs other
        // overrides replaces this one in turn, again before it builds its shell.
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            initialSelectedBranchProvider.overrideWithValue(qint64(3)),
            posControllerProvider.overrideWith([] { return std::make_shared<UncachedOfflineRegister>(); }),
            // The customer display's page asks no cloud here.
            customerDisplayApiBaseProvider.overrideWithValue(QString()),
            test::noCentralApi(),
        });
        // Together with the tenant this forms the owner name demo:sara, under which the sign-out
        // test looks for the PIN file. Changing either value means changing that test.
        container->notifier(authIdentifierProvider)->set(QStringLiteral("sara"));
        container->notifier(authTokenProvider)->set(QStringLiteral("token-1"), QStringLiteral("Sara N."));

        // Stores the shell's callback for later pushes and calls it at once with startFilter, so
        // the shell has a filter as soon as it subscribes. There is nothing to unsubscribe from,
        // so an empty Subscription is enough.
        parts.permissions = [this](state::Container&, std::function<void(Filter)> callback) {
            permissionsChanged = callback;
            callback(startFilter);
            return state::Subscription();
        };
        // Works like the slot above and starts with 0, the count at which the Conflicts entry has
        // no badge.
        parts.conflictCount = [this](state::Container&, std::function<void(int)> callback) {
            conflictsChanged = callback;
            callback(0);
            return state::Subscription();
        };
        // Stands in for the cash-session gate. The count shows how often a page was wrapped, and
        // the object name lets a test recognise the wrapper as the current page. Adding the page
        // to the layout makes the gate its parent, so the two are destroyed together.
        parts.sessionGate = [this](state::Container&, QWidget* page) {
            ++gated;
            auto* gate = new QWidget;
            gate->setObjectName(QStringLiteral("session_gate"));
            auto* layout = new QVBoxLayout(gate);
            layout->addWidget(page);
            return gate;
        };
        parts.sessionIndicator = [](state::Container&) { return marker("session_indicator"); };
        parts.connectivityChip = [](state::Container&) { return marker("connectivity_chip"); };
        parts.notificationBell = [](state::Container&) { return marker("notification_bell"); };
        parts.checkUpdateIfDue = [this](state::Container&) -> QCoro::Task<> {
            ++updateChecks;
            return ready();
        };
    }

    // These two are functions of their own so that the slot lambdas only call them and are not
    // coroutines themselves. A coroutine lambda reaches its captures through the lambda object,
    // which would then have to outlive the task.
    static QCoro::Task<> ready() { co_return; }
    static QCoro::Task<bool> refuse() { co_return false; }

    Shell* open(Filter filter = QSet<QString>(kCashierKeys.begin(), kCashierKeys.end()), int width = 1280)
    {
        // Has to be set before the shell is made, because the permissions slot passes it on when
        // the shell subscribes. The width is set early too, so that the shell is laid out wide or
        // narrow from the start.
        startFilter = std::move(filter);
        resizeWindow(width, 800);
        shell = present(new Shell(*container, parts));
        clock.advance(std::chrono::milliseconds(400));
        return shell;
    }

    // 400 ms is longer than the menu's animation, which has reached its full width after 190 ms in
    // the rail test. Deferred events are then processed, so the widgets can be read directly
    // afterwards.
    void settle() { clock.advance(std::chrono::milliseconds(400)); QApplication::processEvents(); }

    QStringList navLabels() const
    {
        QStringList labels;
        for (NavTile* tile : shell->sideNav()->tiles())
            labels << tile->entry()->label;
        return labels;
    }
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (const NavSection& section : *shell->filtered())
            titles << section.title;
        return titles;
    }
    void tapNav(const char* label)
    {
        // Looks in the side menu only. The drawer of a narrow window has tiles of its own, which
        // its tests take from drawer()->nav().
        NavTile* tile = shell->sideNav()->tileFor(QString::fromLatin1(label));
        ASSERT_TRUE(tile) << label;
        tile->click();
        settle();
    }
    QString selected() const { return shell->selected()->label; }
    QToolButton* action(const char* name) const { return find<QToolButton>(name); }

    ManualClock clock;
    ShellSlots parts;
    Filter startFilter;
    // Both callbacks are empty until a shell has subscribed; calling one before open() would throw
    // std::bad_function_call.
    std::function<void(Filter)> permissionsChanged;
    std::function<void(int)> conflictsChanged;
    int gated = 0;
    int updateChecks = 0;
    // Owned by the host once open() has presented it.
    Shell* shell = nullptr;
};

TEST_F(ShellTest, ACashierSeesOnlyThePermittedEntriesInMenuOrder)
{
    open();
    // A section without a permitted entry disappears together with its title: 6 are left of the 11
    // a super admin sees.
    EXPECT_EQ(sectionTitles(), (QStringList{"Home", "Sell", "Customers & loyalty", "Admin", "This device", "Settings"}));
    EXPECT_EQ(navLabels(), (QStringList{"Home", "Register", "Orders", "Customers", "Printers (back office)",
                                        "Printer setup", "Customer display", "About"}));
    EXPECT_EQ(selected(), QStringLiteral("Home"));
    EXPECT_TRUE(shell->selected()->isHome);
    EXPECT_TRUE(qobject_cast<HomeScreen*>(shell->page()));
}

TEST_F(ShellTest, ASuperAdminSeesEveryEntryAndNothingKnownOffersOnlyHomeAndAbout)
{
    // navPermissionFilter turns a permission state into the filter that the slot delivers, so the
    // same conversion is tested here for full, absent and loading rights.
    open(navPermissionFilter(PermissionState::everything()));
    EXPECT_EQ(navLabels().size(), 39);
    EXPECT_EQ(sectionTitles().size(), 11);

    // No set known (nothing cached, cloud out of reach), and while loading.
    permissionsChanged(navPermissionFilter(PermissionState::none()));
    EXPECT_EQ(navLabels(), (QStringList{"Home", "About"}));
    permissionsChanged(navPermissionFilter(state::AsyncValue<PermissionState>::loading()));
    EXPECT_EQ(navLabels(), (QStringList{"Home", "About"}));
}

// Holds the rights back for two seconds of the manual clock, which gives the test a stable moment
// in which they are still loading.
QCoro::Task<PermissionState> slowOrdersOnly(state::Ref)
{
    co_await sleepFor(std::chrono::seconds(2));
    co_return PermissionState::ofKeys({QStringLiteral("admin.orders.index")});
}

TEST_F(ShellTest, TheBuildsSlotsFollowTheSignedInUsersPermissions)
{
    container = std::make_unique<state::Container>(
        std::vector<state::Override>{userPermissionsProvider.overrideWith(&slowOrdersOnly), test::noCentralApi()});
    resizeWindow(1280, 800);
    // Made without `parts`, so the default slots are in use and the rights come from the provider
    // overridden above.
    shell = present(new Shell(*container));
    EXPECT_EQ(navLabels(), (QStringList{"Home", "About"}));  // while they load
    // Three seconds pass the two-second delay. The menu is still awaited, since the arrived value
    // has yet to reach it.
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(test::waitUntil([&] { return navLabels().size() == 3; }));
    EXPECT_EQ(navLabels(), (QStringList{"Home", "Orders", "About"}));
}

TEST_F(ShellTest, ArrivingPermissionsKeepAStillPermittedPageAndOtherwiseReturnHome)
{
    open(QSet<QString>());
    EXPECT_EQ(navLabels(), (QStringList{"Home", "About"}));
    tapNav("About");
    EXPECT_EQ(selected(), QStringLiteral("About"));

    permissionsChanged(QSet<QString>(kCashierKeys.begin(), kCashierKeys.end()));
    EXPECT_EQ(navLabels().size(), 8);
    EXPECT_EQ(selected(), QStringLiteral("About"));  // still permitted: it stays

    // Orders needs a key and About does not, so this is the page that can be lost below.
    tapNav("Orders");
    EXPECT_EQ(selected(), QStringLiteral("Orders"));
    EXPECT_EQ(find<QLabel>("shell_title")->text(), QStringLiteral("· Orders"));
    ASSERT_TRUE(qobject_cast<OrdersView*>(shell->page()));
    // Reloading: nothing needing a key is offered, and the hidden page gives way to Home.
    permissionsChanged(QSet<QString>());
    EXPECT_EQ(selected(), QStringLiteral("Home"));
    EXPECT_TRUE(qobject_cast<HomeScreen*>(shell->page()));
}

TEST_F(ShellTest, PrinterSetupOpensThePrintersScreenOnlyForAUserWithTheRight)
{
    open();
    tapNav("Printer setup");
    EXPECT_EQ(selected(), QStringLiteral("Printer setup"));
    EXPECT_TRUE(qobject_cast<PrinterSettingsScreen*>(shell->page()));

    QStringList without = kCashierKeys;
    // Only this key goes and the other three stay, so the missing entry and the return to Home can
    // have no other cause.
    without.removeAll(QStringLiteral("admin.printers.index"));
    permissionsChanged(QSet<QString>(without.begin(), without.end()));
    EXPECT_FALSE(navLabels().contains(QStringLiteral("Printer setup")));
    EXPECT_EQ(selected(), QStringLiteral("Home"));
}

TEST_F(ShellTest, ReceiptDesignOpensTheDesignerForAUserWhoMayEditSettings)
{
    QStringList with = kCashierKeys;
    with << QStringLiteral("admin.settings.edit");
    open();
    // The key is added to a running shell and not to the starting filter, so the entry has to
    // appear in a menu that is already drawn.
    permissionsChanged(QSet<QString>(with.begin(), with.end()));
    tapNav("Receipt design");
    EXPECT_EQ(selected(), QStringLiteral("Receipt design"));
    EXPECT_TRUE(qobject_cast<ReceiptDesignerScreen*>(shell->page()));

    permissionsChanged(QSet<QString>(kCashierKeys.begin(), kCashierKeys.end()));
    EXPECT_FALSE(navLabels().contains(QStringLiteral("Receipt design")));
}

TEST_F(ShellTest, TheAppBarActionsStandInTheirOrder)
{
    open();
    // Reads the list anew at each call, because the actions change with the selected page.
    auto names = [&] {
        QStringList list;
        for (QWidget* widget : shell->appBarActions())
            list << widget->objectName();
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"shell_action_language", "shell_action_customer_display", "connectivity_chip",
                                    "notification_bell", "shell_action_lock", "shell_action_call_relay",
                                    "shell_action_fullscreen", "shell_action_sign_out"}));
    QStringList tips;
    for (QWidget* widget : shell->appBarActions()) {
        // The chip and the bell are label markers here, so the 8 widgets give 6 tips.
        if (qobject_cast<QToolButton*>(widget))
            tips << widget->toolTip();
    }
    EXPECT_EQ(tips, (QStringList{"Language", "Customer display", "Lock", "Call relay", "Fullscreen", "Sign out"}));

    // On the register's pages the session indicator joins, before the connectivity chip.
    tapNav("Register");
    EXPECT_EQ(names().mid(0, 4), (QStringList{"shell_action_language", "shell_action_customer_display",
                                              "session_indicator", "connectivity_chip"}));
    tapNav("Orders");
    EXPECT_FALSE(names().contains(QStringLiteral("session_indicator")));
    tapNav("Customer display");
    EXPECT_TRUE(names().contains(QStringLiteral("session_indicator")));

    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(action("shell_action_lock")->toolTip(), l10nOf(shell).t(QStringLiteral("Lock")));
    // Guards the line above: if the text had no translation and came back unchanged, both sides
    // there would be equal and the check would pass for nothing.
    EXPECT_NE(action("shell_action_lock")->toolTip(), QStringLiteral("Lock"));
    EXPECT_EQ(find<QLabel>("shell_title")->text(), QStringLiteral("· ") + l10nOf(shell).t(QStringLiteral("Customer display")));
}

// The count rises only when a page is wrapped: 0 on Home, 1 for Register, still 1 for Orders, 2
// for Customer display. The object name shows in addition that the wrapper itself is the shell's
// page.
TEST_F(ShellTest, OnlyTheRegistersPagesAreGatedByTheCashSession)
{
    open();
    EXPECT_EQ(gated, 0);
    tapNav("Register");
    EXPECT_EQ(gated, 1);
    EXPECT_EQ(shell->page()->objectName(), QStringLiteral("session_gate"));
    auto* screen = shell->page()->findChild<PosScreen*>();
    ASSERT_TRUE(screen) << "the Register entry opens the register";
    // The controller's state arrives asynchronously, so the panel is awaited and not expected at
    // once.
    EXPECT_TRUE(test::waitUntil([&] { return screen->view() == PosScreen::View::offlinePanel; }));
    tapNav("Orders");
    EXPECT_EQ(gated, 1);
    EXPECT_NE(shell->page()->objectName(), QStringLiteral("session_gate"));
    tapNav("Customer display");
    EXPECT_EQ(gated, 2);
    EXPECT_EQ(shell->page()->objectName(), QStringLiteral("session_gate"));
}

TEST_F(ShellTest, LockingWithAStoredPinLocksAtOnce)
{
    test::runTask(container->notifier(lockPinProvider)->setPin(QStringLiteral("2580")));
    open();
    int dialogs = 0;
    // The script answers an overlay in place of a user. Here it only counts, and the count has to
    // stay 0 because a stored PIN leaves nothing to ask.
    host->setScript([&](OverlayPanel&) {
        ++dialogs;
        return OverlayAnswer::dismiss();
    });
    action("shell_action_lock")->click();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(appLockedProvider); }));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(ShellTest, LockingWithoutAPinAsksForOneFirst)
{
    open();
    struct Case {
        OverlayAnswer answer;
        bool locks;
    };
    // The refusals come first on purpose. The lock stays on once it is set, so after the last case
    // a refusal could no longer be told from a success.
    const Case cases[] = {
        {OverlayAnswer::dismiss(), false},       // tapped outside
        {OverlayAnswer::with(false), false},     // "Cancel"
        {OverlayAnswer::with(true), true},       // a PIN was set
    };
    for (const Case& c : cases) {
        bool asked = false;
        host->setScript([&](OverlayPanel& panel) {
            // Records whether the overlay is the PIN dialog, so a different question fails the
            // test even if its answer leads to the right lock state.
            asked = qobject_cast<SetPinDialog*>(&panel) != nullptr;
            return c.answer;
        });
        // Returns when lock() has finished, so the lock state can be read directly below.
        test::runTask(shell->lock());
        EXPECT_TRUE(asked);
        EXPECT_EQ(container->read(appLockedProvider), c.locks);
    }
}

TEST_F(ShellTest, SignOutClearsTheSessionAndKeepsWhatTheTillOwns)
{
    // Sets up both kinds of data before the shell opens: the branch, which signing out must clear,
    // and the saved users, the PIN and the database file, which it must leave alone.
    BranchStore::save(3);
    folder.write(QString::fromLatin1(SavedUsersStore::kFileName), "[]");
    test::runTask(container->notifier(lockPinProvider)->setPin(QStringLiteral("2580")));
    const QString pinFile = LockStore::fileName(QStringLiteral("demo:sara"));
    folder.write(QStringLiteral("tillora_demo.db"), "database");
    // Without this check the missing file after signing out would prove nothing, as it might never
    // have been written.
    ASSERT_TRUE(folder.contents(QStringLiteral("tillora_branch")).has_value());
    open();

    int dialogs = 0;
    host->setScript([&](OverlayPanel&) {
        ++dialogs;
        return OverlayAnswer::dismiss();
    });
    action("shell_action_sign_out")->click();
    EXPECT_EQ(dialogs, 0);  // no confirmation
    // Read straight after the click with no wait in between, so the session has to be cleared by
    // the time click() returns.
    EXPECT_EQ(container->read(selectedBranchProvider), std::nullopt);
    EXPECT_FALSE(folder.contents(QStringLiteral("tillora_branch")).has_value());
    EXPECT_EQ(container->read(authTokenProvider), std::nullopt);
    EXPECT_EQ(container->read(authIdentifierProvider), std::nullopt);

    // From here on come the things that belong to the till and not to the user; the two files must
    // keep their exact contents.
    EXPECT_EQ(container->read(tenantSlugProvider), std::optional<QString>(QStringLiteral("demo")));
    EXPECT_EQ(folder.contents(QString::fromLatin1(SavedUsersStore::kFileName)), QByteArray("[]"));
    EXPECT_TRUE(folder.contents(pinFile).has_value());
    EXPECT_EQ(folder.contents(QStringLiteral("tillora_demo.db")), QByteArray("database"));
}

TEST_F(ShellTest, TheGoToRegisterSignalShowsTheRegisterWhenPermittedElseHome)
{
    open();
    tapNav("Orders");
    container->notifier(goToPosProvider)->request();
    settle();
    EXPECT_EQ(selected(), QStringLiteral("Register"));
    EXPECT_TRUE(shell->page()->findChild<PosScreen*>()) << "the register's screen, inside the session gate";

    permissionsChanged(QSet<QString>{QStringLiteral("admin.orders.index")});
    // Selected again so that the shell is away from Home when the signal comes. Otherwise Home
    // could be left over from an earlier selection and say nothing about the signal.
    tapNav("Orders");
    container->notifier(goToPosProvider)->request();
    settle();
    EXPECT_EQ(selected(), QStringLiteral("Home"));
}

TEST_F(ShellTest, TheRailCollapsesToIconsAndVanishesOnHome)
{
    open();
    EXPECT_TRUE(shell->isWide());
    EXPECT_TRUE(shell->isCollapsed());
    EXPECT_EQ(shell->navWidth(), 0);  // collapsed on Home: no rail at all
    EXPECT_EQ(find<QWidget>("shell_nav_divider")->isVisible(), false);
    EXPECT_EQ(shell->leadingButton()->toolTip(), QStringLiteral("Show menu"));

    shell->leadingButton()->click();
    EXPECT_FALSE(shell->isCollapsed());
    EXPECT_EQ(shell->navTargetWidth(), 232);
    // Halfway through the animation the width lies strictly between 0 and 232. After 190 ms in
    // total it has arrived, which also shows that the menu slides and does not jump.
    clock.advance(std::chrono::milliseconds(90));
    EXPECT_GT(shell->navWidth(), 0);
    EXPECT_LT(shell->navWidth(), 232);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(shell->navWidth(), 232);
    EXPECT_TRUE(find<QWidget>("shell_nav_divider")->isVisible());
    EXPECT_EQ(shell->leadingButton()->toolTip(), QStringLiteral("Hide menu"));
    EXPECT_FALSE(shell->sideNav()->isCompact());

    // Collapsing needs a page other than Home to show the rail of 60, since on Home the same
    // collapsed state means a width of 0.
    tapNav("Orders");
    shell->leadingButton()->click();
    settle();
    EXPECT_EQ(shell->navWidth(), 60);
    EXPECT_TRUE(shell->sideNav()->isCompact());
    // A compact tile shows no label, so the tooltip has to name the entry.
    EXPECT_EQ(shell->sideNav()->tileFor(QStringLiteral("Orders"))->toolTip(), QStringLiteral("Orders"));
    // The menu stays collapsed while the page changes, and so the rail disappears again.
    tapNav("Home");
    EXPECT_EQ(shell->navWidth(), 0);
}

TEST_F(ShellTest, NarrowWindowsUseADrawerThatClosesOnSelection)
{
    // 700 is narrow enough for the drawer, while the 1280 used further down counts as wide.
    open(QSet<QString>(kCashierKeys.begin(), kCashierKeys.end()), 700);
    EXPECT_FALSE(shell->isWide());
    EXPECT_EQ(shell->navWidth(), 0);
    EXPECT_FALSE(shell->drawer()->isOpen());
    shell->leadingButton()->click();
    settle();
    EXPECT_TRUE(shell->drawer()->isOpen());
    EXPECT_TRUE(shell->drawer()->isVisible());
    // The drawer's tiles keep their labels although the side menu is collapsed, since the drawer
    // is only there while the user is choosing.
    NavTile* orders = shell->drawer()->nav()->tileFor(QStringLiteral("Orders"));
    ASSERT_TRUE(orders);
    EXPECT_FALSE(orders->isCompact());
    orders->click();
    settle();
    EXPECT_EQ(selected(), QStringLiteral("Orders"));
    EXPECT_FALSE(shell->drawer()->isOpen());
    EXPECT_FALSE(shell->drawer()->isVisible());

    // Widening the window brings the rail back, as the collapsed rail of a page.
    resizeWindow(1280, 800);
    settle();
    EXPECT_TRUE(shell->isWide());
    // It is 60 and not 0 because Orders is selected, and not 232 because the menu was never
    // expanded in this test.
    EXPECT_EQ(shell->navWidth(), 60);
}

TEST_F(ShellTest, TheConflictsEntryCarriesABadgeOnlyWhileThereAreConflicts)
{
    open(navPermissionFilter(PermissionState::everything()));
    NavTile* conflicts = shell->sideNav()->tileFor(QStringLiteral("Conflicts"));
    ASSERT_TRUE(conflicts);
    EXPECT_EQ(conflicts->badge(), std::nullopt);
    conflictsChanged(3);
    // The tile is looked up anew after each change, because the menu may have been rebuilt and
    // `conflicts` would then point to a tile that is gone.
    EXPECT_EQ(shell->sideNav()->tileFor(QStringLiteral("Conflicts"))->badge(), std::optional<int>(3));
    EXPECT_EQ(shell->sideNav()->tileFor(QStringLiteral("Orders"))->badge(), std::nullopt);
    conflictsChanged(0);
    // A count of 0 takes the badge away; it does not show a zero.
    EXPECT_EQ(shell->sideNav()->tileFor(QStringLiteral("Conflicts"))->badge(), std::nullopt);
}

TEST_F(ShellTest, TheCustomerDisplayOpensInsideTheWindowWhenItsProcessCannotStart)
{
    std::optional<QString> askedToken;
    QString askedLanguage;
    std::optional<QString> askedCode;
    parts.cartToken = [](state::Container&) { return std::optional<QString>(QStringLiteral("cart-9")); };
    // The default slot is used so that the overlay holds the real display page, whose token can be
    // checked below.
    parts.customerDisplayScreen = defaultShellSlots().customerDisplayScreen;
    // Records what it was asked for and then reports that no process was started, which makes the
    // shell open the display inside its own window.
    parts.openCustomerDisplayWindow = [&](std::optional<QString> token, QString language,
                                          std::optional<QString> code) -> QCoro::Task<bool> {
        askedToken = token;
        askedLanguage = language;
        askedCode = code;
        return refuse();
    };
    open();
    OverlayPanel* pushed = nullptr;
    QObject::connect(host.get(), &OverlayHost::opened, [&](OverlayPanel* panel) { pushed = panel; });
    action("shell_action_customer_display")->click();
    // The overlay opens only after the refusal has come back, so it is awaited. Once it is there
    // the recorded arguments are complete as well.
    ASSERT_TRUE(test::waitUntil([&] { return pushed != nullptr; }));
    EXPECT_EQ(askedToken, std::optional<QString>(QStringLiteral("cart-9")));
    EXPECT_EQ(askedLanguage, QStringLiteral("en"));
    EXPECT_EQ(askedCode, std::optional<QString>(QStringLiteral("demo")));
    EXPECT_TRUE(qobject_cast<PageOverlay*>(pushed));
    EXPECT_EQ(pushed->placement(), OverlayPlacement::fill);
    // This build's page: the display for that cart, without its open button.
    auto* display = pushed->findChild<CustomerDisplayScreen*>();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->tokenInUse(), std::optional<QString>(QStringLiteral("cart-9")));
    EXPECT_EQ(pushed->findChild<QWidget*>(QStringLiteral("cd_open_window")), nullptr);
}

// The counterpart of the test above: the real launch function runs, but with a recording program
// in place of the till's own executable. The token comes from the default slot, so the whole way
// from the register's controller to the started process is covered.
TEST_F(ShellTest, TheCustomerDisplayActionStartsADisplayForTheRegistersCart)
{
    test::RecordingProgram program;
    // Set in the test's own environment to show that the started process inherits it along with
    // the values meant for the display.
    test::ScopedEnv inherited{"TILLORA_TEST_INHERITED", "yes"};
    parts.cartToken = defaultShellSlots().cartToken;
    parts.openCustomerDisplayWindow = [&](std::optional<QString> token, QString language,
                                          std::optional<QString> code) {
        return openCustomerDisplayWindow(std::move(token), std::move(language), std::move(code), program.path());
    };
    open();
    OverlayPanel* pushed = nullptr;
    QObject::connect(host.get(), &OverlayHost::opened, [&](OverlayPanel* panel) { pushed = panel; });
    action("shell_action_customer_display")->click();
    ASSERT_TRUE(test::waitUntil([&] { return program.record().has_value(); }));
    const QString token = container->notifier(posControllerProvider)->cartToken();
    EXPECT_FALSE(token.isEmpty());
    // arg() fills both %1 places with the same token: the process gets it once as an argument and
    // once in its environment, each time with tenant demo and language en.
    EXPECT_EQ(*program.record(), QStringLiteral("[--customer-display]\n[%1]\n[--tenant]\n[demo]\n[--locale]\n[en]\n"
                                                "env=%1|demo|en\ninherited=yes\n")
                                     .arg(token));
    // Gives an overlay opened by mistake the chance to appear before its absence is checked.
    QApplication::processEvents();
    EXPECT_EQ(pushed, nullptr) << "started: nothing opens inside the till";
}

TEST_F(ShellTest, FullScreenGoesThroughTheWindowChannelAndTheIconFollows)
{
    Messenger messenger;
    int toggles = 0;
    // Answers each call with the new state of the window: the first gives true, the second false.
    // The icon's tooltip has to follow these answers.
    MethodChannel(messenger, QStringLiteral("tillora/window")).setMethodCallHandler([&](const MethodCall&) {
        ++toggles;
        return MethodResult::success(toggles % 2 == 1);
    });
    // Made before open(), so that the shell's calls go to the messenger above. It leaves out the
    // overrides of SetUp(), which this test does not need.
    container = std::make_unique<state::Container>(std::vector<state::Override>{
        platformMessengerProvider.overrideWithValue(&messenger),
        initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
    });
    open();
    EXPECT_EQ(action("shell_action_fullscreen")->toolTip(), QStringLiteral("Fullscreen"));
    action("shell_action_fullscreen")->click();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(fullscreenProvider); }));
    EXPECT_EQ(action("shell_action_fullscreen")->toolTip(), QStringLiteral("Exit fullscreen"));
    action("shell_action_fullscreen")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(fullscreenProvider); }));
    EXPECT_EQ(action("shell_action_fullscreen")->toolTip(), QStringLiteral("Fullscreen"));
    EXPECT_EQ(toggles, 2);
}

TEST_F(ShellTest, TheUpdateCheckRunsOnceAfterTheFirstFrame)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return updateChecks == 1; }));
    // Hiding and showing gives the shell a second show event, which must not start another check.
    host->hide();
    host->show();
    QApplication::processEvents();
    EXPECT_EQ(updateChecks, 1);
}

TEST_F(ShellTest, Screenshots)
{
    // The menu button toggles, so each round has to end as it began: wide, on Home, with the full
    // menu. Otherwise the second language would photograph other states under the same names.
    open();
    shell->leadingButton()->click();  // the full menu
    settle();
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        resizeWindow(1280, 800);
        settle();
        shoot(QStringLiteral("shell_home_menu_%1_wide").arg(QLatin1String(language)));
        tapNav("Orders");
        shell->leadingButton()->click();  // collapse to the rail
        settle();
        shoot(QStringLiteral("shell_rail_%1_wide").arg(QLatin1String(language)));
        // Expands the menu again before Home is selected, which restores the state that the next
        // round starts from.
        shell->leadingButton()->click();
        tapNav("Home");
        resizeWindow(600, 800);
        settle();
        shoot(QStringLiteral("shell_home_%1_narrow").arg(QLatin1String(language)));
        // In the narrow window the same button opens the drawer and leaves the side menu's state
        // alone.
        shell->leadingButton()->click();
        settle();
        shoot(QStringLiteral("shell_drawer_%1_narrow").arg(QLatin1String(language)));
        // Taken from the drawer, whose tile also closes it; tapNav() would click the side menu's
        // tile instead.
        shell->drawer()->nav()->tileFor(QStringLiteral("About"))->click();
        settle();
        shoot(QStringLiteral("shell_about_%1_narrow").arg(QLatin1String(language)));
        resizeWindow(1280, 800);
        settle();
        shoot(QStringLiteral("shell_about_%1_wide").arg(QLatin1String(language)));
        tapNav("Home");
    }
}

}  // namespace
}  // namespace tillora
