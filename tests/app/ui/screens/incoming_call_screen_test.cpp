#include <gtest/gtest.h>

#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "async/manual_clock.h"
#include "cloud/cloud_reply.h"
#include "cloud/standin_cloud.h"
#include "data/app_lock.h"
#include "data/branch_store.h"
#include "data/call/incoming_call.h"
#include "data/locale_store.h"
#include "data/pos/pos_controller.h"
#include "data/pos/photo_cache.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/sync/initial_download_store.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"
#include "data/user_permissions.h"
#include "support/no_central_api.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "ui/admin/nav_section.h"
#include "ui/app_root.h"
#include "ui/cart/cart_controller.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/incoming_call_screen.h"
#include "ui/screens/shell.h"
#include "ui/theme.h"

namespace tillora {
namespace {

using test::waitUntil;

// A sync controller that never runs a pass.
class IdleSyncController : public SyncController {};

// The till signed in to the stand-in cloud at the demo restaurant's branch 1,
// its register loaded; time on a manual clock.
class IncomingCallScreenTest : public ::testing::Test {
protected:
    // The order matters: the cloud starts before its address goes into the overrides, the files
    // are in place before the root is built, and the register is read only once the sign-in has
    // brought up the shell.
    void SetUp() override
    {
        applyTilloraTheme(*qApp);
        ASSERT_TRUE(cloud.start());
        PhotoCache::holdFolder(folder.filePath(QLatin1String(PhotoCache::folderName)));
        // The marker names the same tenant and branch as the overrides below, demo and 1. All
        // three have to change together.
        folder.write(InitialDownloadStore::markerName(QStringLiteral("demo"), qint64(1)), "1");
        root = std::make_unique<AppRoot>(std::vector<state::Override>{
            tenantBaseUrlProvider.overrideWithValue(cloud.apiBaseUrl()),
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            initialSelectedBranchProvider.overrideWithValue(qint64(1)),
            syncControllerProvider.overrideWith([] { return std::make_shared<IdleSyncController>(); }),
            userPermissionsProvider.overrideWithValue(PermissionState::everything()),
            test::noCentralApi()});
        root->resize(1280, 800);
        root->show();
        // This is the sign-in. The shell appears some time later, which is why the next line waits
        // for it.
        container().notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
        ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
        (void)container().read(posControllerProvider);
        // Reading the provider above builds the controller. Its current() stays null until the
        // register has loaded, and the tests use it without a check.
        ASSERT_TRUE(waitUntil([&] { return controller()->current() != nullptr; }));
    }
    // Drops the root while the cloud, the folder and the clock still exist. GoogleTest calls this
    // after a failed SetUp too, where resetting an empty pointer does nothing.
    void TearDown() override { root.reset(); }

    state::Container& container() { return root->container(); }
    // Null as long as the page under the overlays is something other than a Shell, as before the
    // sign-in.
    Shell* shell() { return qobject_cast<Shell*>(root->overlays()->page()); }
    std::shared_ptr<PosController> controller() { return container().notifier(posControllerProvider); }
    // Null whenever something else, or nothing, is on top. The screen goes away with its call, so
    // tests ask for it anew instead of keeping the pointer.
    IncomingCallScreen* screen() { return qobject_cast<IncomingCallScreen*>(root->overlays()->topContent()); }
    std::optional<IncomingCall> call() { return container().read(incomingCallProvider); }
    // Sets the call, replacing one that is already there, and runs the event loop once so that
    // screen() can be read on return.
    void ring(const QString& phone, const QString& source = QStringLiteral("sim"))
    {
        container().notifier(incomingCallProvider)->set(IncomingCall{phone, source, std::nullopt});
        QApplication::processEvents();
    }
    std::optional<Notice> notice() { return root->overlays()->notices()->current(); }
    // Needs cartToken to be filled first. With the token T, "customers/2" becomes
    // "/api/v1/cart/T/customers/2".
    QString cartPath(const QString& rest) const
    {
        return QStringLiteral("/api/v1/cart/") + cartToken + QLatin1Char('/') + rest;
    }
    // The requests sent to the cloud since the last clear, as "METHOD path".
    QStringList sent() const
    {
        QStringList lines;
        for (const auto& request : cloud.requests()) {
            // GET requests are left out, so a reload in the background doesn't upset the exact
            // comparison of what was changed.
            if (request.method != QLatin1String("GET"))
                lines << request.method + u' ' + request.path;
        }
        return lines;
    }
    void setLanguage(const char* code)
    {
        container().notifier(localeProvider)->setLanguage(QString::fromLatin1(code));
        QApplication::processEvents();
    }
    QString shoot(const QString& name)
    {
        // Runs the event loop for 80 ms, so that pending layout and painting are done before the
        // picture is taken.
        QTest::qWait(80);
        return test::saveScreenshot(root.get(), name);
    }

