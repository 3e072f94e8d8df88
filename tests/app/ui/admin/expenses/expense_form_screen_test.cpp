#include "ui/admin/expenses/expense_form_screen.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include "app/ui/admin/form_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "async/clock.h"
#include "data/admin/iso_date.h"
#include "cloud/expense_endpoints.h"
#include "data/expenses/expense_page.h"
#include "support/json_fixture.h"
#include "support/test_source.h"
#include "ui/admin/date_field.h"
#include "ui/admin/expenses/payment_source_field.h"
#include "ui/widgets/date_picker_dialog.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora::expenses {
namespace {

using cloud::CloudReply;
using test::typeText;

// Matched against recorded requests, so it carries the full path; the scripted replies below name
// the same endpoint without the "/api/v1/" prefix.
const QString kExpensesPath = QStringLiteral("/api/v1/accounting/expenses");

// Handles one page at a time: `form` and `opened` belong to the latest open(), and the other
// helpers act on that page. Widgets are found by object name, so renaming one in the form breaks
// these tests at run time, not at compile time.
class ExpenseFormTest : public test::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        signInOwner();
    }
    void TearDown() override
    {
        // Drops a task the test never collected before the base fixture is torn down. Left to the
        // destructor, it would outlive what FormFixture::TearDown() takes away.
        opened.reset();
        FormFixture::TearDown();
    }

    ExpenseFormScreen* open()
    {
        form = new ExpenseFormScreen(*container);
        // The task is stored rather than awaited, because the page has to stay open while the test
        // works on it; result() awaits it later.
        opened = std::make_unique<QCoro::Task<std::optional<bool>>>(host->showPage(form.data()));
        // An EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
        // A form that is never drawn is reported here and the test goes on.
        EXPECT_TRUE(test::waitUntil([&] { return form->isDrawn(); }));
        QApplication::processEvents();
        return form;
    }
    std::optional<bool> result()
    {
        // Moves the task out and runs it to its end, so the page must already be finished or about
        // to finish. It works once per open(): afterwards `opened` is null until the next page is
        // shown.
        auto task = std::move(*opened);
        opened.reset();
        return test::runTask(std::move(task));
    }
    // The QPointer turns null once the form is deleted, so a vanished form counts as finished.
    // That check has to come first, before isFinished() is called on it.
    bool finished() const { return !form || form->isFinished(); }

    template <class W>
    W* part(const QString& name) const
    {
        // Searches only below the form. Panels laid over it, such as the date picker, are reached
        // through host->topPanel() instead. A missing name is recorded as a failure with the name
        // in the message.
        W* found = form->findChild<W*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    bool shows(const QString& name) const
    {
        // A missing widget counts as not shown and is no failure, unlike in part().
        // isVisibleTo(form) looks at hiding between the widget and the form only, so the answer
        // doesn't depend on the window being on screen, and a widget that is merely scrolled out
        // of view still counts as shown.
        auto* widget = form->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(form);
    }
    QString shownText(const QString& name) const
    {
        // Text left in a hidden label reads as empty, so comparing with "" means that no message
        // is showing.
        return shows(name) ? part<QLabel>(name)->text() : QString();
    }
    void click(const QString& name)
    {
        QTest::mouseClick(part<QWidget>(name), Qt::LeftButton);
        QApplication::processEvents();
    }
    void type(const QString& name, const QString& text)
    {
        auto* input = part<QLineEdit>(name);
        // Without the clear, the new text would be added to what an earlier step typed.
        input->clear();
        typeText(input, text);
        QApplication::processEvents();
    }
    // Chooses the drop-down's entry whose value is `value`.
    void chooseValue(const QString& name, const QString& value)
    {
        auto* combo = part<QComboBox>(name);
        const int index = combo->findData(value);
        // findData gives -1 for an unknown value, and entry 0 is the "—" that stands for no
        // choice, so a real choice starts at 1. The assertion leaves only this helper; the calling
        // test carries on.
        ASSERT_GE(index, 1) << name.toStdString() << " has no " << value.toStdString();
        choose(combo, index);
    }
    // Picks a day in the date field's picker.
    void pickDate(const QString& name, const QDate& day)
    {
        click(name);
        // The picker may appear only after the click has returned, so wait for it to be the top
        // panel before using it.
        ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<DatePickerDialog*>(host->topPanel()); }));
        auto* picker = qobject_cast<DatePickerDialog*>(host->topPanel());
        picker->calendar()->setSelectedDate(day);
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        // The form must be on top again before the next step, or later clicks would come while the
        // picker is still closing.
        ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == form; }));
        QApplication::processEvents();
    }
    // Fills the form as a fixture's "input" says, in the form's order.
    void fill(const Json& input)
    {
        // An absent key reads as empty. A present one must be a JSON string, amounts and ids
        // included, because value() with a string default throws on a number.
        const auto text = [&input](const char* key) { return fromUtf8(input.value(key, std::string())); };
        // Only keys present in the input are touched, so a case that leaves one out also tests the
        // form's own default for it.
        if (input.contains("amount"))
            type(QStringLiteral("expense_amount"), text("amount"));
        if (input.contains("tax"))
            type(QStringLiteral("expense_tax"), text("tax"));
        // Each key doubles as the end of the widget's name: "supplier" fills "expense_supplier".
        for (const char* key : {"category", "supplier", "branch", "payment_method"}) {
            if (input.contains(key))
                chooseValue(QStringLiteral("expense_") + QLatin1String(key), text(key));
        }
        if (input.contains("expense_date"))
            pickDate(QStringLiteral("expense_date"), QDate::fromString(text("expense_date"), Qt::ISODate));
        if (input.contains("due_date"))
            pickDate(QStringLiteral("expense_due_date"), QDate::fromString(text("due_date"), Qt::ISODate));
        if (input.contains("reference"))
            type(QStringLiteral("expense_reference"), text("reference"));
        // Set directly, since type() handles only QLineEdit.
        if (input.contains("notes"))
            part<QPlainTextEdit>(QStringLiteral("expense_notes"))->setPlainText(text("notes"));
        // The status comes before the paid amount and the source, because those inputs are hidden
        // while the expense is unpaid.
        if (input.contains("status"))
            click(QStringLiteral("expense_status.") + text("status"));
        if (input.contains("paid"))
            type(QStringLiteral("expense_paid_amount"), text("paid"));
        if (input.contains("source"))
            click(QStringLiteral("payment_source.") + text("source"));
        // A second status click after the payment inputs are filled, so a case can check what the
        // body holds when the user changes their mind, for example from partially paid back to
        // unpaid.
        if (input.contains("then_status"))
            click(QStringLiteral("expense_status.") + text("then_status"));
    }
    QList<cloud::CloudRequest> posts() const { return cloud.requestsTo(QStringLiteral("POST"), kExpensesPath); }
    // Presses "Create" and waits until the page has ended or shows what stopped it.
    void create()
    {
        click(QStringLiteral("expense_form_submit"));
        // When a check stops the form it isn't saving, so the wait ends at once; otherwise it ends
        // with the reply. This relies on the form being in its saving state by the time click()
        // returns. A timeout isn't reported here and shows up in the caller's checks.
        test::waitUntil([&] { return finished() || !form->isSaving(); });
        QApplication::processEvents();
    }

    // Becomes null by itself when the form is deleted; the tests never delete it.
    QPointer<ExpenseFormScreen> form;
    std::unique_ptr<QCoro::Task<std::optional<bool>>> opened;
};

