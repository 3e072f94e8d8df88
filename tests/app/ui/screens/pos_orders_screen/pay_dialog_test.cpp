// The pay dialog: what keyings come to (table), the quick amounts, and the
// dialog itself over the register's window: its meta from a submission or
// from the stand-in, keys, layouts, failures and what it closes with.
#include "ui/screens/pos_orders_screen/pay_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "cloud/order_endpoints.h"
#include "ui/pos/price_keypad.h"
#include "ui/widgets/toggle_switch.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// One row of the table: the due and the keys pressed, then what the entry must come to. The two
// cash fields are empty for methods other than cash, which have no change to give.
struct Keying {
    const char* name;
    const char* method;
    double due;
    int precision;
    std::vector<const char*> keys;  // "backspace", "quick:2000" for a quick amount
    // What it comes to.
    std::optional<double> cashGiven;
    // Zero, not empty, when cash falls short or is exact; empty means the method has no notion of
    // change.
    std::optional<double> change;
    const char* mode;
    // The amount that goes into the payment. Cash is capped at the due, so 50 on 30 pays 30; other
    // methods pay what was keyed, so the same 50 by card pays 50.
    double paid;
    const char* status;
    // Empty when the status is a bare prompt such as "Enter an amount", with no figure beside it.
    std::optional<double> statusValue;
    const char* text;  // the entry as keyed
};

// Replays a row on a fresh entry. The due is set first because an entry nobody has typed into
// stands for the due; with no keys at all, cash on 30 already pays 30.
PayEntry keyed(const Keying& k)
{
    PayEntry entry;
    entry.setDue(k.due, k.precision);
    entry.setMethod(QString::fromLatin1(k.method));
    for (const char* key : k.keys) {
        const QString text = QString::fromLatin1(key);
        // Two words in the key list are not typed text. "backspace" removes a character, and
        // "quick:" followed by a number sets the whole amount, the number being read from the
        // seventh character on. Everything else is appended as a key, including "00" as one press.
        if (text == QLatin1String("backspace"))
            entry.backspace();
        else if (text.startsWith(QLatin1String("quick:")))
            entry.setAmount(text.mid(6).toDouble());
        else
            entry.append(text);
    }
    return entry;
}