    ManualClock clock;  // outlives the cloud's connections
    test::DecidedSupportFolder folder;
    cloud::StandinCloud cloud;
    std::unique_ptr<AppRoot> root;
    // Copied from the controller by each test that builds cart paths. SetUp leaves it empty.
    QString cartToken;
};

TEST_F(IncomingCallScreenTest, ShowsAboveAnOpenDialogNotWhileLockedAndDismissClearsIt)
{
    auto* dialog = new OverlayPanel();
    // The returned task is kept until the end of the test, where the dialog is dismissed and the
    // task run to its finish.
    auto pending = root->overlays()->open(dialog, {.dismissible = false});
    ring(QStringLiteral("0795555555"), QStringLiteral("whatsapp"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(root->overlays()->openPanels().size(), 1u) << "the dialog stays open below the call";
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("incoming_call_title"))->text(), QStringLiteral("WhatsApp call"));

    container().notifier(appLockedProvider)->lock();
    QApplication::processEvents();
    EXPECT_EQ(screen(), nullptr) << "nothing shows over the lock screen";
    // Locking hides the call without clearing it: the screen comes back after the unlock with no
    // second ring.
    container().notifier(appLockedProvider)->unlock();
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));

    // A call without a number is still a call: the screen shows, with words in place of the
    // number. Qt treats an empty and a null QString as equal, so the comparison below holds for
    // either.
    ring(QStringLiteral(""));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->call().phone, QString()) << "a second call replaces the first";
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("incoming_call_phone"))->text(), QStringLiteral("Unknown number"));
    ring(QStringLiteral("+962 79 555 5555"));
    // U+2066 and U+2069 open and close a left-to-right isolate. Without them the plus sign and the
    // groups of digits could change places inside right-to-left text.
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("incoming_call_phone"))->text(),
              QChar(0x2066) + QStringLiteral("+962 79 555 5555") + QChar(0x2069))
        << "kept left to right in either language";
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("incoming_call_title"))->text(), QStringLiteral("Incoming call"));
    screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_dismiss"))->click();
    // The provider is empty as soon as the click returns, but the screen is only gone after the
    // event loop has run.
    EXPECT_EQ(call(), std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(root->overlays()->openPanels().size(), 1u);
    // Dismissing the dialog lets its pending task end, so that running it below doesn't wait for
    // ever.
    dialog->dismiss();
    (void)test::runTask(std::move(pending));
}