TEST_F(ExpenseFormTest, BodiesFollowTheChoicesInTheCloudsOrder)
{
    // Adds a category whose id isn't a number, so that a case can choose one. It must be in place
    // before open(), which loads the choices.
    cloud::expense_state::meta(cloud.state())["categories"].push_back({{"id", "misc-7"}, {"name", "Misc"}});
    const Json cases = test::readJsonFile(test::testSourcePath(QStringLiteral("app/ui/admin/expenses/expense_bodies.json")));
    ASSERT_TRUE(cases.is_array());
    for (const Json& c : cases) {
        SCOPED_TRACE(c["name"].get<std::string>());
        // Each case posts once, so the count below holds only if earlier cases' requests are
        // forgotten.
        cloud.clearRequests();
        open();
        fill(c["input"]);
        create();
        ASSERT_EQ(posts().size(), 1);
        // Parsing and dumping again evens out whitespace but keeps the form of numbers: 5 and 5.0
        // are equal as Json values, yet their dumps differ.
        EXPECT_EQ(Json::parse(posts().front().body.toStdString()).dump(), c["body"].dump());
        // Also collects the finished task, leaving the fixture ready for the next case's open().
        EXPECT_EQ(result(), std::optional<bool>(true));
    }
}

TEST_F(ExpenseFormTest, TheFormStartsTodayUnpaidAndShowsWhatTheStatusAsks)
{
    open();
    EXPECT_EQ(form->draft().expenseDate, Clock::current().now().date());
    EXPECT_EQ(part<QPushButton>(QStringLiteral("expense_date"))->text(), _iso(Clock::current().now().date()));
    EXPECT_EQ(part<QPushButton>(QStringLiteral("expense_due_date"))->text(), "—");
    EXPECT_TRUE(part<TiloPill>(QStringLiteral("expense_status.unpaid"))->isSelected());
    EXPECT_FALSE(shows(QStringLiteral("expense_paid_amount")));
    EXPECT_FALSE(shows(QStringLiteral("payment_source")));

    // The total line: only with a tax above 0 and an amount that is a number.
    type(QStringLiteral("expense_amount"), QStringLiteral("100"));
    EXPECT_FALSE(shows(QStringLiteral("expense_total")));
    type(QStringLiteral("expense_tax"), QStringLiteral("5"));
    ASSERT_TRUE(shows(QStringLiteral("expense_total")));
    EXPECT_TRUE(part<QLabel>(QStringLiteral("expense_total"))->text().contains(QStringLiteral("105")));
    // 100 + 1234.567 = 1334.567, which must appear rounded to two decimals and with a thousands
    // separator.
    type(QStringLiteral("expense_tax"), QStringLiteral("1234.567"));
    EXPECT_TRUE(part<QLabel>(QStringLiteral("expense_total"))->text().contains(QStringLiteral("1,334.57")));
    type(QStringLiteral("expense_tax"), QStringLiteral("abc"));
    EXPECT_FALSE(shows(QStringLiteral("expense_total")));
    // Puts a good tax back, so that the bad amount alone is what hides the line next.
    type(QStringLiteral("expense_tax"), QStringLiteral("5"));
    type(QStringLiteral("expense_amount"), QStringLiteral("x"));
    EXPECT_FALSE(shows(QStringLiteral("expense_total")));

    // The paid amount belongs to a partial payment only, while the source is asked for as soon as
    // any money has been paid.
    click(QStringLiteral("expense_status.partially_paid"));
    EXPECT_TRUE(shows(QStringLiteral("expense_paid_amount")));
    EXPECT_TRUE(shows(QStringLiteral("payment_source")));
    click(QStringLiteral("expense_status.paid"));
    EXPECT_FALSE(shows(QStringLiteral("expense_paid_amount")));
    EXPECT_TRUE(shows(QStringLiteral("payment_source")));

    auto* source = part<PaymentSourceField>(QStringLiteral("payment_source"));
    EXPECT_EQ(source->hintText(), "");
    click(QStringLiteral("payment_source.cashier_drawer"));
    EXPECT_EQ(source->hintText(), "Money leaves the open cashier drawer.");
    click(QStringLiteral("payment_source.administration"));
    EXPECT_EQ(source->hintText(), "Management pays — the drawer is untouched.");
    EXPECT_TRUE(source->chip(QStringLiteral("administration"))->isChecked());
    EXPECT_FALSE(source->chip(QStringLiteral("cashier_drawer"))->isChecked());
}

