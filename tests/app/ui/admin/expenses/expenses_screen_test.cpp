#include "ui/admin/expenses/expenses_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/expense_endpoints.h"
#include "data/expenses/expense_values.h"
#include "ui/admin/expenses/expense_detail_screen.h"
#include "ui/admin/expenses/expense_form_screen.h"
#include "ui/admin/expenses/record_payment_dialog.h"
#include "ui/admin/expenses/payment_source_field.h"
#include "ui/admin/pager.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::expenses {
namespace {

using cloud::CloudReply;
using test::typeText;

class ExpensesScreenTest : public test::FormFixture {
protected:
    // The base set-up builds the container and the window, so signing in has to come after it.
    void SetUp() override
    {
        FormFixture::SetUp();
        signInOwner();
    }
    void TearDown() override
    {
        // The base tear-down destroys the window and the list inside it, so the pointer is cleared
        // first and cannot dangle.
        list = nullptr;
        FormFixture::TearDown();
    }

    // The list as the shell would show it: the page of the window.
    ExpensesScreen* show()
    {
        // A test may call this several times; the earlier list is fully gone before the next one
        // is built, so lookups and requests belong to one screen only.
        dropList();
        list = new ExpensesScreen(*container);
        host->setPage(list);
        QApplication::processEvents();
        return list;
    }
    // The list before goes now, and its pages with it.
    void dropList()
    {
        if (!list)
            return;
        // An empty widget takes the list's place, which hands the old page over for deletion.
        host->setPage(new QWidget);
        // Qt's processEvents() does not deliver deferred deletions by itself, so they are sent by
        // hand here. Without this the old list would live on beside the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();  // the unwatched pages are let go on this turn
        list = nullptr;
    }
    // The query of every list request, as "key=value" in the order sent.
    QList<QStringList> queries() const
    {
        // Holds the requests since the test began or since the last clearRequests(), oldest first,
        // so last() is the newest one.
        QList<QStringList> all;
        for (const cloud::CloudRequest& request :
             cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounting/expenses"))) {
            QStringList items;
            for (const auto& [key, value] : request.queryItems)
                items << key + u'=' + value;
            all << items;
        }
        return all;
    }
    // A widget that does not exist counts as not shown. isVisibleTo(list) looks only at the
    // widgets between this one and the list, so the result does not depend on the window being on
    // screen.
    bool shows(const QString& name) const
    {
        auto* widget = list->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(list);
    }
    // A missing or hidden label gives an empty text. The invisible marks U+2066 and U+2069, which
    // isolate left-to-right text, are taken out so that the result compares with plain literals.
    QString text(const QString& name) const
    {
        auto* label = list->findChild<QLabel*>(name);
        QString shown = label && label->isVisibleTo(list) ? label->text() : QString();
        return shown.remove(QChar(0x2066)).remove(QChar(0x2069));
    }
    QStringList titles() const
    {
        QStringList found;
        // Rows are numbered without gaps, so the first missing or hidden title ends the list.
        for (int i = 0;; ++i) {
            auto* title = list->findChild<ElidedLabel*>(QStringLiteral("expense_row.%1.title").arg(i));
            if (!title || !title->isVisibleTo(list))
                return found;
            found << title->text();
        }
    }
    // Waits until a page (rows or the empty view) or the pane is on screen.
    void settle()
    {
        // A view left over from before the last action also satisfies this, so after a search or
        // filter a test must wait for the new content itself. ASSERT_TRUE needs a function
        // returning void, which is why the waiting helpers return nothing.
        ASSERT_TRUE(test::waitUntil([&] {
            return shows(QStringLiteral("expenses_rows")) || shows(QStringLiteral("expenses_empty"))
                   || shows(QStringLiteral("expenses_error"));
        }));
        QApplication::processEvents();
    }
    void click(const QString& name)
    {
        QTest::mouseClick(list->findChild<QWidget*>(name), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Replaces what was typed before and submits with Return, because typing alone sends no
    // request.
    void search(const QString& words)
    {
        QLineEdit* field = list->searchField();
        field->clear();
        typeText(field, words);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Waits for the request count to reach `count` and the page to show.
    void requested(int count)
    {
        // The count is the total so far, not the number of new requests. It is waited for first,
        // since the old page may still be showing before the request goes out; then the loading
        // view must go, and then a result must be visible.
        ASSERT_TRUE(test::waitUntil([&] { return queries().size() == count; }));
        ASSERT_TRUE(test::waitUntil([&] { return !shows(QStringLiteral("expenses_loading")); }));
        settle();
    }

    // Borrowed from the window, which owns its page; null while no list is shown.
    ExpensesScreen* list = nullptr;
};

// The number given to requested() rises by one with each action, so it also proves that one action
// sends one request.
TEST_F(ExpensesScreenTest, EachSearchFilterAndPageAsksForItsOwnPage)
{
    show();
    requested(1);
    EXPECT_EQ(queries().last(), (QStringList{"page=1", "per_page=30"}));
    EXPECT_EQ(titles().size(), 30);
    EXPECT_EQ(list->pager()->pageText(), "Page 1 of 2");
    EXPECT_FALSE(list->pager()->previousButton()->isEnabled());

    click(QStringLiteral("expenses_next"));
    requested(2);
    EXPECT_EQ(queries().last(), (QStringList{"page=2", "per_page=30"}));
    EXPECT_EQ(list->pager()->pageText(), "Page 2 of 2");
    EXPECT_FALSE(list->pager()->nextButton()->isEnabled());

    // Typing alone asks nothing; spaces only are no search, and go back to page 1.
    typeText(list->searchField(), QStringLiteral("gas"));
    QApplication::processEvents();
    // Still the two requests from before: the typed "gas" was not submitted.
    EXPECT_EQ(queries().size(), 2);
    search(QStringLiteral("   "));
    requested(3);
    EXPECT_EQ(queries().last(), (QStringList{"page=1", "per_page=30"}));

    // Moving to page 2 first makes the return to page 1 visible when the filter changes.
    click(QStringLiteral("expenses_next"));
    requested(4);
    click(QStringLiteral("expenses_filter.partially_paid"));
    requested(5);
    EXPECT_EQ(queries().last(), (QStringList{"page=1", "per_page=30", "filters[payment_status]=partially_paid"}));
    // The outer spaces are trimmed and the inner one stays. The status filter chosen earlier is
    // kept, and the search comes before it in the query whatever the order of choosing.
    search(QStringLiteral(" city gas "));
    requested(6);
    EXPECT_EQ(queries().last(),
              (QStringList{"page=1", "per_page=30", "filters[search]=city gas", "filters[payment_status]=partially_paid"}));
    // "All" removes the status key from the query and leaves the search in place.
    click(QStringLiteral("expenses_filter.all"));
    requested(7);
    EXPECT_EQ(queries().last(), (QStringList{"page=1", "per_page=30", "filters[search]=city gas"}));

    // Refresh reloads the page on screen only.
    click(QStringLiteral("expenses_refresh"));
    requested(8);
    // Index 6 is the seventh request, the one before the refresh, so the refresh repeated the same
    // page and search.
    EXPECT_EQ(queries().last(), queries().at(6));
}

TEST_F(ExpensesScreenTest, RowsShowTheirTitleDueLineAndStatus)
{
    // The title is the category name, else the reference, else "#" and the id: row 17 has a null
    // name and an empty reference, row 19 has no category. The second line joins the date with the
    // supplier or the branch. Amounts arrive as numbers or as text, so "1000.00" still counts as
    // owing and "0.00" does not.
    const Json rows = Json::parse(R"([
        {"id": 17, "category": {"name": null}, "reference": "", "expense_date": "2026-12-01",
         "supplier": {"name": "Fresh Farms"}, "branch": null,
         "total": {"formatted": "1,000.00 SAR", "amount": 1000}, "due_amount": {"formatted": "1,000.00 SAR", "amount": "1000.00"},
         "payment_status": "overdue"},
        {"id": 18, "category": {"name": "Rent"}, "expense_date": "2026-12-02", "branch": {"name": "Harbour"},
         "total": {"formatted": "$50.00", "amount": 50}, "due_amount": {"formatted": "$0.00", "amount": "0.00"},
         "payment_status": "paid", "payment_status_label": "Settled"},
        {"id": 19, "reference": "R-19", "total": {"formatted": "7.00 SAR", "amount": 7},
         "due_amount": "12", "payment_status": "unpaid"}
    ])");
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses"),
                    CloudReply::json(200, Json{{"data", rows}, {"pagination", {{"current_page", 1}, {"last_page", 1}}}}));
    show();
    settle();
    EXPECT_EQ(titles(), (QStringList{"#17", "Rent", "R-19"}));
    EXPECT_EQ(list->findChild<ElidedLabel*>(QStringLiteral("expense_row.0.subtitle"))->text(), "2026-12-01 · Fresh Farms");
    EXPECT_EQ(list->findChild<ElidedLabel*>(QStringLiteral("expense_row.1.subtitle"))->text(), "2026-12-02 · Harbour");
    EXPECT_TRUE(text(QStringLiteral("expense_row.0.due")).contains(QStringLiteral("1,000.00 SAR")));
    EXPECT_FALSE(shows(QStringLiteral("expense_row.1.due"))) << "nothing due";
    EXPECT_FALSE(shows(QStringLiteral("expense_row.2.due"))) << "a due that is not a money value";
    EXPECT_EQ(text(QStringLiteral("expense_row.1.total")), "$50.00");
    auto* overdue = list->findChild<TiloStatusChip*>(QStringLiteral("expense_row.0.status"));
    EXPECT_EQ(overdue->label(), "Unpaid");
    EXPECT_EQ(overdue->colors().foreground.rgba(), 0xFFB42A2Au);
    // A label sent by the cloud wins over the app's own word for the status.
    EXPECT_EQ(list->findChild<TiloStatusChip*>(QStringLiteral("expense_row.1.status"))->label(), "Settled");
    // The banner: only the owing row, in its style; the whole list fits on this page.
    EXPECT_EQ(text(QStringLiteral("expenses_banner.label")), "Total outstanding");
    // Only row 17 adds to the sum: row 18 owes nothing, and the due of row 19 is plain text
    // instead of an object with an amount. The sum is written anew, so the ".00" of the sample is
    // gone.
    EXPECT_EQ(text(QStringLiteral("expenses_banner.sum")), "1,000 SAR");
    EXPECT_FALSE(list->pager()->isVisibleTo(list));
}

// The sum is 1000 + 222 + 12.5 = 1234.5, with text amounts added like numbers. Row 1 owes 0 and is
// passed over for the style, which comes from row 2; the "x" of the later rows is not used.
TEST_F(ExpensesScreenTest, TheBannerSumsThisPageInTheFirstOwingRowsStyle)
{
    const struct {
        const char* firstDue;
        // With more than one page the sum covers only part of the list, so the label says so and
        // the pager appears.
        qint64 lastPage;
        const char* label;
        const char* sum;
    } cases[] = {
        {R"({"formatted": "1,000.00 SAR", "amount": 1000, "currency": "SAR", "precision": 2})", 1, "Total outstanding",
         "1,234.5 SAR"},
        {R"({"formatted": "$1,000.00", "amount": "1000", "precision": 2})", 3, "Outstanding on this page", "$ 1,234.5"},
    };
    for (const auto& c : cases) {
        const Json rows = Json::array({
            {{"id", 1}, {"due_amount", {{"formatted", "0.00"}, {"amount", 0}}}},
            {{"id", 2}, {"due_amount", Json::parse(c.firstDue)}},
            {{"id", 3}, {"due_amount", {{"formatted", "x"}, {"amount", "222"}}}},
            {{"id", 4}, {"due_amount", {{"formatted", "x"}, {"amount", "12.5"}}}},
        });
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses"),
                        CloudReply::json(200, Json{{"data", rows}, {"pagination", {{"current_page", 1}, {"last_page", c.lastPage}}}}));
        show();
        settle();
        EXPECT_EQ(text(QStringLiteral("expenses_banner.label")), QString::fromUtf8(c.label));
        EXPECT_EQ(text(QStringLiteral("expenses_banner.sum")), QString::fromUtf8(c.sum));
        EXPECT_EQ(list->pager()->isVisibleTo(list), c.lastPage > 1);
    }
}

TEST_F(ExpensesScreenTest, EmptyPagesSayWhetherAnythingWasNarrowed)
{
    const CloudReply none = CloudReply::json(200, Json{{"data", Json::array()}, {"pagination", {{"current_page", 1}, {"last_page", 1}}}});
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses"), none);
    show();
    settle();
    EXPECT_EQ(text(QStringLiteral("expenses_empty")), "No expenses yet");
    search(QStringLiteral("nothing like this"));
    settle();
    // The empty view was already showing before the search, so settle() may return at once;
    // waiting for the new sentence is what proves the reply arrived.
    ASSERT_TRUE(test::waitUntil([&] { return text(QStringLiteral("expenses_empty")) == "No expenses found"; }));
    search(QString());
    ASSERT_TRUE(test::waitUntil([&] { return !titles().isEmpty(); }));
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses"), none);
    click(QStringLiteral("expenses_filter.paid"));
    ASSERT_TRUE(test::waitUntil([&] { return text(QStringLiteral("expenses_empty")) == "No expenses found"; }));
    EXPECT_FALSE(shows(QStringLiteral("expenses_banner")));
}

TEST_F(ExpensesScreenTest, FailuresShowThePaneAndRetryLoadsThePageAgain)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    show();
    settle();
    EXPECT_TRUE(text(QStringLiteral("expenses_error")).contains(QStringLiteral("Server Error")));
    EXPECT_TRUE(list->searchField()->isEnabled());
    EXPECT_FALSE(list->pager()->isVisibleTo(list));
    // The scripted failure is spent, so the retry gets the seeded first page of 30 rows.
    click(QStringLiteral("expenses_retry"));
    ASSERT_TRUE(test::waitUntil([&] { return titles().size() == 30; }));

