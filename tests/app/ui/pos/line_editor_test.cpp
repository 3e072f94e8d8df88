// The line editor on the register against the stand-in's cart over TCP: the
// calls Save sends and their order, edits that send nothing, the price right,
// the keys, a change of options and removal.
#include "ui/pos/line_editor.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/pos/register_cart_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "ui/cart/cart_controller.h"
#include "ui/pos/modifier_picker.h"
#include "ui/pos/price_keypad.h"
#include "ui/widgets/confirm_dialog.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// Tests built directly on this fixture start without the owner's sign-in. That decides whether the
// price can be edited, so pick the base class of a new test by the right it needs.
class LineEditorTest : public test::RegisterCartTest {
protected:
    // The calls the cloud cart got for its lines, oldest first.
    QStringList callsAfter(qsizetype count)
    {
        // Waits for at least this many calls, so surplus ones stay in the returned list and fail
        // the caller's exact comparison. A wait that runs out is only an EXPECT: the list still
        // comes back and shows which calls did arrive.
        EXPECT_TRUE(test::waitUntil([&] { return lineCalls().size() >= count && !state().cartUpdating; }));
        QApplication::processEvents();
        return lineCalls();
    }
    void key(QWidget* target, Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, code, modifiers);
        QApplication::processEvents();
    }
    // Null when no panel is open or another kind is on top, so it serves both as an accessor and
    // as the check that the keypad is or is not showing.
    PriceKeypadSheet* keypad() const { return qobject_cast<PriceKeypadSheet*>(host->topPanel()); }
};

class OwnerLineEditorTest : public LineEditorTest {
protected:
    void SetUp() override
    {
        LineEditorTest::SetUp();
        // Signed in during set-up, before the test body opens the screen, so the register comes up
        // with the owner's rights already in place.
        signInAsOwner();
    }
};

// Walks every editable part of a line in one go: the edits gather in the editor, and only Save
// turns them into cart calls, one for each changed value.
TEST_F(OwnerLineEditorTest, SaveSendsQuantityTakeawayNoteAndPriceInOrderOnce)
{
    openScreen();
    permissionsKnown();
    // Set before the editor opens, because the takeaway choice is offered only for dine-in orders.
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
    ringUp(3);
    // Ringing up makes cart calls of its own; dropping them here lets the exact list further down
    // hold nothing but what Save sent.
    cloud.clearRequests();

    LineEditor* editor = openEditor(rows()[0]);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->canChangePrice());
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "nothing to save yet";
    EXPECT_TRUE(editor->orderTypeChoice()->isVisible()) << "the takeaway choice while dine-in";
    EXPECT_FALSE(editor->decreaseButton()->isEnabled()) << "never below 1";
    tap(editor->increaseButton());
    tap(editor->increaseButton());
    // One rung up plus two taps makes 3, and 3 × 1.00 = 3. The unit price keeps its two decimals
    // while a whole total drops them.
    EXPECT_EQ(editor->summaryLabel()->text(), QStringLiteral("3 \u00D7 USD 1.00 = USD 3"));
    tap(editor->takeawaySegment());
    test::typeText(editor->noteField(), QStringLiteral("  No ice "));
    tap(editor->priceField());
    ASSERT_TRUE(keypad()) << "a tap on the price opens the keypad";
    for (const char* k : {"2", ".", "1", "2", "5"})
        keypad()->keys()->key(QString::fromLatin1(k))->click();
    EXPECT_EQ(keypad()->moneyLabel()->text(), QStringLiteral("USD 2.13")) << "shown rounded";
    keypad()->doneButton()->click();
    // The price reaches the editor some time after Done, hence the wait. Comparing doubles with ==
    // works here because 2.125 has an exact binary form; a value such as 2.13 has none.
    ASSERT_TRUE(test::waitUntil([&] { return editor->priceValue() == 2.125; }));
    EXPECT_TRUE(editor->priceOverridden());
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("USD 2.13"));
    // 3 × 2.125 = 6.375, shown as 6.38. Multiplying the rounded price would give 3 × 2.13 = 6.39,
    // so this proves the total uses the price as typed.
    EXPECT_EQ(editor->footerTotal()->text(), QStringLiteral("USD 6.38"));
    ASSERT_TRUE(editor->saveButton()->isEnabled());

    editor->saveButton()->click();
    editor->save();  // a second press does nothing more
    key(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(editorOpen()) << "Save closes at once";
    const QStringList calls = callsAfter(4);
    EXPECT_EQ(calls, QStringList({QStringLiteral(R"(PUT {"qty":3})"), QStringLiteral(R"(PUT {"is_takeaway":true})"),
                                  QStringLiteral(R"(PUT {"note":"No ice"})"),
                                  QStringLiteral(R"(PUT {"price_override":2.125})")}))
        << "one call each, in order; the note trimmed; the price as typed";
    // The stand-in records a request before its reply reaches the till.
    const QStringList marks({QStringLiteral("Takeaway"), QStringLiteral("Custom price"), QStringLiteral("No ice")});
    // The row's marks come from the updated cart, so they are checked only once the replies are
    // in. They follow the row's own order, not the order of the calls, and the quantity is not
    // among them.
    sent();
    EXPECT_TRUE(test::waitUntil([&] { return rows()[0]->marks() == marks; })) << rows()[0]->marks().join(u',').toStdString();
}