TEST_F(IncomingCallScreenTest, EachOrderTypeForAKnownAndAnUnknownCallerStartsThatOrderOnTheRegister)
{
    struct Case {
        const char* phone;
        const char* type;
        bool known;
        const char* newName;  // typed into the form; none: no form
        const char* notice;
    };
    // The known caller is found by the international form, by the national form and by name in
    // another letter case. The last case is an unknown caller dining in: no form, no customer, and
    // a notice without a name.
    const Case cases[] = {
        // Rana Haddad is 0790000001 among the register's customers.
        {"+962 79 000 0001", "delivery", true, nullptr, "Delivery order started · Rana Haddad"},
        {"0790000001", "pick_up", true, nullptr, "Pickup order started · Rana Haddad"},
        {"rana haddad", "dine_in", true, nullptr, "Dine-in order started · Rana Haddad"},
        {"0781234567", "delivery", false, "Huda Saleh", "Delivery order started · Huda Saleh"},
        {"0781234568", "pick_up", false, "Karim", "Pickup order started · Karim"},
        {"0781234569", "dine_in", false, nullptr, "Dine-in order started"},
    };
    // The register's build reserves offline order numbers on the side; under
    // load that request could land among the first call's own.
    ASSERT_TRUE(waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/offline-numbers")).isEmpty();
    }));
    for (const Case& c : cases) {
        const std::string label = std::string(c.phone) + " " + c.type;
        // Moves the shell off the register, so that finding the register selected later proves the
        // call brought it there.
        shell()->select(navItemFor(shell()->filtered(), QStringLiteral("About")));
        // Read again in each pass, so the expected paths name the cart in use when this call
        // rings.
        cartToken = controller()->cartToken();
        // Drops what earlier passes and the setup sent, since sent() is compared as a whole below.
        cloud.clearRequests();
        ring(QString::fromUtf8(c.phone));
        ASSERT_NE(screen(), nullptr) << label;
        EXPECT_EQ(screen()->shownCustomer().has_value(), c.known) << label;
        screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_type_") + QLatin1String(c.type))->click();
        // A null newName stands for both ways past the form: a known caller, and an unknown one
        // dining in.
        if (c.newName) {
            ASSERT_TRUE(screen()->isFormShown()) << label;
            EXPECT_EQ(screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_form_phone"))->text(),
                      QString::fromUtf8(c.phone));
            EXPECT_TRUE(screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_form_phone"))->isReadOnly());
            screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_name"))->setText(QString::fromUtf8(c.newName));
            // The blanks around the address are there on purpose: the request body below must hold
            // "Block 3" without them.
            screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_address"))->setText(QStringLiteral("  Block 3 "));
            screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_create"))->click();
        } else {
            // The screen may be gone already, so it is tested for null first. Either a closed
            // screen or one without the form will do.
            EXPECT_FALSE(screen() && screen()->isFormShown()) << label;
        }
        // A call is cleared only when its order has started, so this is the sign that the requests
        // are done and can be compared.
        ASSERT_TRUE(waitUntil([&] { return !call(); })) << label;
        QApplication::processEvents();
        EXPECT_EQ(screen(), nullptr) << label;
        ASSERT_TRUE(shell()->selected());
        EXPECT_EQ(shell()->selected()->permission, std::optional<QString>(QStringLiteral("admin.pos.index"))) << "the shell shows the register: " << label;
        EXPECT_EQ(container().read(posOrderTypeProvider), QLatin1String(c.type)) << label;
        ASSERT_TRUE(notice().has_value()) << label;
        EXPECT_EQ(notice()->text, QString::fromUtf8(c.notice)) << label;
        EXPECT_EQ(notice()->tone, NoticeTone::success) << label;

        QStringList expected;
        if (c.newName) {
            const auto created = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/customers"));
            ASSERT_EQ(created.size(), 1) << label;
            const Json body = created.front().json().value_or(Json());
            EXPECT_EQ(body["name"], c.newName) << label;
            EXPECT_EQ(body["phone"], c.phone) << label;
            EXPECT_EQ(body["address"], "Block 3") << label;
            EXPECT_EQ(body["phone_country_iso_code"], "") << "the register has no country code: " << label;
            // The cloud gives the new customer an id the test can't know beforehand, so it is read
            // from the cart. The name is checked as well, to show that the right customer is
            // attached.
            const Json attached = (*controller()->current()->config)["customers"][0];
            EXPECT_EQ(attached["name"], c.newName) << label;
            expected << QStringLiteral("POST /api/v1/customers")
                     << QStringLiteral("POST ") + cartPath(QStringLiteral("customers/") + jsonText(attached["id"]));
        } else if (c.known) {
            // Rana Haddad has the id 2 in the demo data. A known caller is attached directly, with
            // no create request.
            expected << QStringLiteral("POST ") + cartPath(QStringLiteral("customers/2"));
        }
        // The type comes last in each case, and the comparison covers order and count: three
        // requests for a new customer, two for a known one, one for the unnamed diner.
        expected << QStringLiteral("POST ") + cartPath(QStringLiteral("order-types/") + QLatin1String(c.type));
        EXPECT_EQ(sent(), expected) << label;
    }
}

