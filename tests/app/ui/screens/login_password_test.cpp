/*
 * Drives the login screen's password form against a test cloud, from the typed identifier and
 * password through the login request to the stored token. The cloud has to be running before the
 * container is built, because the container takes its base address from it, and the screen in turn
 * is built on the container. Signing in just starts the request, so a test then waits for the
 * screen to stop being busy or for a token to appear. After an accepted password a quick PIN
 * dialog stands between the reply and the token, and a test has to answer it by typing or through
 * the host's script.
 */
#include "ui/screens/login_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cloud/standin_cloud.h"
#include "data/auth_identifier.h"
#include "data/lock_pin.h"
#include "data/saved_users_notifier.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "support/dark_pixels.h"
#include "support/run_task.h"
#include "ui/theme_colors.h"
#include "ui/widgets/pin_confirmation.h"
#include "ui/widgets/quick_pin_dialog.h"

namespace tillora {
namespace {

using cloud::CloudReply;

class LoginPasswordTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with
        // the null widget pointers below.
        ASSERT_TRUE(cloud.start()) << cloud.errorString().toStdString();
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            tenantBaseUrlProvider.overrideWithValue(cloud.apiBaseUrl()),
        });
        screen = present(new LoginScreen(*container, *host));
        identifier = find<QLineEdit>("login_identifier");
        password = find<QLineEdit>("login_password");
    }
    // Replaces whatever the fields hold, so it can be called again on the same screen. Return in
    // the password field submits, and the call comes back while the request is still open.
    void signIn(const QString& who, const QString& secret)
    {
        identifier->setText(who);
        password->setText(secret);
        QTest::keyClick(password, Qt::Key_Return);
    }
    // Null when no panel is open and also when the top panel is of another type, so waiting for a
    // non-null result waits for this very dialog.
    QuickPinDialog* quickPin() const { return qobject_cast<QuickPinDialog*>(host->topPanel()); }
    std::optional<QString> token() { return container->read(authTokenProvider); }

    cloud::StandinCloud cloud;
    LoginScreen* screen = nullptr;
    QLineEdit* identifier = nullptr;
    QLineEdit* password = nullptr;
};

TEST_F(LoginPasswordTest, APasswordSignInOffersAQuickPinThatMustMatch)
{
    // The spaces and the capital tell trimming from lower-casing: "  Cashier " is sent as
    // "Cashier", becomes "cashier" in the auth identifier, and stays "Cashier" in the saved
    // account.
    signIn(QStringLiteral("  Cashier "), QStringLiteral("demo-pass"));
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(identifier->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return quickPin() != nullptr; }));
    // The identifier goes trimmed, the password exactly as typed.
    const auto sent = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().json().value()["identifier"], "Cashier");
    EXPECT_EQ(sent.front().json().value()["password"], "demo-pass");
    EXPECT_EQ(container->read(authIdentifierProvider), std::optional<QString>(QStringLiteral("cashier")));
    EXPECT_EQ(token(), std::nullopt) << "not signed in while the dialog is open";
    EXPECT_EQ(quickPin()->title(), QStringLiteral("Set a PIN for quick sign-in"));
    shootAllWays(QStringLiteral("quick_pin_dialog"));

    // The dialog has to put the focus on its keys by itself, and the same widget takes the digits
    // of both steps.
    QWidget* keys = QApplication::focusWidget();
    test::typeText(keys, QStringLiteral("2468"));
    EXPECT_EQ(quickPin()->title(), QStringLiteral("Confirm your PIN"));
    // One digit off, 2469 after 2468: the dialog drops the first entry too and returns to its
    // first step, so the PIN must be typed twice again.
    test::typeText(keys, QStringLiteral("2469"));
    EXPECT_EQ(quickPin()->entry()->mismatch(), QStringLiteral("PINs don’t match — try again"));
    EXPECT_EQ(quickPin()->title(), QStringLiteral("Set a PIN for quick sign-in"));
    shoot(QStringLiteral("quick_pin_dialog_mismatch"));
    // Eight digits answer both steps in one go. The first four are Arabic-Indic, the last four
    // ASCII, so they match as 2468 only if the digits are normalised before they are compared.
    test::typeText(keys, QStringLiteral("٢٤٦٨2468"));

    ASSERT_TRUE(test::waitUntil([&] { return token().has_value(); }));
    EXPECT_EQ(token(), std::optional<QString>(QStringLiteral("demo-cashier-token")));
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), std::optional<QString>(QStringLiteral("Mina Cashier")));
    const auto saved = container->read(savedUsersProvider);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.front().identifier, QStringLiteral("Cashier"));
    // The token must not stand in the saved users file as plain text.
    EXPECT_FALSE(folder.contents(QStringLiteral("tillora_saved_users.json")).value().contains("demo-cashier-token"));
    // The same four digits unlock the till.
    EXPECT_TRUE(container->notifier(lockPinProvider)->verify(QStringLiteral("2468")));
}