// Save compares each value with the one the editor opened with, so this covers edits that look
// like changes but are not, and then the smallest one that is.
TEST_F(OwnerLineEditorTest, NothingChangedOrBlanksOnlySendNothing)
{
    openScreen();
    permissionsKnown();
    ringUp(3);
    // Gives the line a stored note, so the editor opens with "hot" and both the blanks and the
    // emptying below have something to differ from.
    test::runTask(controller()->setItemNote(rows()[0]->lineId(), QStringLiteral("hot")));
    sent();
    cloud.clearRequests();

    LineEditor* editor = openEditor(rows()[0]);
    EXPECT_FALSE(editor->orderTypeChoice()->isVisible()) << "takeaway only while dine-in";
    key(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(editorOpen()) << "Enter with nothing changed closes";

    editor = openEditor(rows()[0]);
    // The blanks must land after the text: "hot  " trims back to "hot", which equals the stored
    // note.
    editor->noteField()->moveCursor(QTextCursor::End);
    test::typeText(editor->noteField(), QStringLiteral("  "));
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "blanks around the note are no change";
    // A price within 0.001 of the one it opened with is no change.
    editor->priceField()->setFocus();
    editor->priceField()->selectAll();
    // Typed over the selected 1.00, this differs by 0.0004, below the 0.001 limit, so Save stays
    // disabled.
    test::typeText(editor->priceField(), QStringLiteral("1.0004"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    key(editor->noteField(), Qt::Key_Return);
    EXPECT_TRUE(editorOpen()) << "Enter in the note is the note's";
    EXPECT_TRUE(editor->noteField()->toPlainText().contains(u'\n'));
    key(editor, Qt::Key_Escape);
    EXPECT_FALSE(editorOpen());

    // Emptied, the note goes.
    editor = openEditor(rows()[0]);
    editor->noteField()->selectAll();
    key(editor->noteField(), Qt::Key_Delete);
    // Three blanks trim to nothing, which does differ from "hot". The call then carries null
    // rather than an empty string.
    test::typeText(editor->noteField(), QStringLiteral("   "));
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    tap(editor->saveButton());
    EXPECT_EQ(callsAfter(1), QStringList({QStringLiteral(R"(PUT {"note":null})")}));
}

TEST_F(OwnerLineEditorTest, ResetGoesBackToTheOriginalPriceAndClearsTheCustomOne)
{
    openScreen();
    permissionsKnown();
    ringUp(3);
    // Puts a custom 0.5 over the original 1.00, so the editor opens on an overridden price with
    // something to reset.
    test::runTask(controller()->setItemPrice(rows()[0]->lineId(), 0.5));
    sent();
    cloud.clearRequests();
    LineEditor* editor = openEditor(rows()[0]);
    ASSERT_TRUE(editor->originalPriceLabel()->isVisible());
    EXPECT_EQ(editor->originalPriceLabel()->text(), QStringLiteral("USD 1")) << "the original, struck through";
    EXPECT_TRUE(editor->originalPriceLabel()->font().strikeOut());
    ASSERT_TRUE(editor->resetButton()->isEnabled());
    tap(editor->resetButton());
    EXPECT_FALSE(editor->priceOverridden());
    // Reset restores the original figure and drops the override as well. That is why Save sends
    // null below and not 1.0, which would have been another custom price.
    EXPECT_EQ(editor->priceValue(), 1.0);
    tap(editor->saveButton());
    EXPECT_EQ(callsAfter(1), QStringList({QStringLiteral(R"(PUT {"price_override":null})")}));
}

TEST_F(LineEditorTest, TheCashierCannotChangeThePrice)
{
    openScreen();
    permissionsKnown();
    ringUp(3);
    // A custom price the owner set earlier.
    publishChanged([&](PosState& next) {
        // The cart in the state is shared, so the change is made on a copy that then replaces it.
        // Only the flag is set, and only on the till: the cloud's cart knows nothing of it.
        Json cart = *next.cart;
        cart["items"][0]["is_price_overridden"] = true;
        next.cart = PosState::share(std::move(cart));
    });
    cloud.clearRequests();
    LineEditor* editor = openEditor(rows()[0]);
    EXPECT_FALSE(editor->canChangePrice());
    EXPECT_TRUE(editor->priceField()->isReadOnly());
    tap(editor->priceField());
    EXPECT_FALSE(keypad()) << "a tap opens nothing";
    // The override makes the button visible, while the missing right keeps it disabled; the two
    // conditions are separate.
    EXPECT_TRUE(editor->resetButton()->isVisible());
    EXPECT_FALSE(editor->resetButton()->isEnabled());
    tap(editor->increaseButton());
    tap(editor->saveButton());
    EXPECT_EQ(callsAfter(1), QStringList({QStringLiteral(R"(PUT {"qty":2})")})) << "no price sent";
}

TEST_F(LineEditorTest, PermissionsNotKnownLockThePrice)
{
    // The cloud does not answer who this is, and nothing is stored for the account.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"),
                    cloud::CloudReply::json(500, Json{{"message", "Busy."}}), -1);
    // The account is the owner's, yet the lookup of its rights fails. The price must stay locked
    // all the same: rights that are not known count as not granted.
    signInAsOwner();
    openScreen();
    permissionsKnown();
    ringUp(3);
    LineEditor* editor = openEditor(rows()[0]);
    EXPECT_FALSE(editor->canChangePrice());
    EXPECT_TRUE(editor->priceField()->isReadOnly());
    tap(editor->priceField());
    EXPECT_FALSE(keypad());
    tap(editor->closeButton());
    EXPECT_FALSE(editorOpen());
}

TEST_F(OwnerLineEditorTest, EscapeAndCloseDropEveryEdit)
{
    openScreen();
    permissionsKnown();
    ringUp(3);
    cloud.clearRequests();
    LineEditor* editor = openEditor(rows()[0]);
    tap(editor->increaseButton());
    test::typeText(editor->noteField(), QStringLiteral("x"));
    editor->setFocus();
    key(editor, Qt::Key_Escape);
    EXPECT_FALSE(editorOpen());
    editor = openEditor(rows()[0]);
    tap(editor->increaseButton());
    tap(editor->closeButton());
    EXPECT_FALSE(editorOpen());
    // A second passes on the test clock, so a call that was merely delayed would show up too, not
    // just one sent at once.
    clock.advance(1s);
    QApplication::processEvents();
    EXPECT_TRUE(lineCalls().isEmpty());
}

TEST_F(OwnerLineEditorTest, ChangingOptionsRingsTheProductUpAgainWithTheEditorsQuantity)
{
    openScreen();
    permissionsKnown();
    ringUp(2, 1, Json{{"100", 1001}});
    LineEditor* editor = openEditor(rowOf(2));
    ASSERT_TRUE(editor->changeOptionsLink()->isVisible());
    tap(editor->increaseButton());
    test::typeText(editor->noteField(), QStringLiteral("not carried"));
    // Answers the picker with the other size in place of showing it; any other panel still opens
    // as usual.
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<ModifierPicker*>(&panel) ? OverlayAnswer::with(Json{{"100", 1002}}) : OverlayAnswer::show();
    });
    tap(editor->changeOptionsLink());
    ASSERT_TRUE(test::waitUntil([&] { return !editorOpen(); }));
    sent();
    // Still a single row: the line with the new options takes the place of the old one instead of
    // joining it.
    ASSERT_EQ(rows().size(), 1u);
    const Json& line = rows()[0]->line();
    // One rung up plus one tap gives 2, although Save was never pressed: the quantity comes from
    // the editor, not from the stored line.
    EXPECT_EQ(line["qty"], 2);
    EXPECT_EQ(rows()[0]->optionsText(), QStringLiteral("Size: Large"));
    EXPECT_TRUE(rows()[0]->marks().isEmpty()) << "the note typed in the editor is not carried";
}

TEST_F(LineEditorTest, RemovalAsksFirst)
{
    openScreen();
    ringUp(3);
    LineEditor* editor = openEditor(rows()[0]);
    // The confirmation is answered without being shown, first with no and then, once the script is
    // replaced, with yes.
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<ConfirmDialog*>(&panel) ? OverlayAnswer::with(false) : OverlayAnswer::show();
    });
    tap(editor->removeButton());
    EXPECT_TRUE(editorOpen()) << "no: nothing happens";
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<ConfirmDialog*>(&panel) ? OverlayAnswer::with(true) : OverlayAnswer::show();
    });
    tap(editor->removeButton());
    // After a yes the editor closes by itself, a little later than the tap; the row is checked
    // only after the removal has gone through.
    ASSERT_TRUE(test::waitUntil([&] { return !editorOpen(); }));
    sent();
    EXPECT_TRUE(rows().empty());
}

}  // namespace
