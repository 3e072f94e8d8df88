/*
 * Drives the login screen through its three stages, the saved accounts, the PIN and the password,
 * with no server behind it. A test first writes its accounts into the saved users and then opens
 * the screen, which picks its first stage from what is stored: the list if there is an account,
 * the password form if there is none. Mouse and key events then move between the stages, and the
 * checks read both the screen and the container. The card and keyboard helpers look into the open
 * screen, so they work only after it has been opened, and they search afresh on each call because
 * the cards change with the list.
 */
#include "ui/screens/login_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "data/auth_identifier.h"
#include "data/branch_store.h"
#include "data/lock_store.h"
#include "data/saved_users_notifier.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "support/run_task.h"
#include "ui/widgets/account_card.h"

namespace tillora {
namespace {

class LoginScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A branch is chosen from the start so that changing the restaurant has one to forget.
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            initialSelectedBranchProvider.overrideWithValue(qint64(2)),
        });
    }
    // Runs the save to its end before returning. The cashier's name is built from the identifier,
    // so "Sara" is later expected as "Name of Sara".
    void saveAccount(const QString& identifier, const QString& token, const QString& pin)
    {
        test::runTask(container->notifier(savedUsersProvider)
                          ->save(QStringLiteral("demo"), identifier, token, pin, QStringLiteral("Name of ") + identifier));
    }
    LoginScreen* open()
    {
        screen = present(new LoginScreen(*container, *host));
        return screen;
    }
    QList<AccountCard*> cards() const
    {
        QList<AccountCard*> shown;
        // The search also finds cards that are hidden, themselves or with the stage they sit on,
        // and those must not count as offered accounts.
        for (auto* card : screen->findChildren<AccountCard*>())
            if (card->isVisible())
                shown << card;
        return shown;
    }
    // Passes over the selected card, so the result is one that can still be chosen. The comparison
    // is case-sensitive, and null means that no such card is visible.
    AccountCard* card(const QString& identifier) const
    {
        for (auto* c : cards())
            if (c->identifier() == identifier && !c->isSelected())
                return c;
        return nullptr;
    }
    QWidget* pinKeyboard() const { return find<QWidget>("login_pin_keyboard"); }
    std::optional<QString> token() { return container->read(authTokenProvider); }

    LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenTest, NoSavedAccountShowsThePasswordStageWithoutAWayBack)
{
    open();
    EXPECT_EQ(screen->stage(), LoginScreen::Stage::password);
    EXPECT_EQ(find<QLabel>("login_section_title")->text(), QStringLiteral("Sign in with a password"));
    // With no saved account there is no list to return to, so the button that leads back is
    // hidden.
    EXPECT_FALSE(find<QPushButton>("login_first_action")->isVisible());
    EXPECT_TRUE(find<QPushButton>("login_change_restaurant")->isVisible());
    EXPECT_EQ(find<QPushButton>("login_restaurant")->text(), QStringLiteral("demo"));
    EXPECT_EQ(find<QLineEdit>("login_password")->echoMode(), QLineEdit::Password);
    shootAllWays(QStringLiteral("login_password"));
}

