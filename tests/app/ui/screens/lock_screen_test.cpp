/*
 * Checks the PIN lock over a till that is signed in and already locked. SetUp fills a container
 * with tenant, branch, cashier and token and then locks it; open() stores the PIN 2580 unless told
 * not to and shows the screen. Digits arrive through clicks on the pad or through the keyboard
 * widget, and the fourth one triggers the check. Tests read the outcome from appLockedProvider and
 * from the dots and the error text.
 */
#include "ui/screens/lock_screen.h"

#include <QLabel>
#include <QPushButton>

#include "data/app_lock.h"
#include "data/auth_identifier.h"
#include "data/branch_store.h"
#include "data/lock_pin.h"
#include "data/lock_store.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "support/run_task.h"
#include "ui/widgets/pin_dots.h"

namespace tillora {
namespace {

class LockScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            initialSelectedBranchProvider.overrideWithValue(qint64(3)),
        });
        // The cashier is set before open() stores a PIN, because the PIN's file is named after
        // tenant and cashier.
        container->notifier(authIdentifierProvider)->set(QStringLiteral("Sara"));
        container->notifier(authTokenProvider)->set(QStringLiteral("token-1"), QStringLiteral("Sara N."));
        container->notifier(appLockedProvider)->lock();
    }
    LockScreen* open(bool withPin = true)
    {
        // The task is run to its end before the screen is built, so the PIN is stored by the time
        // the first digit is typed.
        if (withPin)
            test::runTask(container->notifier(lockPinProvider)->setPin(QStringLiteral("2580")));
        screen = present(new LockScreen(*container, *host));
        return screen;
    }
    QWidget* keyboard() const { return find<QWidget>("lock_keyboard"); }
    void clickKeys(const QString& digits)
    {
        // Takes the digits 0 to 9 only, as each one is turned into the name of its key: "2" clicks
        // "pin_key_2".
        for (const QChar d : digits)
            QTest::mouseClick(find<QWidget>(QStringLiteral("pin_key_%1").arg(d).toLatin1().constData()), Qt::LeftButton);
    }
    bool locked() { return container->read(appLockedProvider); }
    PinDots* dots() const { return find<PinDots>("pin_dots"); }

    LockScreen* screen = nullptr;
};

TEST_F(LockScreenTest, ArabicIndicDigitsFromTheKeyboardUnlock)
{
    open();
    // The keyboard widget has the focus from the start, so a cashier can type without clicking
    // first.
    EXPECT_EQ(QApplication::focusWidget(), keyboard());
    test::typeText(keyboard(), QStringLiteral("٢٥٨"));
    // Arabic-Indic digits are turned into ASCII ones on entry, so one stored PIN matches either
    // way of typing it.
    EXPECT_EQ(screen->typedDigits(), QStringLiteral("258"));
    EXPECT_EQ(dots()->filled(), 3);
    EXPECT_EQ(dots()->accessibleDescription(), QStringLiteral("3/4"));
    EXPECT_TRUE(locked());
    test::typeText(keyboard(), QStringLiteral("٠"));  // the fourth digit checks by itself
    EXPECT_FALSE(locked());
}

TEST_F(LockScreenTest, AWrongPinShakesClearsAndSaysSoUntilTheNextDigit)
{
    open();
    // The fourth click runs the check, so the error is there as soon as clickKeys() returns.
    clickKeys(QStringLiteral("1111"));
    EXPECT_TRUE(locked());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Incorrect PIN"));
    EXPECT_EQ(find<QLabel>("lock_error")->text(), QStringLiteral("Incorrect PIN"));
    EXPECT_TRUE(screen->typedDigits().isEmpty());
    EXPECT_TRUE(screen->isShaking());
    EXPECT_TRUE(dots()->hasError());
    shoot(QStringLiteral("lock_screen_wrong_pin"));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isShaking(); }));
    // Backspace on nothing does nothing and keeps the message.
    QTest::keyClick(keyboard(), Qt::Key_Backspace);
    EXPECT_EQ(screen->errorText(), QStringLiteral("Incorrect PIN"));
    // This digit clears the message and also counts as the first of the PIN: with the 580 below it
    // makes 2580.
    QTest::keyClick(keyboard(), Qt::Key_2);
    EXPECT_TRUE(screen->errorText().isEmpty());
    EXPECT_FALSE(dots()->hasError());
    // No lock-out: the right PIN works straight after.
    QTest::keyClicks(keyboard(), QStringLiteral("580"));
    EXPECT_FALSE(locked());
}