TEST_F(ExpenseFormTest, ChecksShowUnderTheirInputsAndSendNothing)
{
    open();
    type(QStringLiteral("expense_amount"), QStringLiteral("abc"));
    click(QStringLiteral("expense_status.partially_paid"));
    type(QStringLiteral("expense_paid_amount"), QStringLiteral("50"));
    create();
    EXPECT_EQ(shownText(QStringLiteral("expense_amount_error")), "Enter a valid amount");
    // With "abc" as the amount there is no total to hold 50 against, so the paid amount gets no
    // message of its own.
    EXPECT_EQ(shownText(QStringLiteral("expense_paid_amount_error")), "");
    EXPECT_EQ(part<PaymentSourceField>(QStringLiteral("payment_source"))->errorText(), "Choose the payment source");
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_FALSE(form->isSaving());

    // Choosing a source clears its error; a status chip clears both of the payment's errors.
    type(QStringLiteral("expense_amount"), QStringLiteral("100"));
    type(QStringLiteral("expense_tax"), QStringLiteral("15"));
    // 100 + 15 = 115, so paying 115 equals the total and is refused: a partial payment must stay
    // strictly below it, tax included.
    type(QStringLiteral("expense_paid_amount"), QStringLiteral("115"));
    create();
    EXPECT_EQ(shownText(QStringLiteral("expense_amount_error")), "");
    EXPECT_EQ(shownText(QStringLiteral("expense_paid_amount_error")), "Paid amount must be less than the total");
    click(QStringLiteral("payment_source.administration"));
    EXPECT_EQ(part<PaymentSourceField>(QStringLiteral("payment_source"))->errorText(), "");
    // This status is already selected; clicking it again still clears the message.
    click(QStringLiteral("expense_status.partially_paid"));
    EXPECT_EQ(shownText(QStringLiteral("expense_paid_amount_error")), "");
    EXPECT_TRUE(posts().isEmpty());

    // In Arabic.
    setLanguage(QStringLiteral("ar"));
    // Zero gets the message that a partial payment needs a paid amount, so it is treated like none
    // at all.
    type(QStringLiteral("expense_paid_amount"), QStringLiteral("0"));
    create();
    EXPECT_EQ(shownText(QStringLiteral("expense_paid_amount_error")), "المبلغ المدفوع مطلوب للدفع الجزئي");
}