TEST_F(LoginScreenTest, ASavedAccountAndItsPinSignInWithoutTheCloud)
{
    // No stand-in cloud runs: the token comes from the saved account alone.
    saveAccount(QStringLiteral("Sara"), QStringLiteral("token-sara"), QStringLiteral("4821"));
    // Two accounts are shown as tiles; a single one gets a card that is not a tile, as the wrong
    // PIN test checks.
    saveAccount(QStringLiteral("omar"), QStringLiteral("token-omar"), QStringLiteral("1111"));
    open();
    ASSERT_EQ(screen->stage(), LoginScreen::Stage::accounts);
    EXPECT_EQ(find<QLabel>("login_section_title")->text(), QStringLiteral("Choose your account"));
    ASSERT_EQ(cards().size(), 2);
    EXPECT_TRUE(cards().front()->isTile());
    EXPECT_EQ(cards().front()->hint(), QStringLiteral("Tap to enter PIN"));
    shootAllWays(QStringLiteral("login_accounts"));

    QTest::mouseClick(card(QStringLiteral("Sara")), Qt::LeftButton);
    ASSERT_EQ(screen->stage(), LoginScreen::Stage::pin);
    EXPECT_EQ(QApplication::focusWidget(), pinKeyboard());
    EXPECT_EQ(find<QPushButton>("login_first_action")->text(), QStringLiteral("Use another account"));
    // Three Arabic-Indic digits are kept as "482", one short of a PIN, so nothing is checked yet.
    // The fourth digit, an ASCII one, starts the check without Enter.
    test::typeText(pinKeyboard(), QStringLiteral("٤٨٢"));
    EXPECT_EQ(screen->typedPin(), QStringLiteral("482"));
    shootAllWays(QStringLiteral("login_pin"));
    test::typeText(pinKeyboard(), QStringLiteral("1"));
    // The check yields one turn first, so "Signing in…" is drawn.
    EXPECT_TRUE(screen->isVerifying());
    EXPECT_EQ(find<QLabel>("login_pin_message")->text(), QStringLiteral("Signing in…"));
    // The restaurant must not change under a check that is still running.
    EXPECT_FALSE(find<QPushButton>("login_change_restaurant")->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return token().has_value(); }));
    EXPECT_EQ(token(), std::optional<QString>(QStringLiteral("token-sara")));
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), std::optional<QString>(QStringLiteral("Name of Sara")));
    // The account was saved as "Sara", but the signed-in identifier is kept in lower case.
    EXPECT_EQ(container->read(authIdentifierProvider), std::optional<QString>(QStringLiteral("sara")));
}

TEST_F(LoginScreenTest, AWrongOrShortPinSaysSoAndKeepsTheStage)
{
    saveAccount(QStringLiteral("sara"), QStringLiteral("token-sara"), QStringLiteral("4821"));
    open();
    ASSERT_EQ(cards().size(), 1);
    EXPECT_FALSE(cards().front()->isTile());
    QTest::mouseClick(cards().front(), Qt::LeftButton);
    ASSERT_EQ(screen->stage(), LoginScreen::Stage::pin);

    // Enter after two digits asks for the full PIN and keeps what was typed, so the cashier can go
    // on from there.
    QTest::keyClicks(pinKeyboard(), QStringLiteral("48"));
    QTest::keyClick(pinKeyboard(), Qt::Key_Return);
    EXPECT_EQ(screen->pinMessage(), std::optional<QString>(QStringLiteral("Enter your 4-digit PIN")));
    EXPECT_EQ(screen->typedPin(), QStringLiteral("48"));
    QTest::keyClick(pinKeyboard(), Qt::Key_Backspace);
    EXPECT_EQ(screen->typedPin(), QStringLiteral("4"));
    EXPECT_TRUE(screen->pinMessage().has_value()) << "backspace keeps the message";
    // The next digit clears the message, which backspace did not. The PIN now reads 49, and the
    // two nines tapped below make it 4999, the wrong PIN that is checked on its fourth digit.
    QTest::keyClick(pinKeyboard(), Qt::Key_9);
    EXPECT_FALSE(screen->pinMessage().has_value());
    QTest::mouseClick(find<QWidget>("pos_key_9"), Qt::LeftButton);
    QTest::mouseClick(find<QWidget>("pos_key_9"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isVerifying(); }));
    EXPECT_EQ(screen->pinMessage(), std::optional<QString>(QStringLiteral("Incorrect PIN")));
    // A wrong PIN empties the entry, unlike a short one, so the next try starts from nothing.
    EXPECT_TRUE(screen->typedPin().isEmpty());
    EXPECT_EQ(token(), std::nullopt);
    shoot(QStringLiteral("login_pin_wrong"));
    // Back to the list from the PIN stage.
    QTest::mouseClick(find<QPushButton>("login_first_action"), Qt::LeftButton);
    EXPECT_EQ(screen->stage(), LoginScreen::Stage::accounts);
}

