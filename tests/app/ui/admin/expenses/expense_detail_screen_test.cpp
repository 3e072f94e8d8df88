/*
 * Checks the page of a single expense and its payment dialog against a scripted cloud whose
 * delayed replies follow a manual clock. open() shows the page, with or without the row a list
 * would hand over, and settle() waits for its load; openDialog() and submit() then take a payment
 * through to the POST. The tests read widgets by object name and compare them with the store, the
 * request log and the host's notices. Several depend on the order of replies, so they wait until a
 * request has arrived before they advance the clock. A page must be dismissed and its task
 * finished before the next one is opened in the same test.
 */
#include "ui/admin/expenses/expense_detail_screen.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "async/manual_clock.h"
#include "cloud/expense_endpoints.h"
#include "data/expenses/expense_page.h"
#include "data/expenses/expense_values.h"
#include "data/user_permissions.h"
#include "ui/admin/expenses/payment_source_field.h"
#include "ui/admin/expenses/record_payment_dialog.h"
#include "ui/widgets/elided_label.h"

namespace tillora::expenses {
namespace {

using namespace std::chrono_literals;
using cloud::CloudReply;
using test::typeText;

// Built before the stand-in and gone after it: its connections keep timers on it.
struct HeldClock {
    // Replies scripted with after() stay out until a test calls advance(), so no test really waits
    // for seconds.
    ManualClock clock;
};

// Bases are built in the order written and destroyed in reverse, so HeldClock has to stay first.
class ExpenseDetailTest : public HeldClock, public test::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        signInOwner();
    }
    void TearDown() override
    {
        // The task belongs to a page on the host, so it is dropped while the fixture still stands.
        opened.reset();
        FormFixture::TearDown();
    }

    // The listed row of the expense `id`, as the list hands it over.
    Json row(qint64 id)
    {
        // Works on a copy, so the store keeps its payments. Without them in the row, the page can
        // show payments only after its own load.
        Json record = *cloud::expense_state::find(cloud.state(), id);
        record.erase("payments");
        return record;
    }
    // Shows the page and returns before its load has finished. `listed` is what can be seen until
    // then; with nullopt the page starts with nothing to show.
    ExpenseDetailScreen* open(qint64 id, std::optional<Json> listed)
    {
        page = new ExpenseDetailScreen(*container, id, std::move(listed));
        // showPage() gives a task that lasts until the page closes. It is kept in a member so that
        // a test can dismiss the page and then run the task to its end.
        opened = std::make_unique<QCoro::Task<std::optional<bool>>>(host->showPage(page.data()));
        QApplication::processEvents();
        return page;
    }
    void settle()
    {
        // An ASSERT in a helper leaves only the helper: after a timeout the test carries on, with
        // the failure recorded.
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        QApplication::processEvents();
    }
    // Has no /api/v1/ in front, which is the form scriptApi() takes; the helpers that search the
    // log add the prefix.
    QString path(qint64 id) const { return QStringLiteral("accounting/expenses/%1").arg(id); }
    int gets(qint64 id) const
    {
        return int(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + path(id)).size());
    }
    // Gives null when there is no such widget, so callers assert on it before using a part that
    // may be absent.
    template <class W>
    W* part(const QString& name) const
    {
        return page->findChild<W*>(name);
    }
    // A missing widget and a hidden one both give false, so a test need not know whether the page
    // removes a part or hides it.
    bool shows(const QString& name) const
    {
        auto* widget = page->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(page);
    }
    QString text(const QString& name) const
    {
        auto* label = part<QLabel>(name);
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }
    // A figure without its direction marks.
    QString figure(const QString& name) const
    {
        // U+2066 and U+2069 are the Unicode marks that isolate a left-to-right run. They are
        // invisible but would make a comparison with "25.00 SAR" fail.
        QString shown = text(name);
        shown.remove(QChar(0x2066)).remove(QChar(0x2069));
        return shown;
    }
    QString title() const { return page->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->text(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result is
    // null if no dialog came up.
    RecordPaymentDialog* openDialog()
    {
        // The button waits for the rights, which load beside the expense.
        EXPECT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("expense_record_payment")); }));
        QTest::mouseClick(part<QPushButton>(QStringLiteral("expense_record_payment")), Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return qobject_cast<RecordPaymentDialog*>(host->topPanel()); }));
        return qobject_cast<RecordPaymentDialog*>(host->topPanel());
    }
    // Returns without waiting for the cloud. Input errors can be read at once, but a reply has to
    // be waited for.
    static void submit(RecordPaymentDialog* dialog)
    {
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    QList<cloud::CloudRequest> paymentPosts(qint64 id) const
    {
        return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/") + path(id) + QStringLiteral("/payments"));
    }
    // A record as the cloud could answer it, with its reference to tell it apart.
    Json record(qint64 id, const char* reference)
    {
        Json made = *cloud::expense_state::find(cloud.state(), id);
        made["reference"] = reference;
        // Without a category the page's title is the bare reference, so title() tells which reply
        // is on view.
        made["category"] = Json();
        return made;
    }

    QPointer<ExpenseDetailScreen> page;
    // Held by pointer because a test may open several pages: the task is moved out to be run, then
    // reset() makes room for the next.
    std::unique_ptr<QCoro::Task<std::optional<bool>>> opened;
};