TEST_F(ExpenseFormTest, ARefusalShowsUnderTheFieldItNamesElseAsTheGeneralError)
{
    open();
    type(QStringLiteral("expense_amount"), QStringLiteral("100"));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("accounting/expenses"),
                    CloudReply::invalid("amount", "The amount is over the monthly limit."));
    create();
    ASSERT_FALSE(finished());
    EXPECT_EQ(shownText(QStringLiteral("expense_amount_error")), "The amount is over the monthly limit.");
    EXPECT_EQ(form->errorText(), "");

    // The form shows no message under the reference, so a refusal naming it goes to the general
    // error. The amount's message from the previous try must be gone as well.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("accounting/expenses"),
                    CloudReply::invalid("reference", "The reference has already been taken."));
    create();
    EXPECT_EQ(shownText(QStringLiteral("expense_amount_error")), "");
    EXPECT_EQ(form->errorText(), "The reference has already been taken.");
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("expense_form_submit"))->isEnabled());
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("expense_amount"))->text(), "100") << "the input stays as typed";

    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("accounting/expenses"),
                    CloudReply::invalid("source", "The source field is required."));
    click(QStringLiteral("expense_status.paid"));
    // A source has to be chosen for the form's own check to pass; otherwise the request would
    // never leave and the scripted refusal would not be seen.
    click(QStringLiteral("payment_source.cashier_drawer"));
    create();
    EXPECT_EQ(part<PaymentSourceField>(QStringLiteral("payment_source"))->errorText(), "The source field is required.");
    EXPECT_EQ(form->errorText(), "");

    // The stand-in's own checks refuse the same way.
    type(QStringLiteral("expense_amount"), QStringLiteral("100"));
    // The source chosen under "paid" still holds after this switch, and 50 is below 100, so the
    // form's checks pass and the message comes from the reply.
    click(QStringLiteral("expense_status.partially_paid"));
    type(QStringLiteral("expense_paid_amount"), QStringLiteral("50"));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("accounting/expenses"),
                    CloudReply::invalid("paid_amount", "Too little paid."));
    create();
    EXPECT_EQ(shownText(QStringLiteral("expense_paid_amount_error")), "Too little paid.");

    // A 500 is the general error.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("accounting/expenses"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    create();
    EXPECT_EQ(form->errorText(), "Server Error");
}