TEST_F(LoginScreenTest, RemovingTheOnlyAccountAsksThenLeadsToThePasswordStage)
{
    saveAccount(QStringLiteral("sara"), QStringLiteral("token-sara"), QStringLiteral("4821"));
    open();
    ASSERT_EQ(cards().size(), 1);
    // Leaves the panel open for real clicks instead of answering it. The script stays in place for
    // both attempts and checks each time that it is the expected dialog.
    host->setScript([](OverlayPanel& panel) {
        EXPECT_EQ(panel.objectName(), QStringLiteral("forget_account_dialog"));
        return OverlayAnswer::show();
    });
    QTest::mouseClick(cards().front()->removeButton(), Qt::LeftButton);
    ASSERT_NE(host->topPanel(), nullptr);
    shoot(QStringLiteral("login_forget_dialog"));
    QTest::mouseClick(host->topPanel()->findChild<QPushButton*>(QStringLiteral("confirm_no")), Qt::LeftButton);
    // The dialog closes some event turns after the click. Counting the accounts earlier could pass
    // before the answer had been acted on.
    ASSERT_TRUE(test::waitUntil([&] { return host->openPanels().empty(); }));
    EXPECT_EQ(container->read(savedUsersProvider).size(), 1);

    // The card is looked up again, since the list may have been drawn anew after the first dialog.
    QTest::mouseClick(cards().front()->removeButton(), Qt::LeftButton);
    QTest::mouseClick(host->topPanel()->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
    // Removal finishes later than the click, and the change of stage is the sign that the last
    // account is gone.
    ASSERT_TRUE(test::waitUntil([&] { return screen->stage() == LoginScreen::Stage::password; }));
    EXPECT_TRUE(container->read(savedUsersProvider).isEmpty());
    EXPECT_FALSE(find<QPushButton>("login_first_action")->isVisible());
}

TEST_F(LoginScreenTest, UseAnotherAccountAndBack)
{
    saveAccount(QStringLiteral("sara"), QStringLiteral("token-sara"), QStringLiteral("4821"));
    open();
    // One button serves both directions: its text and its target follow the stage, from the list
    // to the password form and from there back to the list.
    QTest::mouseClick(find<QPushButton>("login_first_action"), Qt::LeftButton);
    EXPECT_EQ(screen->stage(), LoginScreen::Stage::password);
    EXPECT_EQ(find<QPushButton>("login_first_action")->text(), QStringLiteral("Back to saved accounts"));
    QTest::mouseClick(find<QPushButton>("login_first_action"), Qt::LeftButton);
    EXPECT_EQ(screen->stage(), LoginScreen::Stage::accounts);
}

TEST_F(LoginScreenTest, ChangeRestaurantForgetsBranchAndCodeButKeepsTheAccounts)
{
    saveAccount(QStringLiteral("sara"), QStringLiteral("token-sara"), QStringLiteral("4821"));
    open();
    QTest::mouseClick(find<QPushButton>("login_restaurant"), Qt::LeftButton);
    // Read straight after the click, with no wait: the code and the branch have to be forgotten
    // within the click itself.
    EXPECT_EQ(container->read(tenantSlugProvider), std::nullopt);
    EXPECT_EQ(container->read(selectedBranchProvider), std::nullopt);
    EXPECT_FALSE(folder.contents(QStringLiteral("tillora_tenant")).has_value());
    // A missing file counts as empty here, so the check fails plainly instead of throwing.
    EXPECT_TRUE(folder.contents(QStringLiteral("tillora_saved_users.json")).value_or(QByteArray()).contains("sara"));
    // The button shows a dash when no restaurant is set.
    EXPECT_EQ(find<QPushButton>("login_restaurant")->text(), QStringLiteral("—"));
}

}  // namespace
}  // namespace tillora