// Seeded: 34 is unpaid (no payments), 35 partly paid with one payment, 33 paid.
constexpr qint64 kUnpaid = 34;
constexpr qint64 kPartly = 35;
constexpr qint64 kPaid = 33;

// The row fills the title and the figures at once, while the payments wait for the load.
TEST_F(ExpenseDetailTest, TheListedRowShowsAtOnceAndTheLoadedRecordReplacesIt)
{
    // Holding the reply for 5 seconds of the manual clock keeps the loading state in place long
    // enough to be checked.
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::json(200, {}).after(5s).afterTheRoute());
    Json listed = row(kPartly);
    open(kPartly, listed);
    EXPECT_EQ(title(), _titleOf(listed));
    EXPECT_FALSE(figure(QStringLiteral("expense_detail_total")).isEmpty());
    EXPECT_EQ(figure(QStringLiteral("expense_detail_total")), QString::fromStdString(listed["total"]["formatted"].get<std::string>()));
    EXPECT_TRUE(shows(QStringLiteral("expense_payments_loading")));
    EXPECT_FALSE(page->isLoaded());

    ASSERT_TRUE(test::waitUntil([&] { return gets(kPartly) == 1; }));  // its delay runs from its arrival
    clock.advance(5s);
    settle();
    EXPECT_TRUE(page->isLoaded());
    EXPECT_FALSE(shows(QStringLiteral("expense_payments_loading")));
    EXPECT_TRUE(shows(QStringLiteral("expense_payment.0")));
    ASSERT_TRUE(part<ElidedLabel>(QStringLiteral("expense_payment.0.source")));
    EXPECT_EQ(part<ElidedLabel>(QStringLiteral("expense_payment.0.source"))->text(), "Administration");
    EXPECT_EQ(figure(QStringLiteral("expense_detail_paid")),
              QString::fromStdString(listed["paid_amount"]["formatted"].get<std::string>()));
}

TEST_F(ExpenseDetailTest, FactsShowOnlyWhatTheExpenseHolds)
{
    // A small record with two traps: a tax of "0.00", sent as a string, must count as no tax, and
    // the second payment names a source the page does not know.
    Json bare = {{"id", 9},
                 {"category", {{"name", "Rent"}}},
                 {"amount", {{"formatted", "100.00 SAR"}, {"amount", 100}}},
                 {"tax_amount", {{"formatted", "0.00 SAR"}, {"amount", "0.00"}}},
                 {"expense_date", "2026-12-01"},
                 {"source", "administration"},
                 {"created_at", "2026-12-01 09:30"},
                 {"payments", Json::array({{{"amount", {{"formatted", "10.00 SAR"}}}, {"source", "administration"}},
                                           {{"amount", {{"formatted", "5.00 SAR"}}}, {"source", "elsewhere"}}})}};
    // The reply is scripted, so expense 9 need not exist in the store; for the same reason there
    // is no row to pass to open().
    cloud.scriptApi(QStringLiteral("GET"), path(9), CloudReply::json(200, bare));
    open(9, std::nullopt);
    settle();
    for (const char* key : {"Amount", "Category", "Expense date", "Payment source", "Created"})
        EXPECT_TRUE(shows(QStringLiteral("expense_fact.") + QLatin1String(key))) << key;
    // "Tax amount" is in the record but zero, so it is left out like the facts that are absent
    // altogether.
    for (const char* key : {"Tax amount", "Supplier", "Branch", "Due date", "Payment method", "Reference", "Notes", "Approved by"})
        EXPECT_FALSE(shows(QStringLiteral("expense_fact.") + QLatin1String(key))) << key;
    EXPECT_EQ(text(QStringLiteral("expense_fact.Payment source")), "Administration");
    ASSERT_TRUE(part<ElidedLabel>(QStringLiteral("expense_payment.0.source")));
    EXPECT_EQ(part<ElidedLabel>(QStringLiteral("expense_payment.0.source"))->text(), "Administration");
    EXPECT_TRUE(shows(QStringLiteral("expense_payment.0.building_icon")));
    EXPECT_TRUE(shows(QStringLiteral("expense_payment.0.source")));
    // An unknown source gets neither a name nor an icon, rather than showing its raw value
    // "elsewhere".
    EXPECT_FALSE(shows(QStringLiteral("expense_payment.1.source")));
    EXPECT_FALSE(shows(QStringLiteral("expense_payment.1.building_icon")));
    EXPECT_FALSE(shows(QStringLiteral("expense_record_payment"))) << "nothing is due";
}