TEST(PayEntryTest, KeyingsComeToTheirPaymentAndStatus)
{
    // The rows pair nearby cases that must differ. A quick amount stays editable as text: 2000
    // followed by 5 becomes 20005, and the change is 20005 - 1234.5 = 18770.5. With precision 0,
    // the keys 2, 00 and 0 make 2000. One backspace on an untouched due of 30 empties it instead
    // of leaving 3.
    const Keying cases[] = {
        {"Enter at once, cash", "cash", 30, 2, {}, 30.0, 0.0, "full", 30, "Exact \u2014 no change", 0.0, ""},
        {"cash over", "cash", 30, 2, {"5", "0"}, 50.0, 20.0, "full", 30, "Change due", 20.0, "50"},
        {"card over", "card", 30, 2, {"5", "0"}, std::nullopt, std::nullopt, "full", 50, "Overpayment", 20.0, "50"},
        {"cash short", "cash", 30, 2, {"2", "0"}, 20.0, 0.0, "partial", 20, "Short \u2014 remaining", 10.0, "20"},
        {"card short", "card", 30, 2, {"1", "2", ".", "5"}, std::nullopt, std::nullopt, "partial", 12.5,
         "Short \u2014 remaining", 17.5, "12.5"},
        {"exact typed", "cash", 12.5, 2, {"1", "2", ".", "5", "0"}, 12.5, 0.0, "full", 12.5, "Exact \u2014 no change",
         0.0, "12.50"},
        {"a lone zero is replaced", "cash", 30, 2, {"0", "5"}, 5.0, 0.0, "partial", 5, "Short \u2014 remaining", 25.0, "5"},
        {"a second point is ignored, a trailing one read without", "cash", 30, 2, {"1", ".", "."}, 1.0, 0.0, "partial", 1,
         "Short \u2014 remaining", 29.0, "1."},
        {"precision 0: 0 then 00", "cash", 1500, 0, {"0", "00"}, 0.0, 0.0, "partial", 0, "Enter the amount received",
         std::nullopt, "000"},
        {"precision 0: 2 00 0", "cash", 1500, 0, {"2", "00", "0"}, 2000.0, 500.0, "full", 1500, "Change due", 500.0,
         "2000"},
        {"quick amount", "cash", 1234.5, 2, {"quick:2000"}, 2000.0, 765.5, "full", 1234.5, "Change due", 765.5, "2000"},
        {"quick amount then a digit", "cash", 1234.5, 2, {"quick:2000", "5"}, 20005.0, 18770.5, "full", 1234.5,
         "Change due", 18770.5, "20005"},
        {"exact chip", "cash", 12.5, 2, {"7", "quick:12.5"}, 12.5, 0.0, "full", 12.5, "Exact \u2014 no change", 0.0,
         "12.5"},
        {"backspace on the untouched due empties it", "cash", 30, 2, {"backspace"}, 0.0, 0.0, "partial", 0,
         "Enter the amount received", std::nullopt, ""},
        {"card with nothing keyed", "card", 30, 2, {"backspace"}, std::nullopt, std::nullopt, "partial", 0,
         "Enter an amount", std::nullopt, ""},
        {"nothing due", "cash", 0, 2, {}, 0.0, 0.0, "full", 0, "Enter the amount received", std::nullopt, ""},
        {"another method pays what was keyed", "gift_card", 30, 2, {"3", "0"}, std::nullopt, std::nullopt, "full", 30,
         "Exact \u2014 no change", 0.0, "30"},
    };
    for (const Keying& k : cases) {
        // Puts the row's name into any failure message, since all rows share the same assertions.
        SCOPED_TRACE(k.name);
        const PayEntry entry = keyed(k);
        // The text is what was keyed, not the amount: an untouched entry has empty text although
        // it pays the due, and "1." keeps its point although it counts as 1.
        EXPECT_EQ(entry.text(), QString::fromLatin1(k.text));
        const PaymentResult result = entry.result(true);
        EXPECT_EQ(result.cashGiven, k.cashGiven);
        EXPECT_EQ(result.change, k.change);
        EXPECT_EQ(result.mode, QString::fromLatin1(k.mode));
        // Exactly one payment is expected, with both reference fields present as null. That holds
        // for gift_card too: choosing the method fills in no code.
        const Json payment{{"method", k.method}, {"amount", k.paid}, {"transaction_id", nullptr}, {"gift_card_code", nullptr}};
        EXPECT_EQ(result.payments, Json::array({payment}));
        const PayStatus status = payStatusOf(entry);
        EXPECT_EQ(status.text, QString::fromUtf8(k.status));
        EXPECT_EQ(status.value, k.statusValue);
        // Narrower than the mode: with nothing keyed on a due of 30 the mode is "partial", but the
        // entry is not partial because nothing is paid.
        EXPECT_EQ(entry.isPartial(), k.paid > 0 && k.paid < k.due);
    }
}

// One entry passes through three states: untouched it is exact, 5 of 30 is short, and the next 0
// makes it 50, which is 20 over. The warning must come with the shortfall and go away with it.
TEST(PayEntryTest, StatusTonesAndTheWarningOfAShortfall)
{
    PayEntry entry;
    entry.setDue(30, 2);
    EXPECT_EQ(payStatusOf(entry).tone, 0xFF3E4766u) << "exact: slate";
    entry.append(QStringLiteral("5"));
    EXPECT_EQ(payStatusOf(entry).tone, 0xFFB42A2Au) << "short: red";
    EXPECT_TRUE(payStatusOf(entry).warning);
    entry.append(QStringLiteral("0"));
    EXPECT_EQ(payStatusOf(entry).tone, 0xFF187A4Cu) << "change: green";
    EXPECT_FALSE(payStatusOf(entry).warning);
}

// The amounts lie strictly above the due: 5000 starts at 10000, not at itself. There are at most
// three, a due of 60000 gets two, and nothing due gives none.
TEST(PayQuickAmountsTest, RoundAmountsAboveTheDue)
{
    const std::pair<double, std::vector<double>> cases[] = {
        {1234.5, {2000, 5000, 10000}},
        {60000, {75000, 100000}},
        {0, {}},
        {999, {1000, 5000, 10000}},
        {5000, {10000, 25000, 50000}},
        {12.5, {1000, 5000, 10000}},
    };
    for (const auto& [due, expected] : cases)
        EXPECT_EQ(payQuickAmounts(due), expected) << due;
}