    // The stand-in stopped: the page's own sentence.
    QString gone;
    {
        // Starting a server and letting it go out of scope leaves a well-formed address where
        // nothing answers, so the request fails without any HTTP reply.
        cloud::StandinCloud stopped;
        ASSERT_TRUE(stopped.start());
        gone = stopped.apiBaseUrl();
    }
    // The list was built on the current container, so it goes before that container is replaced.
    // The new container has no token yet, hence the second sign-in.
    dropList();
    makeContainer(gone);
    signInOwner();
    show();
    settle();
    EXPECT_EQ(text(QStringLiteral("expenses_error")), "Expenses are online-only — connect to view them.");
    setLanguage(QStringLiteral("ar"));
    // The pane already on screen changes its language without another load.
    EXPECT_EQ(text(QStringLiteral("expenses_error")), "المصروفات متاحة عبر الإنترنت فقط — اتصل لعرضها.");
    EXPECT_FALSE(shoot(QStringLiteral("expenses_offline_ar")).isEmpty());
}

TEST_F(ExpensesScreenTest, AddingNeedsTheCreateKey)
{
    show();
    settle();
    EXPECT_TRUE(shows(QStringLiteral("expenses_add")));
    click(QStringLiteral("expenses_add"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ExpenseFormScreen*>(host->topPanel()); }));
    qobject_cast<ExpenseFormScreen*>(host->topPanel())->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return !host->topPanel(); }));

    // With the right to view but not to create, the button disappears from the list already
    // showing, with no new screen built.
    signInWith(QStringList{"admin.expenses.index"});
    loadedPermissions();
    QApplication::processEvents();
    EXPECT_FALSE(shows(QStringLiteral("expenses_add")));
    EXPECT_FALSE(titles().isEmpty()) << "the list still works";
    signInWith(QStringList{"admin.expenses.index", "admin.expenses.create"});
    loadedPermissions();
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("expenses_add")); }));
}