// Either the receive_payment or the approve right is enough, but just seeing expenses is not. Full
// rights do not help either once nothing is due. A case without keys stands for all rights.
TEST_F(ExpenseDetailTest, TheButtonNeedsTheRightAndSomethingDue)
{
    const struct {
        std::optional<QStringList> keys;
        qint64 id;
        bool shown;
    } cases[] = {
        {std::nullopt, kUnpaid, true},
        {QStringList{"admin.expenses.receive_payment"}, kUnpaid, true},
        {QStringList{"admin.expenses.approve"}, kPartly, true},
        {QStringList{"admin.expenses.index", "admin.expenses.show"}, kUnpaid, false},
        {std::nullopt, kPaid, false},
    };
    for (const auto& c : cases) {
        signInWith(c.keys);
        // The rights are loaded before the page opens, so a missing button means a refusal and not
        // a load still under way.
        loadedPermissions();
        open(c.id, row(c.id));
        settle();
        EXPECT_EQ(shows(QStringLiteral("expense_record_payment")), c.shown) << c.id << " " << (c.keys ? c.keys->join(u',').toStdString() : "all");
        // Dismissing ends the page and running the task lets it finish; only then may open() put a
        // new page and task in the same members.
        page->dismiss();
        test::runTask(std::move(*opened));
        opened.reset();
    }
    // Nothing due: "Due" is green.
    open(kPaid, row(kPaid));
    settle();
    // rgba() puts the alpha first, so the leading FF means fully opaque.
    EXPECT_EQ(part<QLabel>(QStringLiteral("expense_detail_due"))->palette().color(QPalette::WindowText).rgba(), 0xFF187A4Cu);
    page->dismiss();
    test::runTask(std::move(*opened));
    opened.reset();

    // While the rights load, nobody sees it.
    cloud.clearRequests();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), CloudReply::json(200, {}).after(5s).afterTheRoute());
    // Makes the rights load again, this time with the delayed reply scripted just above; the other
    // way round the delay could be missed.
    container->invalidate(userPermissionsProvider);
    open(kUnpaid, row(kUnpaid));
    // Waits for the expense alone. The rights are still out, which is the state the next two
    // checks need.
    settle();
    EXPECT_FALSE(page->mayRecordPayment());
    EXPECT_FALSE(shows(QStringLiteral("expense_record_payment")));
    // The delay counts from the request's arrival, so advancing the clock earlier would leave the
    // reply waiting.
    ASSERT_TRUE(test::waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/me")).isEmpty();
    }));
    clock.advance(5s);
    // The button appears on the page already open: it follows the rights when they come.
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("expense_record_payment")); }));
}

