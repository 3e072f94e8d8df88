// The cash movement dialog on its own: what it reads of the configuration,
// the amount's checks, the reason rule, the payout question and what it
// closes with; its screenshots in English and Arabic.
#include "ui/pos/cash_movement_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/ui/screens/screen_fixture.h"
#include "data/locale_store.h"
#include "support/run_task.h"
#include "ui/localization.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/confirm_dialog.h"

using namespace tillora;

namespace {

// Tests the cash movement dialog in two layers: the functions that read amounts, directions and
// reasons are checked as plain values, then the dialog itself is driven with clicks and typing.
// open() shows a dialog and keeps the task that will yield its result, and outcome() moves that
// task out and runs it, so it is good for one call after each open(). A payout lays a question
// over the dialog, which question() and asked() find as the host's top panel. The two colours are
// the accents expected where the configuration gives none.
const QColor kGreen(0x17, 0x82, 0x52);
const QColor kRed(0xD0, 0x3B, 0x3B);

// A register that takes and pays out cash for reasons of its own.
Json registerConfiguration()
{
    // Mixes number and text ids, reasons with and without a colour, and one with an id alone. It
    // names no directions, so dialogs opened with it show the two default ones.
    return Json{{"currency", "JOD"},
                {"reasons",
                 {{"in", Json::array({{{"id", 1}, {"name", "Float top-up"}, {"color", "#3D4EF5"}},
                                      {{"id", "change"}, {"name", "Change from bank"}}})},
                  {"out", Json::array({{{"id", "supplier"}, {"name", "Supplier"}},
                                       {{"id", 7}, {"name", "Petty cash"}, {"color", "#8A5A00"}},
                                       {{"id", "tips"}}})}}}};
}

class CashMovementDialogTest : public test::ScreenFixture {
protected:
    CashMovementDialog* open(const Json& configuration)
    {
        // The dialog is shown over a page, so a bare widget stands in when the test has presented
        // none.
        if (!host->page())
            present(new QWidget);
        auto* dialog = new CashMovementDialog(configuration, l10nOf(host.get()));
        opened = host->showDialog(dialog);
        // Lets the pending show and layout events run before the test looks at the widgets.
        QApplication::processEvents();
        return dialog;
    }
    std::optional<CashMovement> outcome() { return test::runTask(std::move(opened)); }
    // Types into a line field in place of what it holds.
    static void type(QLineEdit* field, const QString& text)
    {
        // Clearing comes first so the new text doesn't join the old: " 25 " typed after "0.5" must
        // not become "0.5 25 ".
        field->setFocus();
        field->clear();
        test::typeText(field, text);
        QApplication::processEvents();
    }
    // Ids are compared as text, so a reason configured with the number 7 is found as "7". The
    // result is null when the current direction has no such reason.
    CashReasonChip* chip(CashMovementDialog* dialog, const char* id) const
    {
        for (CashReasonChip* chip : dialog->reasonChips()) {
            if (chip->reason().id == QLatin1String(id))
                return chip;
        }
        return nullptr;
    }
    CashDirectionCard* card(CashMovementDialog* dialog, const char* id) const
    {
        for (CashDirectionCard* card : dialog->directionCards()) {
            if (card->direction().id == QLatin1String(id))
                return card;
        }
        return nullptr;
    }
    // The cast gives null while the cash dialog itself is on top, so null means that no question
    // is being asked.
    ConfirmDialog* question() const { return qobject_cast<ConfirmDialog*>(host->topPanel()); }
    // Waits for the payout question over the dialog.
    ConfirmDialog* asked()
    {
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a timeout the caller gets null.
        EXPECT_TRUE(test::waitUntil([&] { return question() != nullptr; }));
        return question();
    }