TEST_F(ExpensesScreenTest, ARowOpensItsExpenseAndAPaymentRefreshesTheList)
{
    cloud::expense_state::expenses(cloud.state());
    show();
    settle();
    // Expense 35 in the first row means that row 1 is expense 34, the one opened below.
    ASSERT_EQ(titles().first(), _titleOf(*cloud::expense_state::find(cloud.state(), 35)));
    // From here the request count starts at zero, so a count of 1 later can only be the reload
    // caused by the payment.
    cloud.clearRequests();
    click(QStringLiteral("expense_row.1"));  // 34: unpaid
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ExpenseDetailScreen*>(host->topPanel()); }));
    auto* detail = qobject_cast<ExpenseDetailScreen*>(host->topPanel());
    // The detail page starts with the row's data and loads the full expense afterwards; recording
    // a payment waits for that load.
    ASSERT_TRUE(detail->expense().has_value()) << "the row, at once";
    EXPECT_EQ((*detail->expense())["id"], 34);
    ASSERT_TRUE(test::waitUntil([&] { return detail->isLoaded(); }));
    QTest::mouseClick(detail->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<RecordPaymentDialog*>(host->topPanel()); }));
    auto* dialog = qobject_cast<RecordPaymentDialog*>(host->topPanel());
    typeText(dialog->amountInput(), QStringLiteral("10"));
    // A payment without a source is refused, so one is chosen before submitting.
    QTest::mouseClick(dialog->sourceField()->chip(QStringLiteral("administration")), Qt::LeftButton);
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == detail; }));
    ASSERT_TRUE(test::waitUntil([&] { return queries().size() == 1; })) << "the list under the page reloads";
    detail->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return !host->topPanel(); }));
    // 452.00 SAR is what remains due after the payment of 10.
    ASSERT_TRUE(test::waitUntil([&] { return text(QStringLiteral("expense_row.1.due")).contains(QStringLiteral("452.00 SAR")); }));
}

TEST_F(ExpensesScreenTest, Screenshots)
{
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        // The language is set before the list is built, so each picture shows a screen created in
        // that language.
        setLanguage(lang);
        show();
        settle();
        EXPECT_FALSE(shoot(QStringLiteral("expenses_") + lang).isEmpty());
    }
}

}  // namespace
}  // namespace tillora::expenses