// Builds the reply the dialog reads its methods and due from. The currency field stays USD in all
// tests, yet one passes "1,500 IQD" as the formatted due and expects labels in IQD, so `formatted`
// decides how amounts are written.
Json metaWith(Json methods, double due, int precision = 2, const char* formatted = "$30.00")
{
    return Json{{"payment_methods", std::move(methods)},
                {"order", {{"id", 77}, {"currency", "USD"},
                           {"due_amount", {{"amount", due}, {"formatted", formatted}, {"precision", precision}}}}}};
}

// The display name is the id with underscores turned into spaces, so gift_card is shown as "gift
// card". The order of the ids is kept.
Json methodsOf(std::initializer_list<const char*> ids)
{
    Json methods = Json::array();
    for (const char* id : ids)
        methods.push_back(Json{{"id", id}, {"name", QString::fromLatin1(id).replace(u'_', u' ').toStdString()}});
    return methods;
}

// A submission that is over as soon as it runs. The result is a by-value parameter, so it is kept
// in the coroutine's own frame however long the task lives.
QCoro::Task<std::optional<SubmitResult>> submitted(std::optional<SubmitResult> result)
{
    co_return result;
}

QCoro::Task<std::optional<SubmitResult>> failedSubmission()
{
    throw ApiException(ApiErrorKind::http, QStringLiteral("No session is open"), 422);
    // Not reached, but it is what makes this function a coroutine. Without it the exception would
    // leave the call itself instead of being stored in the task and met by whoever awaits the
    // submission.
    co_return std::nullopt;
}

// A successful submission whose reply already contains the meta, for tests that start from a
// loaded dialog and have no interest in the loading step.
PendingSubmission pendingWith(Json meta)
{
    return SharedTask<std::optional<SubmitResult>>::start(
        submitted(SubmitResult{.paymentMeta = PaymentMetaResult{.meta = std::move(meta)}, .reference = QStringLiteral("77")}));
}

// Runs the dialog as a detached task while the test goes on pressing keys. `answered` tells that
// it has closed and `answer` what it returned, so closing with nothing is not confused with still
// being open.
class PayDialogTest : public test::RegisterScreenTest {
protected:
    // Opens the dialog over the register's window; its answer lands in `answer`.
    PayDialog* open(PayDialogOptions options)
    {
        // The register is opened once per test; a second dialog in the same test reuses it.
        if (!screen)
            openScreen();
        // Cleared before the new dialog starts, otherwise closed() would be satisfied at once by
        // the previous dialog's answer.
        answered = false;
        answer.reset();
        runDetached(collect(this, std::move(options)), QStringLiteral("pay dialog test"));
        // The panel may come up a little after the task starts. On a timeout this fails the test
        // and the cast below returns null, which callers check before using the dialog.
        EXPECT_TRUE(test::waitUntil([&] { return qobject_cast<PayDialog*>(host->topPanel()) != nullptr; }));
        return qobject_cast<PayDialog*>(host->topPanel());
    }
    // The options are taken by value so that they live in the coroutine's frame: open() returns
    // long before the dialog is closed. `self` is a plain pointer, so the fixture has to outlive
    // the dialog.
    static QCoro::Task<> collect(PayDialogTest* self, PayDialogOptions options)
    {
        QCoro::Task<std::optional<PaymentResult>> asking = showPayDialog(*self->container, self->screen, std::move(options));
        // The answer is stored before the flag is raised, so a test woken by the flag finds the
        // answer in place.
        self->answer = co_await std::move(asking);
        self->answered = true;
    }
    // Waits until the dialog has left the loading view. That includes the failed view, so this
    // alone does not prove that the meta arrived.
    PayDialog* loaded(PayDialogOptions options)
    {
        PayDialog* dialog = open(std::move(options));
        EXPECT_TRUE(dialog);
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer, hence the check and the explicit return.
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return dialog->view() != PayDialog::View::loading; }));
        QApplication::processEvents();
        return dialog;
    }
    static QString labelText(PayDialog* dialog, const char* name)
    {
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives a marker text, so it cannot pass for a label that is empty.
        return label ? label->text() : QStringLiteral("<none>");
    }
    static void keys(PayDialog* dialog, const QString& typed)
    {
        // Each character is sent as a key click of its own, through the dialog's key handling
        // rather than straight into the entry. The conversion limits the text to Latin-1
        // characters.
        for (QChar c : typed)
            QTest::keyClick(dialog, c.toLatin1());
        QApplication::processEvents();
    }
    // To be called after whatever closes the dialog. A timeout ends this helper but not the test
    // calling it, so tests that expect a payment check `answer` again themselves.
    void closed()
    {
        ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    }

    bool answered = false;
    std::optional<PaymentResult> answer;
};