    // Holds the result of the dialog that is open. outcome() leaves it moved from until the next
    // open() fills it.
    QCoro::Task<std::optional<CashMovement>> opened;
};

TEST(CashMovementValuesTest, TheAmountIsReadWithAPointOnlyAndAtLeastOne)
{
    // Amount and error are kept apart because a text can be a readable number and still be
    // refused: "0.99" gives 0.99 together with an error.
    struct Case {
        const char* typed;
        std::optional<double> amount;
        const char* error;  // nullptr: none
    };
    // Blank text gives neither amount nor error, so an untouched field shows no complaint. Numbers
    // below 1 are read but refused. Commas, exponents, "inf" and Arabic digits are not read at
    // all, so "1,000" can't pass for either 1 or 1000.
    const Case cases[] = {
        {"", std::nullopt, nullptr},
        {"   ", std::nullopt, nullptr},
        {" 25 ", 25.0, nullptr},
        {"12.75", 12.75, nullptr},
        {"1", 1.0, nullptr},
        {"1.", 1.0, nullptr},
        {"0.99", 0.99, "The amount must be at least 1."},
        {".5", 0.5, "The amount must be at least 1."},
        {"0", 0.0, "The amount must be at least 1."},
        {"-3", -3.0, "The amount must be at least 1."},
        {"12,5", std::nullopt, "Enter a valid amount."},
        {"1,000", std::nullopt, "Enter a valid amount."},
        {"abc", std::nullopt, "Enter a valid amount."},
        {"1.2.3", std::nullopt, "Enter a valid amount."},
        {"inf", std::nullopt, "Enter a valid amount."},
        {"1e3", std::nullopt, "Enter a valid amount."},
        {"\u0661\u0662", std::nullopt, "Enter a valid amount."},
    };
    for (const Case& c : cases) {
        // The last case holds Arabic digits, which take several bytes each in UTF-8; reading them
        // as Latin-1 would turn each byte into a character of its own.
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(cashAmountOf(typed), c.amount) << c.typed;
        const std::optional<QString> error = cashAmountError(typed);
        // Compares the whole optional, so an error where none is due fails just like a missing
        // one.
        EXPECT_EQ(error, c.error ? std::optional<QString>(QString::fromLatin1(c.error)) : std::nullopt) << c.typed;
    }
}

TEST(CashMovementValuesTest, DirectionsComeFromTheConfigurationOrAreTheTwoDefaults)
{
    using Choices = std::vector<CashChoice>;
    const Choices defaults{{"out", "Cash Out", std::nullopt}, {"in", "Cash In", std::nullopt}};
    struct Case {
        const char* what;
        Json configuration;
        Choices directions;
    };
    // A missing, empty or malformed list falls back to the defaults as a whole, while inside a
    // real list each entry is mended on its own. The number 3 becomes "3", and a missing name
    // becomes the id. In "#80FF0000" the first pair is the alpha, giving half-transparent red.
    // "red" and "#12" count as no colour, although Qt knows the first by name.
    const Case cases[] = {
        {"no directions", Json::object(), defaults},
        {"an empty list", Json{{"directions", Json::array()}}, defaults},
        {"not a list", Json{{"directions", "in"}}, defaults},
        {"configured, ids written as text, name else id",
         Json{{"directions", Json::array({{{"id", 3}, {"name", "Bank run"}, {"color", "#123456"}},
                                          {{"id", "in"}, {"color", "#80FF0000"}},
                                          {{"id", "out"}, {"name", "Payout"}, {"color", "red"}},
                                          {{"id", "x"}, {"name", "Odd"}, {"color", "#12"}}})}},
         Choices{{"3", "Bank run", QColor(0x12, 0x34, 0x56)},
                 {"in", "in", QColor::fromRgba(0x80FF0000)},
                 {"out", "Payout", std::nullopt},
                 {"x", "Odd", std::nullopt}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cashDirections(c.configuration), c.directions) << c.what;

    // Colours of their own, else green for cash in and red for the rest.
    EXPECT_EQ(cashDirectionColor({"in", "Cash In", std::nullopt}), kGreen);
    EXPECT_EQ(cashDirectionColor({"out", "Cash Out", std::nullopt}), kRed);
    EXPECT_EQ(cashDirectionColor({"3", "Bank run", std::nullopt}), kRed);
    EXPECT_EQ(cashDirectionColor({"in", "Cash In", QColor(Qt::blue)}), QColor(Qt::blue));

    // Reasons are looked up under the direction's id, and a direction without an entry gets an
    // empty list, not the reasons of another.
    const Json configuration = registerConfiguration();
    const Choices outs = cashReasons(configuration, "out");
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs[1], (CashChoice{"7", "Petty cash", QColor(0x8A, 0x5A, 0x00)}));
    EXPECT_EQ(outs[2].name, QStringLiteral("tips")) << "no name: its id";
    EXPECT_TRUE(cashReasons(configuration, "3").empty());
    EXPECT_TRUE(cashReasons(Json::object(), "in").empty());
}

TEST_F(CashMovementDialogTest, ItStartsOnCashOutAndADirectionChangeClearsTheReason)
{
    CashMovementDialog* dialog = open(registerConfiguration());
    ASSERT_EQ(dialog->directionCards().size(), 2u);
    EXPECT_EQ(dialog->directionCards()[0]->nameText(), QStringLiteral("Cash Out")) << "the defaults, in order";
    EXPECT_EQ(dialog->directionCards()[0]->lineText(), QStringLiteral("Out of the drawer"));
    EXPECT_EQ(dialog->directionCards()[1]->lineText(), QStringLiteral("Into the drawer"));
    EXPECT_EQ(dialog->direction(), QStringLiteral("out"));
    EXPECT_TRUE(card(dialog, "out")->isSelected());
    EXPECT_EQ(dialog->accentColor(), kRed);
    ASSERT_EQ(dialog->reasonChips().size(), 3u);
    EXPECT_EQ(chip(dialog, "supplier")->color(), kRed) << "no colour of its own: the accent";
    EXPECT_EQ(chip(dialog, "7")->color(), QColor(0x8A, 0x5A, 0x00));

    // The amount is valid from here on, so the submit button now depends on the reason alone.
    type(dialog->amountField(), QStringLiteral("40"));
    EXPECT_FALSE(dialog->submitButton()->isEnabled()) << "no reason yet";
    QTest::mouseClick(chip(dialog, "7"), Qt::LeftButton);
    EXPECT_EQ(dialog->reason(), std::optional<QString>(QStringLiteral("7")));
    EXPECT_TRUE(chip(dialog, "7")->isSelected());
    EXPECT_TRUE(dialog->submitButton()->isEnabled());

    // The chips belong to the direction: three for "out" give way to two for "in". That is why
    // chip() is asked again after the switch and no earlier pointer is kept.
    QTest::mouseClick(card(dialog, "in"), Qt::LeftButton);
    EXPECT_EQ(dialog->direction(), QStringLiteral("in"));
    EXPECT_EQ(dialog->reason(), std::nullopt);
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    EXPECT_EQ(dialog->accentColor(), kGreen);
    ASSERT_EQ(dialog->reasonChips().size(), 2u);
    EXPECT_EQ(chip(dialog, "1")->color(), QColor(0x3D, 0x4E, 0xF5));
    // A chip without a colour follows the accent, which was red under Cash Out and is green now.
    EXPECT_EQ(chip(dialog, "change")->color(), kGreen);
    QTest::mouseClick(chip(dialog, "change"), Qt::LeftButton);
    EXPECT_TRUE(dialog->submitButton()->isEnabled());
    QTest::mouseClick(card(dialog, "in"), Qt::LeftButton);
    EXPECT_EQ(dialog->reason(), std::nullopt) << "a tap on the chosen card clears it too";
    dialog->cancelButton()->click();
    EXPECT_EQ(outcome(), std::nullopt);
}

TEST_F(CashMovementDialogTest, TheAmountsErrorFollowsTheTypingAndGatesSubmit)
{
    CashMovementDialog* dialog = open(registerConfiguration());
    // With a reason already chosen, the typed amount alone decides whether the button is enabled.
    QTest::mouseClick(chip(dialog, "supplier"), Qt::LeftButton);
    struct Step {
        const char* typed;
        const char* error;
        bool submit;
    };
    // Good and bad entries alternate, so the error has to vanish at " 25 " and come back at "abc".
    // The empty entry shows no error and still can't be submitted.
    const Step steps[] = {
        {"", "", false}, {"12,5", "Enter a valid amount.", false}, {"0.5", "The amount must be at least 1.", false},
        {" 25 ", "", true}, {"abc", "Enter a valid amount.", false},
    };
    for (const Step& step : steps) {
        type(dialog->amountField(), QString::fromLatin1(step.typed));
        EXPECT_EQ(dialog->amountErrorText(), QString::fromLatin1(step.error)) << step.typed;
        EXPECT_EQ(dialog->submitButton()->isEnabled(), step.submit) << step.typed;
    }
    EXPECT_EQ(dialog->currency(), QStringLiteral("JOD"));
    auto* currency = dialog->findChild<QLabel*>(QStringLiteral("cash_movement_currency"));
    ASSERT_TRUE(currency);
    // The label ends in a space because it stands directly before the amount.
    EXPECT_EQ(currency->text(), QStringLiteral("JOD "));
    // Calls submit() directly, as the disabled button would swallow a click. The field still holds
    // "abc" from the last step, so the entry is turned down before any question is asked.
    test::runTask(dialog->submit());
    EXPECT_FALSE(dialog->isSubmitting()) << "an invalid entry submits nothing";
    EXPECT_EQ(question(), nullptr);
}

TEST_F(CashMovementDialogTest, CashInClosesAtOnceWithTheTrimmedEntry)
{
    // One direction and no currency: the dialog must start on "in" though Cash Out leads the
    // defaults, and must leave the prefix label out.
    CashMovementDialog* dialog = open(Json{{"reasons", {{"in", Json::array({{{"id", 1}, {"name", "Float"}}})}}},
                                           {"directions", Json::array({{{"id", "in"}, {"name", "Cash In"}}})}});
    EXPECT_EQ(dialog->direction(), QStringLiteral("in")) << "its only direction";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("cash_movement_currency")), nullptr) << "no currency, no prefix";
    QTest::mouseClick(chip(dialog, "1"), Qt::LeftButton);
    type(dialog->amountField(), QStringLiteral(" 25 "));
    type(dialog->referenceField(), QStringLiteral("  R-9 "));
    dialog->notesField()->setFocus();
    // Notes of nothing but spaces come out as nullopt and not as an empty text.
    test::typeText(dialog->notesField(), QStringLiteral("   "));
    dialog->submitButton()->click();
    EXPECT_EQ(question(), nullptr) << "cash in is not confirmed";
    // The values stand in the order amount, direction, notes, reason, reference, so the nullopt in
    // the middle is the notes.
    EXPECT_EQ(outcome(), (std::optional<CashMovement>(
                             CashMovement{25.0, QStringLiteral("in"), std::nullopt, QStringLiteral("1"), QStringLiteral("R-9")})));
}