TEST_F(LockScreenTest, EnterChecksOnlyFourDigitsAndOnlyWithTheKeyboardFocus)
{
    open();
    clickKeys(QStringLiteral("258"));
    // Return on three digits is no attempt: there is no error and the digits stay, ready for the
    // fourth.
    QTest::keyClick(keyboard(), Qt::Key_Return);
    EXPECT_TRUE(screen->errorText().isEmpty());
    EXPECT_EQ(screen->typedDigits(), QStringLiteral("258"));
    QTest::keyClick(keyboard(), Qt::Key_Backspace);
    EXPECT_EQ(screen->typedDigits(), QStringLiteral("25"));
    QTest::keyClicks(keyboard(), QStringLiteral("a-"));
    EXPECT_EQ(screen->typedDigits(), QStringLiteral("25"));
    EXPECT_TRUE(locked());
}

TEST_F(LockScreenTest, WithoutAStoredPinEveryPinIsWrong)
{
    // With nothing stored, even the digits that unlock in the other tests are refused, so a
    // missing PIN never opens the till.
    open(false);
    QTest::keyClicks(keyboard(), QStringLiteral("2580"));
    EXPECT_TRUE(locked());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Incorrect PIN"));
}

TEST_F(LockScreenTest, SignOutForgetsTheCashierAndKeepsThePin)
{
    open();
    // Tenant "demo" and cashier "Sara" make the key "demo:sara", with the name in lower case.
    const QString pinFile = LockStore::fileName(QStringLiteral("demo:sara"));
    // Shows the file is there beforehand, so finding it after the sign-out means it was kept.
    ASSERT_TRUE(folder.contents(pinFile).has_value());
    QTest::mouseClick(find<QPushButton>("lock_sign_out"), Qt::LeftButton);
    // Signing out lifts the lock too, since no cashier is left to unlock for.
    EXPECT_FALSE(locked());
    EXPECT_EQ(container->read(authTokenProvider), std::nullopt);
    EXPECT_EQ(container->read(authIdentifierProvider), std::nullopt);
    EXPECT_EQ(container->read(selectedBranchProvider), std::nullopt);
    // Cashier and branch are forgotten, but the till still belongs to its tenant.
    EXPECT_EQ(container->read(tenantSlugProvider), std::optional<QString>(QStringLiteral("demo")));
    EXPECT_TRUE(folder.contents(pinFile).has_value());
}

TEST_F(LockScreenTest, LooksRightInBothLanguagesAndShrinksToFit)
{
    open();
    // Two of four digits, so the pictures show filled and empty dots side by side.
    clickKeys(QStringLiteral("25"));
    shootAllWays(QStringLiteral("lock_screen"));
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(find<QLabel>("lock_title")->text(), QStringLiteral("مقفل"));
    EXPECT_EQ(find<QPushButton>("lock_sign_out")->text(), QStringLiteral("تسجيل الخروج"));
    resizeWindow(520, 480);
    // The block is too large for 520 by 480 and is scaled down. In the roomy window below it
    // returns to exactly 1.0 and doesn't grow past it.
    EXPECT_LT(screen->blockScale(), 1.0);
    shoot(QStringLiteral("lock_screen_ar_small"));
    setLanguage(QStringLiteral("en"));
    resizeWindow(1280, 1000);
    EXPECT_DOUBLE_EQ(screen->blockScale(), 1.0);
}

}  // namespace
}  // namespace tillora