// The register's checkout: the dialog shows while the order is created, the
// meta rides in on the submission's reply; Enter at once pays the due.
TEST_F(PayDialogTest, EnterRightAfterLoadingPaysTheDueInCash)
{
    // Holds the submission back until finish() is called, which gives the test a loading dialog
    // for as long as it needs one.
    auto promise = std::make_shared<Completion>();
    // The lambda captures nothing and gets the completion as a parameter. Parameters are kept in
    // the coroutine's frame, while captures stay in the lambda object and would have to outlive
    // the suspended task.
    const auto waitThenSubmit = [](std::shared_ptr<Completion> go) -> QCoro::Task<std::optional<SubmitResult>> {
        co_await Completion::wait(go);
        co_return SubmitResult{.paymentMeta = PaymentMetaResult{.meta = metaWith(methodsOf({"cash", "card"}), 30)},
                               .reference = QStringLiteral("77")};
    };
    PayDialog* dialog = open({.pendingSubmission = SharedTask<std::optional<SubmitResult>>::start(waitThenSubmit(promise))});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->view(), PayDialog::View::loading);
    EXPECT_EQ(labelText(dialog, "pay_loading_text"), QStringLiteral("Preparing the order\u2026"));
    // Both keys arrive while the order is still being prepared. Escape must not close the dialog,
    // and the 5 must leave no trace: once loaded, the amount is still the due of 30.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_5);
    QApplication::processEvents();
    EXPECT_FALSE(answered) << "no way out while it loads; keys wait";
    promise->finish();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->view() == PayDialog::View::loaded; }));
    // The meta gives "$30.00", but the dialog writes amounts its own way, with a space after the
    // sign and no trailing zeros.
    EXPECT_EQ(labelText(dialog, "pay-due"), QStringLiteral("$ 30"));
    EXPECT_EQ(labelText(dialog, "pay-amount"), QStringLiteral("$ 30"));
    EXPECT_EQ(labelText(dialog, "pay-status"), QStringLiteral("Exact \u2014 no change"));
    EXPECT_EQ(labelText(dialog, "pay-status-value"), QStringLiteral("$ 0"));
    EXPECT_TRUE(dialog->methodTile(QStringLiteral("cash"))->isChecked());
    EXPECT_EQ(dialog->payButton()->text(), QStringLiteral("Pay $ 30"));
    QTest::keyClick(dialog, Qt::Key_Return);
    closed();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->mode, QStringLiteral("full"));
    // Nothing was typed, so cash counts as received in exactly the due and the change is 0, not
    // empty.
    EXPECT_EQ(answer->cashGiven, 30.0);
    EXPECT_EQ(answer->change, 0.0);
    EXPECT_TRUE(answer->withPrint);
    EXPECT_EQ(answer->payments, Json::parse(R"([{"method":"cash","amount":30.0,"transaction_id":null,"gift_card_code":null}])"));
    // A tap outside would not have closed it: the checkout's dialog stays.
}

