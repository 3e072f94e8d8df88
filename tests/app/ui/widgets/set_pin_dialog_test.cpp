/*
 * Walks the dialog for setting an unlock PIN through its two rounds of typing and its two ways
 * out. Each test starts showSetPinDialog, acts on the open dialog, and only then runs the returned
 * task to read the result. The container is set up with the slug "demo" and the identifier "omar",
 * which together form the key "demo:omar" of the stored PIN file.
 */
#include "ui/widgets/set_pin_dialog.h"

#include <QPushButton>

#include "../screens/screen_fixture.h"
#include "data/auth_identifier.h"
#include "data/lock_pin.h"
#include "data/lock_store.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "ui/widgets/pin_confirmation.h"

namespace tillora {
namespace {

class SetPinDialogTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))});
        container->notifier(authIdentifierProvider)->set(QStringLiteral("omar"));
        present(new QWidget);
    }
    // Asks the host afresh on each call, and gives nullptr when the top panel is not a
    // SetPinDialog.
    SetPinDialog* dialog() const { return qobject_cast<SetPinDialog*>(host->topPanel()); }
    // Types into whatever holds the focus, so the tests also rely on the dialog taking the focus
    // when it opens.
    void type(const QString& digits) { test::typeText(QApplication::focusWidget(), digits); }
    bool verifies(const QString& pin) { return container->notifier(lockPinProvider)->verify(pin); }
};

TEST_F(SetPinDialogTest, APinTypedTwiceIsStoredAndAMismatchStartsOver)
{
    auto result = showSetPinDialog(*container, *host);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), QStringLiteral("Set an unlock PIN"));
    shootAllWays(QStringLiteral("set_pin_dialog"));
    type(QStringLiteral("1357"));
    EXPECT_EQ(dialog()->title(), QStringLiteral("Confirm your PIN"));
    // The fourth digit ends the first round by itself: the title changes and the entry is empty
    // for the repeat.
    EXPECT_TRUE(dialog()->entry()->entered().isEmpty());
    type(QStringLiteral("1358"));
    EXPECT_EQ(dialog()->entry()->mismatch(), QStringLiteral("PINs don’t match — try again"));
    EXPECT_EQ(dialog()->title(), QStringLiteral("Set an unlock PIN"));
    shoot(QStringLiteral("set_pin_dialog_mismatch"));
    // Arabic-Indic digits and Backspace work here too.
    type(QStringLiteral("١٣٥"));
    // ١٣٥ less its last digit leaves 13, and the 57 that follows completes 1357.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(dialog()->entry()->entered(), QStringLiteral("13"));
    type(QStringLiteral("57"));
    EXPECT_TRUE(dialog()->entry()->mismatch().isEmpty());
    EXPECT_TRUE(dialog()->entry()->isConfirming());
    type(QStringLiteral("1357"));
    EXPECT_EQ(test::runTask(std::move(result)), std::optional<bool>(true));
    EXPECT_TRUE(verifies(QStringLiteral("1357")));
    // The file holds the hash of the PIN as text, not the digits themselves.
    EXPECT_EQ(folder.contents(LockStore::fileName(QStringLiteral("demo:omar"))),
        std::optional<QByteArray>(hashLockPin(QStringLiteral("1357")).toUtf8()));
}

TEST_F(SetPinDialogTest, CancelGivesFalseAndEscapeGivesNothing)
{
    auto cancelled = showSetPinDialog(*container, *host);
    type(QStringLiteral("12"));
    QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("set_pin_cancel")), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(cancelled)), std::optional<bool>(false));

    auto dismissed = showSetPinDialog(*container, *host);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // An empty optional keeps Escape distinct from Cancel, which answers false.
    EXPECT_EQ(test::runTask(std::move(dismissed)), std::nullopt);
    EXPECT_FALSE(verifies(QStringLiteral("1200")));
    EXPECT_FALSE(folder.contents(LockStore::fileName(QStringLiteral("demo:omar"))).has_value());
}

}  // namespace
}  // namespace tillora