TEST_F(LoginPasswordTest, SkippingTheQuickPinSignsInWithoutSavingAnything)
{
    // Has to be set before signing in: the script closes the PIN dialog as soon as it is offered,
    // so the token arrives without a PIN.
    host->setScript([](OverlayPanel&) { return OverlayAnswer::dismiss(); });
    signIn(QStringLiteral("cashier"), QStringLiteral("demo-pass"));
    ASSERT_TRUE(test::waitUntil([&] { return token().has_value(); })) << screen->errorText().value_or("-").toStdString();
    EXPECT_TRUE(container->read(savedUsersProvider).isEmpty());
    // No PIN was chosen in this test, so the till's lock must refuse a guess.
    EXPECT_FALSE(container->notifier(lockPinProvider)->verify(QStringLiteral("0000")));
}

TEST_F(LoginPasswordTest, FailuresShowTheirTextAndKeepTheFields)
{
    struct Case {
        const char* name;
        std::optional<CloudReply> reply;  // none: the stand-in's own answer
        const char* expected;
    };
    // A 419 hides the server's own "Page expired", while the 503 lets its message through. In the
    // last row the token key is present but empty, and access_token is not used in its place. The
    // row without a reply comes first, before a scripted answer is set.
    const Case cases[] = {
        {"wrong password", std::nullopt, "Invalid credentials"},
        {"session expired", CloudReply::json(419, Json{{"message", "Page expired"}}), "Invalid credentials"},
        {"server message", CloudReply::json(503, Json{{"message", "Down for maintenance"}}), "Down for maintenance"},
        {"token empty", CloudReply::json(200, Json{{"token", ""}, {"access_token", "ignored"}}),
            "Login succeeded but no token in response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"), *c.reply);
        signIn(QStringLiteral("cashier"), QStringLiteral("wrong"));
        // Works because the screen turns busy within the key press; otherwise the wait could end
        // at once on the error text of the previous case.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
        EXPECT_EQ(screen->errorText(), std::optional<QString>(QString::fromUtf8(c.expected)));
        EXPECT_EQ(find<QLabel>("login_error")->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(identifier->text(), QStringLiteral("cashier"));
        EXPECT_EQ(password->text(), QStringLiteral("wrong"));
        EXPECT_TRUE(find<QPushButton>("login_submit")->isEnabled());
        EXPECT_EQ(token(), std::nullopt);
    }
    shootAllWays(QStringLiteral("login_password_error"));
}

TEST_F(LoginPasswordTest, AfterAFailedSignInByEnterTheButtonKeepsItsWhiteLabel)
{
    // The keyboard focus look checked below needs an active window, and an inactive one could hide
    // the wrong label colour.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto* submit = find<QPushButton>("login_submit");
    signIn(QStringLiteral("cashier"), QStringLiteral("wrong"));
    ASSERT_TRUE(screen->isBusy());
    // A point near the left edge at half height samples the button's fill, not its label.
    EXPECT_EQ(submit->grab().toImage().pixelColor(12, submit->height() / 2), colors::color(colors::primary))
        << "the busy button lost its accent colour";
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    // The Tab reason makes this keyboard focus, as if the user had tabbed to the button. The
    // events are then processed so that the new look is in place before the grab.
    submit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(test::hasInkDarkPixels(submit->grab().toImage())) << "the label is drawn dark on the blue";
    shoot(QStringLiteral("login_password_failed_focus"));
}

TEST_F(LoginPasswordTest, AReplyWithOnlyAnAccessTokenSignsIn)
{
    host->setScript([](OverlayPanel&) { return OverlayAnswer::dismiss(); });
    // The token key is missing here, not empty as in the failure table, and in that case
    // access_token is accepted.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"),
        CloudReply::json(200, Json{{"access_token", "only-access"}}));
    signIn(QStringLiteral("cashier"), QStringLiteral(" pass with spaces "));
    ASSERT_TRUE(test::waitUntil([&] { return token().has_value(); }));
    // The password goes exactly as typed, spaces included.
    const auto sent = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().json().value()["password"], " pass with spaces ");
    EXPECT_EQ(token(), std::optional<QString>(QStringLiteral("only-access")));
}

}  // namespace
}  // namespace tillora