TEST_F(ExpenseFormTest, ACreatedExpenseReloadsTheListAndSaysSo)
{
    const ExpensesPageKey first;
    // The callback does nothing; listening is what keeps this page of the list in use, as an open
    // list screen would. The subscription must live until the reload has been seen.
    const state::Subscription list = container->listen(expensesPageProvider(first), [](const auto*, const auto&) {});
    // Wait for the first load, so that the new row found later can only come from a reload.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(expensesPageProvider(first)).isData(); }));
    open();
    type(QStringLiteral("expense_amount"), QStringLiteral("42"));
    type(QStringLiteral("expense_reference"), QStringLiteral("NEW-1"));
    create();
    EXPECT_EQ(result(), std::optional<bool>(true));
    // The reload runs on its own after the form has ended, hence the polling. The new expense is
    // expected at the top of the first page.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* page = container->read(expensesPageProvider(first)).dataOrNull();
        return page && page->items.front()["reference"] == "NEW-1";
    }));
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, "Expense created");
}

TEST_F(ExpenseFormTest, LeavingAsksOnlyWhenSomethingChanged)
{
    open();
    form->requestBack();
    QApplication::processEvents();
    EXPECT_TRUE(finished()) << "untouched: no question";
    EXPECT_EQ(result(), std::nullopt);

    // Only the date changed: a change. Cancel stays; a second back press asks nothing more.
    open();
    pickDate(QStringLiteral("expense_date"), QDate(2025, 3, 5));
    ASSERT_TRUE(form->isDirty());
    // The script answers the unsaved-changes question and lets other panels appear as usual. It
    // stays in force until the next setScript().
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<UnsavedChangesDialog*>(&panel) ? OverlayAnswer::dismiss() : OverlayAnswer::show();
    });
    form->requestBack();
    // The page is meant to stay, so the end of the leaving step is awaited instead of the end of
    // the page.
    ASSERT_TRUE(test::waitUntil([&] { return !form->isLeaving(); }));
    EXPECT_FALSE(finished());

    // "Save changes" with an invalid amount stays with the check's message.
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<UnsavedChangesDialog*>(&panel) ? OverlayAnswer::with(UnsavedDecision::save)
                                                           : OverlayAnswer::show();
    });
    form->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return !form->isLeaving(); }));
    EXPECT_FALSE(finished());
    // No amount was typed on this page, only the date was changed, so saving stops at the empty
    // amount.
    EXPECT_EQ(shownText(QStringLiteral("expense_amount_error")), "Enter a valid amount");
    EXPECT_TRUE(posts().isEmpty());

    // "Discard changes" leaves without a result.
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<UnsavedChangesDialog*>(&panel) ? OverlayAnswer::with(UnsavedDecision::discard)
                                                           : OverlayAnswer::show();
    });
    form->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return finished(); }));
    EXPECT_EQ(result(), std::nullopt);

    // "Save changes" with a valid form creates it and ends with true.
    open();
    type(QStringLiteral("expense_amount"), QStringLiteral("9"));
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<UnsavedChangesDialog*>(&panel) ? OverlayAnswer::with(UnsavedDecision::save)
                                                           : OverlayAnswer::show();
    });
    form->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return finished(); }));
    EXPECT_EQ(result(), std::optional<bool>(true));
    // Counts the posts of the whole test: the blocked save and the discard sent none, and this
    // save sent exactly one.
    EXPECT_EQ(posts().size(), 1);
}