// Goes from local checks, which send nothing, to refusals by the cloud. A refusal naming the
// amount goes under that field, and one naming the method becomes the general error; the dialog
// stays open in both cases.
TEST_F(ExpenseDetailTest, TheDialogChecksTheAmountAndTheSourceAndSendsTheBody)
{
    Json& stored = *cloud::expense_state::find(cloud.state(), kUnpaid);
    // Changed before row() copies the record, so the row and the load agree on a due amount of 40.
    // That makes 40.01 just too much.
    stored["due_amount"] = cloud::expense_state::money(40, 1);
    open(kUnpaid, row(kUnpaid));
    settle();
    RecordPaymentDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(test::waitUntil([&] { return dialog->amountInput()->hasFocus(); }));
    EXPECT_EQ(dialog->sourceField()->chosen(), std::nullopt) << "the user must choose";
    EXPECT_EQ(dialog->methodInput()->currentData().toString(), "cash");

    // Both fields are checked in one go, so the user sees the two errors together.
    submit(dialog);
    EXPECT_EQ(dialog->amountError(), "Enter a valid amount");
    EXPECT_EQ(dialog->sourceField()->errorText(), "Choose the payment source");
    typeText(dialog->amountInput(), QStringLiteral("40.01"));
    submit(dialog);
    EXPECT_EQ(dialog->amountError(), "More than the amount due");
    // Emptied first, so that the field holds 10 alone and not what was typed before.
    dialog->amountInput()->clear();
    typeText(dialog->amountInput(), QStringLiteral("10"));
    submit(dialog);
    EXPECT_EQ(dialog->amountError(), "");
    EXPECT_EQ(dialog->sourceField()->errorText(), "Choose the payment source");
    // Three submits so far, and none may have reached the cloud.
    EXPECT_TRUE(paymentPosts(kUnpaid).isEmpty());

    QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("cashier_drawer")), Qt::LeftButton);
    EXPECT_EQ(dialog->sourceField()->hintText(), "Money leaves the open cashier drawer.");
    EXPECT_EQ(dialog->sourceField()->errorText(), "");
    QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("administration")), Qt::LeftButton);
    EXPECT_EQ(dialog->sourceField()->hintText(), "Management pays — the drawer is untouched.");
    // Back to the drawer, so the body below must carry the last choice and not an earlier one.
    QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("cashier_drawer")), Qt::LeftButton);
    // A refusal of the amount shows under it, and the dialog stays.
    cloud.scriptApi(QStringLiteral("POST"), path(kUnpaid) + QStringLiteral("/payments"),
                    CloudReply::invalid("amount", "The drawer holds less than that."));
    submit(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
    EXPECT_EQ(dialog->amountError(), "The drawer holds less than that.");
    EXPECT_EQ(dialog->errorText(), "");
    ASSERT_EQ(paymentPosts(kUnpaid).size(), 1);
    // Parsing and dumping evens out spacing but keeps types and values: the amount is the number
    // 10, not a string. Notes were left empty, so the body has no "notes" key.
    EXPECT_EQ(Json::parse(paymentPosts(kUnpaid).front().body.toStdString()).dump(),
              R"({"amount":10,"method":"cash","source":"cashier_drawer"})");
    EXPECT_FALSE(host->notices()->current());

    // Another refusal is the general error.
    cloud.scriptApi(QStringLiteral("POST"), path(kUnpaid) + QStringLiteral("/payments"),
                    CloudReply::invalid("method", "The selected method is invalid."));
    submit(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
    EXPECT_EQ(dialog->errorText(), "The selected method is invalid.");

    // Cancel sends nothing more and says nothing.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Once the dialog is gone, the top panel may be the page itself or nothing; either means it
    // has closed.
    ASSERT_TRUE(test::waitUntil([&] { return !host->topPanel() || host->topPanel() == page; }));
    // The two POSTs are the two refused submits, so cancelling added none.
    EXPECT_EQ(paymentPosts(kUnpaid).size(), 2);
    EXPECT_FALSE(host->notices()->current());
}

// The POST's reply is the whole expense, so the page draws it directly. The list is a separate
// page in the container and has to be loaded again to show the new paid amount.
TEST_F(ExpenseDetailTest, ARecordedPaymentShowsTheRepliesFiguresAndRefreshesTheList)
{
    const ExpensesPageKey first;
    // Keeps the list's first page listened to for the whole test, as it would be with the list
    // open under this page.
    const state::Subscription list = container->listen(expensesPageProvider(first), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(expensesPageProvider(first)).isData(); }));
    const auto listedPaid = [&] {
        for (const Json& listed : container->read(expensesPageProvider(first)).requireValue().items) {
            if (listed["id"] == kUnpaid)
                return listed["paid_amount"]["amount"].get<double>();
        }
        // A value no expense here can have, so a row missing from the page is not mistaken for one
        // with nothing paid.
        return -1.0;
    };
    ASSERT_EQ(listedPaid(), 0);

    open(kUnpaid, row(kUnpaid));
    settle();
    EXPECT_TRUE(shows(QStringLiteral("expense_payments_empty")));
    RecordPaymentDialog* dialog = openDialog();
    typeText(dialog->amountInput(), QStringLiteral("25"));
    QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("administration")), Qt::LeftButton);
    FormFixture::choose(dialog->methodInput(), 3);  // Cheque
    typeText(dialog->notesInput(), QStringLiteral("first part"));
    submit(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("expense_payment.0")); }));
    EXPECT_EQ(figure(QStringLiteral("expense_detail_paid")), "25.00 SAR");
    EXPECT_EQ(figure(QStringLiteral("expense_payment.0.amount")), "25.00 SAR");
    EXPECT_EQ(text(QStringLiteral("expense_payment.0.method")), "Cheque");
    EXPECT_TRUE(text(QStringLiteral("expense_payment.0.subtitle")).endsWith(QStringLiteral("first part")));
    // The same shape as a body without notes, with "notes" added at the end.
    EXPECT_EQ(Json::parse(paymentPosts(kUnpaid).front().body.toStdString()).dump(),
              R"({"amount":25,"method":"cheque","source":"administration","notes":"first part"})");
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, "Payment recorded");
    EXPECT_TRUE(page->isLoaded());
    EXPECT_EQ(gets(kUnpaid), 1) << "the reply is the expense: no reload";
    ASSERT_TRUE(test::waitUntil([&] { return listedPaid() == 25; })) << "the list under the page is current";
}