TEST_F(CashMovementDialogTest, APayoutIsAskedFirstAndACancelledOneKeepsEverything)
{
    CashMovementDialog* dialog = open(registerConfiguration());
    QTest::mouseClick(chip(dialog, "7"), Qt::LeftButton);
    type(dialog->amountField(), QStringLiteral(" 50 "));
    type(dialog->referenceField(), QStringLiteral("INV-7"));
    dialog->notesField()->setFocus();
    test::typeText(dialog->notesField(), QStringLiteral("  Bread "));
    shoot(QStringLiteral("cash_movement_en"));

    dialog->submitButton()->click();
    ConfirmDialog* ask = asked();
    ASSERT_TRUE(ask);
    // The question shows the amount as read, with the currency before it: " 50 " becomes "JOD 50".
    // The reason appears by its name, not by its id "7".
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("cash_out_amount"))->text(), QStringLiteral("JOD 50"));
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("cash_out_reason"))->text(), QStringLiteral("Petty cash"));
    EXPECT_TRUE(dialog->isSubmitting());
    EXPECT_TRUE(dialog->submitButton()->isBusy());
    // One control of each kind is checked, and the card and chip are ones that aren't chosen, so a
    // tap on them would change the entry. The list's type is spelled out because the pointers have
    // different types.
    for (QWidget* control : std::initializer_list<QWidget*>{dialog->cancelButton(), dialog->amountField(),
                                                            dialog->referenceField(), dialog->notesField(),
                                                            dialog->directionCards()[1], dialog->reasonChips()[0]})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString() << " while submitting";
    shoot(QStringLiteral("cash_movement_payout_en"));

    ask->findChild<QPushButton*>(QStringLiteral("confirm_no"))->click();
    // The answer need not have reached the dialog when the click returns, so the test waits for
    // the submission to end.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_FALSE(dialog->isFinished()) << "the dialog stays";
    // The field keeps its spaces: trimming applies to the result and leaves what was typed alone.
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral(" 50 "));
    EXPECT_EQ(dialog->referenceField()->text(), QStringLiteral("INV-7"));
    EXPECT_EQ(dialog->reason(), std::optional<QString>(QStringLiteral("7")));
    EXPECT_TRUE(dialog->submitButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(dialog->amountField()->isEnabled());

    // A tap beside the question is a no as well.
    dialog->submitButton()->click();
    ASSERT_TRUE(asked());
    // The click goes to the widget that holds the question, near its corner and so beside the
    // question itself.
    QTest::mouseClick(host->topPanel()->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_FALSE(dialog->isFinished());

    dialog->submitButton()->click();
    asked()->findChild<QPushButton*>(QStringLiteral("confirm_yes"))->click();
    // After two refusals the third try still carries the first entry, now trimmed: "  Bread "
    // arrives as "Bread".
    EXPECT_EQ(outcome(), (std::optional<CashMovement>(CashMovement{50.0, QStringLiteral("out"), QStringLiteral("Bread"),
                                                                   QStringLiteral("7"), QStringLiteral("INV-7")})));
}

TEST_F(CashMovementDialogTest, WithoutReasonsNothingCanBeSubmittedAndTheWidthFollowsTheWindow)
{
    // A direction with an id other than "in" or "out" and no reasons at all: it gets the red
    // accent, no line about the drawer and a text in place of the chips.
    CashMovementDialog* dialog = open(Json{{"directions", Json::array({{{"id", "float"}, {"name", "Float"}}})}});
    ASSERT_EQ(dialog->directionCards().size(), 1u);
    EXPECT_EQ(dialog->directionCards()[0]->lineText(), QString()) << "no line for other ids";
    EXPECT_EQ(dialog->accentColor(), kRed);
    EXPECT_TRUE(dialog->noReasonsText()->isVisible());
    EXPECT_EQ(dialog->noReasonsText()->text(), QStringLiteral("No reasons available for this direction."));
    // 30 is a valid amount, so the missing reason is what keeps the button disabled.
    type(dialog->amountField(), QStringLiteral("30"));
    EXPECT_FALSE(dialog->submitButton()->isEnabled());

    struct Size {
        int window;
        int dialog;
    };
    // The width is the window's less 64, held between 280 and 440: 1280 is capped at 440, 480
    // gives 416, and 300 would give 236 but stays at 280.
    for (const Size size : {Size{1280, 440}, Size{480, 416}, Size{300, 280}}) {
        resizeWindow(size.window, 700);
        EXPECT_EQ(dialog->sizeHint().width(), size.dialog) << size.window;
    }
    resizeWindow(1280, 800);
    // The key goes to the amount field, so Escape has to close the dialog even while a field is
    // being edited.
    QTest::keyClick(dialog->amountField(), Qt::Key_Escape);
    EXPECT_EQ(outcome(), std::nullopt);
}

TEST_F(CashMovementDialogTest, ScreenshotsInArabic)
{
    // The language is set before open(), because the dialog is handed its texts when it is built.
    setLanguage(QStringLiteral("ar"));
    CashMovementDialog* dialog = open(registerConfiguration());
    EXPECT_EQ(dialog->directionCards()[0]->nameText(), QStringLiteral("سحب نقدي")) << "default names translated";
    QTest::mouseClick(chip(dialog, "supplier"), Qt::LeftButton);
    type(dialog->amountField(), QStringLiteral("0.5"));
    EXPECT_EQ(dialog->amountErrorText(), QStringLiteral("يجب أن يكون المبلغ 1 على الأقل."));
    shoot(QStringLiteral("cash_movement_error_ar"));
    // Replaces the refused 0.5, since the payout question needs an entry that can be submitted.
    type(dialog->amountField(), QStringLiteral("50"));
    type(dialog->referenceField(), QStringLiteral("INV-7"));
    shoot(QStringLiteral("cash_movement_ar"));
    dialog->submitButton()->click();
    ASSERT_TRUE(asked());
    shoot(QStringLiteral("cash_movement_payout_ar"));
    asked()->findChild<QPushButton*>(QStringLiteral("confirm_yes"))->click();
    const std::optional<CashMovement> movement = outcome();
    ASSERT_TRUE(movement);
    EXPECT_EQ(movement->reason, QStringLiteral("supplier"));
    EXPECT_EQ(movement->reference, std::optional<QString>(QStringLiteral("INV-7")));
    // Notes that were never touched give nullopt, the same as notes of spaces.
    EXPECT_EQ(movement->notes, std::nullopt);
}

}  // namespace