TEST_F(ExpenseFormTest, TheMetaGivesTheChoicesAndItsMissingListsTheDefaults)
{
    Json& meta = cloud::expense_state::meta(cloud.state());
    // A list missing from the meta falls back to the built-in choices, while an empty one, like
    // the suppliers below, is taken as it is and leaves only "—".
    meta.erase("payment_statuses");
    meta.erase("payment_sources");
    meta["suppliers"] = Json::array();
    open();
    for (const char* status : {"unpaid", "partially_paid", "paid"})
        EXPECT_TRUE(shows(QStringLiteral("expense_status.") + QLatin1String(status))) << status;
    click(QStringLiteral("expense_status.paid"));
    EXPECT_TRUE(shows(QStringLiteral("payment_source.cashier_drawer")));
    EXPECT_TRUE(shows(QStringLiteral("payment_source.administration")));
    EXPECT_EQ(part<QComboBox>(QStringLiteral("expense_supplier"))->count(), 1) << "only —";
    auto* categories = part<QComboBox>(QStringLiteral("expense_category"));
    // The "—" entry plus four categories.
    ASSERT_EQ(categories->count(), 5);
    EXPECT_EQ(categories->itemText(0), "—");
    EXPECT_EQ(categories->itemText(1), "Rent");
}

TEST_F(ExpenseFormTest, AFailedMetaShowsThePaneAndRetryLoadsIt)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses/form/meta"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    // Shown by hand, because open() waits for a drawn form and would report a failure here.
    form = new ExpenseFormScreen(*container);
    opened = std::make_unique<QCoro::Task<std::optional<bool>>>(host->showPage(form.data()));
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("expense_form_meta_error")); }));
    EXPECT_TRUE(shownText(QStringLiteral("expense_form_meta_error")).contains(QStringLiteral("Server Error")));
    click(QStringLiteral("expense_form_meta_retry"));
    ASSERT_TRUE(test::waitUntil([&] { return form->isDrawn(); }));
    // Nothing was entered, so going back ends the page without a question.
    form->requestBack();
    EXPECT_TRUE(test::waitUntil([&] { return finished(); }));
}

TEST_F(ExpenseFormTest, DatePickerOffersTwoThousandToTwentyOneHundred)
{
    open();
    click(QStringLiteral("expense_due_date"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<DatePickerDialog*>(host->topPanel()); }));
    auto* picker = qobject_cast<DatePickerDialog*>(host->topPanel());
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(picker->calendar()->selectedDate(), Clock::current().now().date()) << "no date yet: today";
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == form; }));
    // Today was only preselected in the calendar; cancelling must not carry it into the draft.
    EXPECT_FALSE(form->draft().dueDate.has_value());
    EXPECT_FALSE(form->isDirty());
}

TEST_F(ExpenseFormTest, Screenshots)
{
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        setLanguage(lang);
        open();
        type(QStringLiteral("expense_amount"), QStringLiteral("1200"));
        type(QStringLiteral("expense_tax"), QStringLiteral("180"));
        chooseValue(QStringLiteral("expense_category"), QStringLiteral("2"));
        click(QStringLiteral("expense_status.partially_paid"));
        type(QStringLiteral("expense_paid_amount"), QStringLiteral("500"));
        click(QStringLiteral("payment_source.cashier_drawer"));
        // Scrolled down to the payment.
        auto* column = part<QWidget>(QStringLiteral("expense_form_column"));
        // Three steps up: a wrapper around the column, the scroll area's viewport, then the scroll
        // area itself. If the form's nesting changes, the cast gives null and the assertion below
        // stops the test.
        auto* scroll = qobject_cast<QScrollArea*>(column->parentWidget()->parentWidget()->parentWidget());
        ASSERT_TRUE(scroll);
        scroll->ensureWidgetVisible(part<QWidget>(QStringLiteral("expense_form_submit")));
        QTest::qWait(250);  // the status pills' fade
        EXPECT_FALSE(shoot(QStringLiteral("expense_form_partial_") + lang).isEmpty());
        // The form has unsaved input, so requestBack() would bring up the question; dismiss()
        // closes it directly. result() then waits for the page to end before the next language
        // opens a new one, and its value doesn't matter here.
        form->dismiss();
        result();
    }
}

}  // namespace
}  // namespace tillora::expenses