// A success may come back with no body, with a list, or with just a message. None of these holds
// an expense, so the page must keep its figures, still report the payment and fetch the record
// itself.
TEST_F(ExpenseDetailTest, APaymentReplyWithoutAnIdKeepsTheExpenseAndLoadsItAgain)
{
    open(kUnpaid, row(kUnpaid));
    settle();
    const QString before = title();
    for (CloudReply reply : {CloudReply::empty(201), CloudReply::json(201, Json::array({1, 2})),
                             CloudReply::json(200, Json{{"message", "Payment recorded."}})}) {
        cloud.scriptApi(QStringLiteral("POST"), path(kUnpaid) + QStringLiteral("/payments"), reply);
        // Counted anew in each round, so the wait below asks for one more load than before this
        // payment.
        const int loads = gets(kUnpaid);
        RecordPaymentDialog* dialog = openDialog();
        typeText(dialog->amountInput(), QStringLiteral("5"));
        QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("cashier_drawer")), Qt::LeftButton);
        submit(dialog);
        ASSERT_TRUE(test::waitUntil([&] { return gets(kUnpaid) == loads + 1; }));
        settle();
        EXPECT_EQ(title(), before);
        EXPECT_FALSE(figure(QStringLiteral("expense_detail_total")).isEmpty()) << "not blanked";
        ASSERT_TRUE(host->notices()->current());
        EXPECT_EQ(host->notices()->current()->text, "Payment recorded");
        // Without this, the next round could pass on the notice left by this one.
        host->notices()->clearNotices();
    }
}

// What a failed load does depends on what is already there: a row stays with an error in the
// payments part, a loaded record stays as it is, and with neither the error pane takes the page.
TEST_F(ExpenseDetailTest, AFailedFirstLoadKeepsTheRowOrShowsThePane)
{
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::json(500, Json{{"message", "Server Error"}}));
    open(kPartly, row(kPartly));
    settle();
    EXPECT_EQ(title(), _titleOf(row(kPartly)));
    EXPECT_EQ(text(QStringLiteral("expense_payments_error")), "Could not load payments");
    // The scripted failure was used up by the first load, so the retry gets the stored record.
    QTest::mouseClick(part<QPushButton>(QStringLiteral("expense_payments_retry")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->isLoaded(); }));
    settle();
    EXPECT_TRUE(shows(QStringLiteral("expense_payment.0")));
    // A failed reload after a good one keeps what is shown.
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::json(500, Json{{"message", "Server Error"}}));
    QTest::mouseClick(part<QToolButton>(QStringLiteral("expense_detail_refresh")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(shows(QStringLiteral("expense_payment.0")));
    page->dismiss();
    test::runTask(std::move(*opened));
    opened.reset();

    // Without a row: the pane, with the error's text form.
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::json(500, Json{{"message", "Server Error"}}));
    open(kPartly, std::nullopt);
    // With no row and no reply yet, there is nothing to name the page by but the general word.
    EXPECT_EQ(title(), "Expense");
    settle();
    EXPECT_TRUE(text(QStringLiteral("expense_detail_error")).contains(QStringLiteral("Server Error")));
    QTest::mouseClick(part<QPushButton>(QStringLiteral("expense_detail_retry")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->isLoaded(); }));
    EXPECT_EQ(title(), _titleOf(row(kPartly)));
    page->dismiss();
    test::runTask(std::move(*opened));
    opened.reset();

    // No link: the page's own sentence.
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::dropped(), -1);
    open(kPartly, std::nullopt);
    settle();
    // A lost connection gets a fixed sentence, unlike the 500 above, whose own message was shown.
    EXPECT_EQ(text(QStringLiteral("expense_detail_error")), "Expenses are online-only — connect to view them.");
}