// Keys, chips and tiles on a dialog as the cashier drives it.
TEST_F(PayDialogTest, KeyboardKeypadChipsAndMethodsDriveTheEntry)
{
    PayDialog* dialog = loaded({.pendingSubmission = pendingWith(metaWith(methodsOf({"cash", "card", "gift_card"}), 1234.5,
                                                                          2, "$1,234.50"))});
    ASSERT_TRUE(dialog);
    // Chip 0 is the exact amount, so the round amounts 2,000, 5,000 and 10,000 sit at 1 to 3.
    ASSERT_EQ(dialog->quickChips().size(), 4u) << "Exact and three round amounts";
    EXPECT_EQ(dialog->quickChips()[1]->text(), QStringLiteral("$ 2,000"));
    EXPECT_EQ(dialog->quickChips()[3]->text(), QStringLiteral("$ 10,000"));
    keys(dialog, QStringLiteral("2,5"));  // a comma is the point
    EXPECT_EQ(dialog->entry().text(), QStringLiteral("2.5"));
    // Three keys for the three characters of "2.5": Delete takes one off the end just as Backspace
    // does.
    QTest::keyClick(dialog, Qt::Key_Backspace);
    QTest::keyClick(dialog, Qt::Key_Delete);
    QTest::keyClick(dialog, Qt::Key_Backspace);
    EXPECT_EQ(dialog->entry().text(), QString());
    EXPECT_EQ(labelText(dialog, "pay-status"), QStringLiteral("Enter the amount received"));
    // An emptied entry is no longer the untouched due: the button is disabled and Enter does
    // nothing, whereas Enter right after loading would have paid.
    EXPECT_FALSE(dialog->payButton()->isEnabled());
    EXPECT_EQ(dialog->payButton()->text(), QStringLiteral("Enter an amount"));
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_FALSE(answered) << "Enter pays only an amount";
    // The numeric keypad's digits and point.
    QTest::keyClick(dialog, Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(dialog, Qt::Key_0, Qt::KeypadModifier);
    QTest::keyClick(dialog, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(dialog, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(dialog->entry().text(), QStringLiteral("10.5"));
    EXPECT_EQ(labelText(dialog, "pay-status"), QStringLiteral("Short \u2014 remaining"));
    // 1234.5 - 10.5 = 1224, what remains to be paid.
    EXPECT_EQ(labelText(dialog, "pay-status-value"), QStringLiteral("$ 1,224"));
    EXPECT_TRUE(dialog->payButton()->text().contains(QStringLiteral("Partial payment")));
    // The on-screen keys, left to right also in Arabic.
    test::RegisterScreenTest::tap(dialog->keypad()->key(QStringLiteral("backspace")));
    test::RegisterScreenTest::tap(dialog->keypad()->key(QStringLiteral("9")));
    // The backspace took the 5 and left "10.", so the 9 lands after the point.
    EXPECT_EQ(dialog->entry().text(), QStringLiteral("10.9"));
    // The chip replaces "10.9" instead of adding to it, and the change becomes 2000 - 1234.5 =
    // 765.5.
    test::RegisterScreenTest::tap(dialog->quickChips()[1]);
    EXPECT_EQ(labelText(dialog, "pay-amount"), QStringLiteral("$ 2,000"));
    EXPECT_EQ(labelText(dialog, "pay-status"), QStringLiteral("Change due"));
    EXPECT_EQ(labelText(dialog, "pay-status-value"), QStringLiteral("$ 765.5"));
    // A card pays what was keyed; the chips are cash's.
    test::RegisterScreenTest::tap(dialog->methodTile(QStringLiteral("card")));
    // Changing the method keeps the 2,000 already entered. What was change under cash is now an
    // overpayment, and the amount chips are hidden.
    EXPECT_FALSE(dialog->quickChips()[0]->isVisible());
    EXPECT_EQ(labelText(dialog, "pay-status"), QStringLiteral("Overpayment"));
    EXPECT_EQ(labelText(dialog, "pay_amount_caption"), QStringLiteral("AMOUNT TO CHARGE"));
    test::RegisterScreenTest::tap(dialog->printSwitch());
    EXPECT_EQ(labelText(dialog, "pay_print_state"), QStringLiteral("Off \u2014 no receipt"));
    test::RegisterScreenTest::tap(dialog->payButton());
    closed();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->mode, QStringLiteral("full"));
    // Empty rather than 0, since a card hands nothing back.
    EXPECT_FALSE(answer->cashGiven);
    EXPECT_FALSE(answer->change);
    EXPECT_FALSE(answer->withPrint);
    EXPECT_EQ(answer->payments[0]["method"], "card");
    // The full 2,000 is charged and not cut down to the due of 1,234.5, as cash would be.
    EXPECT_EQ(answer->payments[0]["amount"], 2000.0);
}

TEST_F(PayDialogTest, PrecisionZeroOffersDoubleZeroAndDropsThePoint)
{
    PayDialog* dialog = loaded({.pendingSubmission = pendingWith(metaWith(methodsOf({"cash"}), 1500, 0, "1,500 IQD"))});
    ASSERT_TRUE(dialog);
    // key() gives null for a key the keypad does not have, so these two lines check that "00" is
    // there and the point is not.
    EXPECT_TRUE(dialog->keypad()->key(QStringLiteral("00")));
    EXPECT_FALSE(dialog->keypad()->key(QStringLiteral(".")));
    // The physical keyboard still has a point and a comma, and both must be ignored here. The 2 is
    // left alone, and "00" makes it 200.
    keys(dialog, QStringLiteral("2.,"));
    test::RegisterScreenTest::tap(dialog->keypad()->key(QStringLiteral("00")));
    EXPECT_EQ(dialog->entry().text(), QStringLiteral("200"));
    EXPECT_EQ(labelText(dialog, "pay-amount"), QStringLiteral("200 IQD"));
    EXPECT_EQ(labelText(dialog, "pay-due"), QStringLiteral("1,500 IQD"));
}

// No cash among the methods: no tile is chosen, yet cash's rules hold until one is.
TEST_F(PayDialogTest, MethodsLayOutByTheirCountAndCashRulesHoldWithoutACashTile)
{
    PayDialog* four = loaded({.pendingSubmission = pendingWith(metaWith(methodsOf({"card", "bank_transfer", "mobile_wallet", "gift_card"}), 30))});
    ASSERT_TRUE(four);
    // Four methods are laid out in two columns, five in three, as the second dialog below shows.
    EXPECT_EQ(four->methodColumns(), 2);
    for (QAbstractButton* tile : four->methodTiles())
        EXPECT_FALSE(tile->isChecked());
    EXPECT_TRUE(four->quickChips()[0]->isVisible()) << "still cash";
    EXPECT_EQ(labelText(four, "pay_amount_caption"), QStringLiteral("AMOUNT RECEIVED"));
    // Escape was ignored during loading but closes a loaded dialog, leaving `answer` empty.
    QTest::keyClick(four, Qt::Key_Escape);
    closed();
    EXPECT_FALSE(answer) << "Escape closes a loaded dialog with nothing";

    PayDialog* five = loaded({.pendingSubmission = pendingWith(metaWith(methodsOf({"cash", "card", "bank_transfer", "mobile_wallet", "other"}), 30))});
    ASSERT_TRUE(five);
    EXPECT_EQ(five->methodColumns(), 3);
    test::RegisterScreenTest::tap(five->headerCloseButton());
    closed();
    EXPECT_FALSE(answer);
}

// The meta's failures: the dialog says so and can only be closed.
TEST_F(PayDialogTest, AFailedLoadShowsItsTextAndClosesWithNothing)
{
    // The options are made by a function so that a case's submission starts when its turn comes,
    // not when the table is built.
    struct Case {
        const char* name;
        std::function<PayDialogOptions(PayDialogTest&)> options;
        const char* text;
    };
    const Case cases[] = {
        {"the submission failed", [](PayDialogTest&) {
             return PayDialogOptions{.pendingSubmission = SharedTask<std::optional<SubmitResult>>::start(failedSubmission())};
         }, "Payment(http, 422): No session is open"},
        {"nothing was submitted", [](PayDialogTest&) {
             // The submission finishes without an error but also without a result. There is no
             // HTTP status to report, so the text has null in its place.
             return PayDialogOptions{.pendingSubmission = SharedTask<std::optional<SubmitResult>>::start(submitted(std::nullopt))};
         }, "Payment(http, null): Check the cart before retrying."},
        {"the meta in the reply failed", [](PayDialogTest&) {
             // Here the order was created and has a reference; what failed is the meta, and the
             // reply carries that error in its stead.
             SubmitResult result{.paymentMeta = PaymentMetaResult{.failure = ApiException(ApiErrorKind::server, QStringLiteral("Server Error"), 500)},
                                 .reference = QStringLiteral("77")};
             return PayDialogOptions{.pendingSubmission = SharedTask<std::optional<SubmitResult>>::start(submitted(result))};
         }, "Payment(server, 500): Server Error"},
        {"the cloud has no such order", [](PayDialogTest&) {
             // No submission at all: the dialog asks the cloud by reference, and the 404 comes
             // from that request.
             return PayDialogOptions{.orderReference = QStringLiteral("9999")};
         }, "Payment(http, 404): Order not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses open() rather than loaded(), because the wait below must be for the failed view in
        // particular and not for any end of loading.
        PayDialog* dialog = open(c.options(*this));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::waitUntil([&] { return dialog->view() == PayDialog::View::failed; }));
        EXPECT_EQ(dialog->failureText(), QString::fromUtf8(c.text));
        test::RegisterScreenTest::tap(dialog->failureCloseButton());
        closed();
        EXPECT_FALSE(answer);
    }
}

// An order card's dialog: the meta comes from the cloud, and a tap beside it closes it.
TEST_F(PayDialogTest, AnExistingOrdersMetaComesFromTheCloudAndATapOutsideCloses)
{
    openScreen();
    const Json order = cloud::order_state::addOrder(
        cloud.state(), {{"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}}})}});
    // The dialog takes the order's numeric id as text, and the same text appears in the path of
    // the request checked below.
    const QString id = QString::number(order["id"].get<qint64>());
    PayDialog* dialog = open({.orderReference = id});
    ASSERT_TRUE(dialog);
    // Another text than for a submission, since this order exists already and is merely being
    // looked up.
    EXPECT_EQ(labelText(dialog, "pay_loading_text"), QStringLiteral("Loading payment details"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->view() == PayDialog::View::loaded; }));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/") + id + QStringLiteral("/payments/meta")).size(), 1);
    // Two burgers at 9.5 make 19.
    EXPECT_EQ(dialog->entry().due(), 19.0);
    EXPECT_EQ(dialog->methodTiles().size(), 3u);
    // Clicks the widget behind the dialog, 3 pixels from its corner and so beside the dialog
    // itself. In this dialog that counts as closing without a payment.
    QTest::mouseClick(host->openPanels().back()->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    closed();
    EXPECT_FALSE(answer);
}

TEST_F(PayDialogTest, WideFromAWindowOf860ElseNarrowWithTheKeypadInThePane)
{
    PayDialog* dialog = loaded({.pendingSubmission = pendingWith(metaWith(methodsOf({"cash", "card"}), 30))});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isWide());
    EXPECT_LE(dialog->width(), 800);
    // The keypad's left edge in the dialog's own coordinates. Past the middle means it has a
    // column of its own; after the resize the same measure must fall in the left half.
    const int wideKeys = dialog->keypad()->mapTo(dialog, QPoint()).x();
    EXPECT_GT(wideKeys, dialog->width() / 2) << "beside the money pane";
    resizeWindow(820, 800);
    // The layout may switch some time after the window is resized, so it is polled before any
    // geometry is read.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isWide(); }));
    QApplication::processEvents();
    EXPECT_LE(dialog->width(), 460);
    EXPECT_LT(dialog->keypad()->mapTo(dialog, QPoint()).x(), dialog->width() / 2) << "inside the pane";
}

// Both layouts, cash and card, English and Arabic.
TEST_F(PayDialogTest, Screenshots)
{
    for (const char* lang : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(lang));
        for (const bool wide : {true, false}) {
            // Both widths stay well clear of the 860 limit: 1280 gives the wide layout and 820 the
            // narrow one.
            resizeWindow(wide ? 1280 : 820, 860);
            for (const char* method : {"cash", "card"}) {
                PayDialog* dialog = loaded({.pendingSubmission = pendingWith(metaWith(
                                                methodsOf({"cash", "card", "gift_card"}), 1234.5, 2, "$1,234.50"))});
                ASSERT_TRUE(dialog);
                dialog->selectMethod(QString::fromLatin1(method));
                // The amounts give two different pictures on a due of 1,234.5: cash of 2000 shows
                // change of 765.5, and a card with 1000 is short by 234.5.
                keys(dialog, method == std::string("cash") ? QStringLiteral("2000") : QStringLiteral("1000"));
                const QString name = QStringLiteral("pay_dialog_%1_%2_%3")
                                         .arg(wide ? QStringLiteral("wide") : QStringLiteral("narrow"),
                                              QString::fromLatin1(method), QString::fromLatin1(lang));
                EXPECT_FALSE(shoot(name).isEmpty());
                dialog->dismiss();
                // Waits for this dialog to finish before the next one is opened, since open()
                // takes the first pay dialog it finds on top and could otherwise return the old
                // one.
                closed();
            }
        }
    }
}

}  // namespace