TEST_F(IncomingCallScreenTest, AFailingAttachOrCreateKeepsTheCallWithTheFailure)
{
    cartToken = controller()->cartToken();
    // Scripted paths leave out the "/api/v1/" that the recorded requests carry. The reply has to
    // be in place before the button is clicked.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/") + cartToken + QStringLiteral("/customers/2"),
                    cloud::CloudReply::json(500, Json{{"message", "Server Error"}}));
    ring(QStringLiteral("0790000001"));
    screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_type_delivery"))->click();
    // Stops when the screen has closed or is idle again, so a call wrongly cleared fails the
    // checks below instead of running into the timeout.
    ASSERT_TRUE(waitUntil([&] { return !screen() || !screen()->isBusy(); }));
    ASSERT_TRUE(call().has_value()) << "the call stays for a retry or a dismiss";
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->error(), QStringLiteral("Failed(server, 500): Server Error"));
    ASSERT_TRUE(notice().has_value());
    EXPECT_EQ(notice()->text, QStringLiteral("Failed(server, 500): Server Error"));
    EXPECT_EQ(notice()->tone, NoticeTone::error);
    EXPECT_TRUE(screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_dismiss"))->isEnabled());
    // The attach is sent before the type, so a failure there leaves the register on takeaway.
    EXPECT_EQ(container().read(posOrderTypeProvider), QStringLiteral("takeaway")) << "the type is not changed";

    // The attach goes through but the cart refuses the type: no "order
    // started", the call stays with the refusal.
    container().notifier(incomingCallProvider)->clear();
    // Only the second request is refused this time, so the customer is already on the cart when
    // the failure comes.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/") + cartToken + QStringLiteral("/order-types/delivery"),
                    cloud::CloudReply::json(422, Json{{"message", "Delivery is closed."}}));
    ring(QStringLiteral("0790000001"));
    screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_type_delivery"))->click();
    ASSERT_TRUE(waitUntil([&] { return !screen() || !screen()->isBusy(); }));
    ASSERT_NE(screen(), nullptr) << "the call stays";
    EXPECT_EQ(screen()->error(), QStringLiteral("Failed(http, 422): Delivery is closed."));
    ASSERT_TRUE(notice().has_value());
    EXPECT_EQ(notice()->text, QStringLiteral("Failed(http, 422): Delivery is closed."));
    EXPECT_EQ(controller()->current()->error, QStringLiteral("Delivery is closed.")) << "the register shows it too";
    container().notifier(incomingCallProvider)->clear();

    // An unknown caller: the name is asked for, then a refused create stays
    // in the form.
    ring(QStringLiteral("0781112223"));
    screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_type_pick_up"))->click();
    ASSERT_TRUE(screen()->isFormShown());
    // A name of blanks counts as no name. The screen refuses it at once, so there is nothing to
    // wait for and no request may have been sent.
    screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_name"))->setText(QStringLiteral("   "));
    screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_create"))->click();
    EXPECT_EQ(screen()->error(), QStringLiteral("Name is required"));
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/customers")).isEmpty());
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("customers"),
                    cloud::CloudReply::json(422, Json{{"message", "The phone has already been taken."}}));
    screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_name"))->setText(QStringLiteral("Huda"));
    screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_create"))->click();
    // The reply can't arrive before the event loop runs again, so the busy state is certain to be
    // seen here. The disabled button keeps a second click from creating the customer twice.
    EXPECT_TRUE(screen()->isBusy());
    EXPECT_FALSE(screen()->findChild<QPushButton*>(QStringLiteral("incoming_call_create"))->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !screen()->isBusy(); }));
    EXPECT_TRUE(screen()->isFormShown());
    EXPECT_EQ(screen()->error(), QStringLiteral("Failed(http, 422): The phone has already been taken."));
    EXPECT_TRUE(call().has_value());
    // Leaving the form leads back to the order type choice, even after a refused create.
    screen()->backToCall();
    EXPECT_FALSE(screen()->isFormShown());
}

TEST_F(IncomingCallScreenTest, Screenshots)
{
    struct Shot {
        const char* name;
        const char* phone;
        const char* source;
        bool form;
    };
    // Each row is taken in both languages, eight pictures in all. The last flag opens the new
    // customer form before the picture.
    const Shot shots[] = {
        {"known", "0790000001", "sim", false},
        {"unknown", "0781234567", "sim", false},
        {"whatsapp", "+962 78 123 4567", "whatsapp", false},
        {"new_customer", "0781234567", "sim", true},
    };
    for (const char* language : {"en", "ar"}) {
        setLanguage(language);
        for (const Shot& shot : shots) {
            ring(QString::fromUtf8(shot.phone), QString::fromUtf8(shot.source));
            if (shot.form) {
                // The form with its error line: a blank name sends nothing.
                screen()->chooseOrderType(QStringLiteral("delivery"));
                screen()->findChild<QLineEdit*>(QStringLiteral("incoming_call_address"))->setText(QStringLiteral("Block 3"));
                screen()->createAndStart();
            }
            const QString path = shoot(QStringLiteral("incoming_call_%1_%2").arg(QLatin1String(shot.name), QLatin1String(language)));
            // A null image means the saved file could not be read back, so this checks that the
            // picture was really written.
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
            EXPECT_EQ(screen()->layoutDirection(),
                      QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            // The page turns round for Arabic but the number's label must not, so the two
            // directions are checked apart.
            EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("incoming_call_phone"))->layoutDirection(), Qt::LeftToRight)
                << "the number reads left to right";
            // Takes the screen down between shots, so that an open form or its error doesn't show
            // up in the next picture.
            container().notifier(incomingCallProvider)->clear();
            QApplication::processEvents();
        }
    }
}

}  // namespace
}  // namespace tillora