// Two loads overlap and the one sent first is answered last. Its late reply must be ignored.
TEST_F(ExpenseDetailTest, OnlyTheNewestLoadIsShown)
{
    // Replies are handed out in the order scripted: the first request is held for 10 seconds and
    // the refresh for 1.
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::json(200, record(kPartly, "FIRST")).after(10s));
    cloud.scriptApi(QStringLiteral("GET"), path(kPartly), CloudReply::json(200, record(kPartly, "SECOND")).after(1s));
    open(kPartly, row(kPartly));
    // The first request must have arrived before the refresh is clicked, or the two replies could
    // go to the wrong loads.
    ASSERT_TRUE(test::waitUntil([&] { return gets(kPartly) == 1; }));
    QTest::mouseClick(part<QToolButton>(QStringLiteral("expense_detail_refresh")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return gets(kPartly) == 2; }));
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return title() == "SECOND"; }));
    // The first reply is still out, but it no longer counts as loading once a newer load has
    // finished.
    EXPECT_FALSE(page->isLoading());
    // Brings the total to 11 seconds, past the 10 of the first reply.
    clock.advance(10s);
    // The older reply arrives now; give it every chance to be drawn.
    for (int i = 0; i < 20; ++i) {
        // Twenty turns of 5 ms, about 100 ms in all, with a check after each so that even a brief
        // change of title is caught.
        QTest::qWait(5);
        EXPECT_EQ(title(), "SECOND");
    }
    EXPECT_TRUE(page->isLoaded());
}

// A payment's reply is newer than a load sent before it, so that load's record, taken without the
// payment, must not replace the figures.
TEST_F(ExpenseDetailTest, ALoadThatStartedBeforeAPaymentDoesNotUndoIt)
{
    cloud.scriptApi(QStringLiteral("GET"), path(kUnpaid), CloudReply::json(200, record(kUnpaid, "STALE")).after(10s));
    open(kUnpaid, row(kUnpaid));
    ASSERT_TRUE(test::waitUntil([&] { return gets(kUnpaid) == 1; }));
    // The dialog opens from the listed row, before the expense itself has loaded: the row already
    // tells that something is due.
    RecordPaymentDialog* dialog = openDialog();
    typeText(dialog->amountInput(), QStringLiteral("30"));
    QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("cashier_drawer")), Qt::LeftButton);
    submit(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return figure(QStringLiteral("expense_detail_paid")) == "30.00 SAR"; }));
    EXPECT_TRUE(page->isLoading()) << "the load that started before is still out";
    clock.advance(10s);
    settle();  // its reply has come and gone
    // The late record says nothing of the 30 paid, so this figure would change if it were drawn.
    EXPECT_EQ(figure(QStringLiteral("expense_detail_paid")), "30.00 SAR");
    EXPECT_NE(title(), "STALE");
}

// Takes the page and the filled-in dialog in both languages, left to right and right to left. An
// empty result from shoot() fails the test.
TEST_F(ExpenseDetailTest, Screenshots)
{
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        // Set before the page is opened, so that the page is built in this language.
        setLanguage(lang);
        open(kPartly, row(kPartly));
        settle();
        EXPECT_FALSE(shoot(QStringLiteral("expense_detail_") + lang).isEmpty());
        RecordPaymentDialog* dialog = openDialog();
        typeText(dialog->amountInput(), QStringLiteral("20"));
        QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("cashier_drawer")), Qt::LeftButton);
        EXPECT_FALSE(shoot(QStringLiteral("expense_record_payment_") + lang).isEmpty());
        // The dialog lies on top of the page, so it goes first. Nothing was submitted, so the
        // second language starts from the same expense.
        dialog->dismiss();
        page->dismiss();
        test::runTask(std::move(*opened));
        opened.reset();
    }
}

}  // namespace
}  // namespace tillora::expenses
