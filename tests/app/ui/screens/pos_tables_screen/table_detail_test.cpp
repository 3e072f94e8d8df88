/*
 * Opens a table's detail dialog against a simulated cloud, taps its real buttons, and checks the
 * request sent, the notice shown, the cloud's rows and what loads again. An action runs from the
 * button through an optional sheet, question or dialog to one request, whose reply either closes
 * the detail or reloads it. The tests share the fixture's dialog, host, cloud and clock, and a
 * second fixture adds the merge dialog on top of the detail. Read counts are taken before a tap
 * and compared afterwards, so the order of those lines matters. Replies arrive through the event
 * loop, hence the polling with waitUntil, while checks that nothing happened first wait a short
 * fixed time.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

#include "app/ui/screens/pos_tables_screen/table_detail_fixture.h"
#include "ui/screens/pos_orders_screen/pay_dialog.h"
#include "ui/screens/pos_tables_screen/table_order_block.h"
#include "ui/widgets/confirm_dialog.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::tables::TableAction;
using tillora::test::waitUntil;

namespace {

using TableDetailTest = test::TableDetailTest;

// One table action from its button to the cloud and back.
struct ActionCase {
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only letters, digits or underscores.
    const char* name;
    qint64 table;
    TableAction action;
    const char* pick;  // the sheet's row to tap; nullptr when no sheet opens
    const char* method;
    const char* path;  // under the API
    const char* body;  // as sent
    // The exact text waited for; it doubles as the signal that the action has finished.
    const char* notice;
    // Chooses the ending that is checked: true waits for the detail to go away, false expects it
    // to stay and load its table again.
    bool closes;
    // Often the opened table itself, but not where the effect lands elsewhere: moving the order of
    // 12 to T15 is checked on row 15, and splitting from 17 on row 18.
    qint64 changed;      // the table whose row the cloud changed
    const char* status;  // that row's status afterwards
};

// The table opened and the id in the path can differ: the split is tapped on table 17 but
// addressed to 5, the id of the merge. A waiter id of null in the body is how a waiter is taken
// off, so the key must be sent and not left out.
const ActionCase kActionCases[] = {
    {"MarkClean", 14, TableAction::markClean, nullptr, "PATCH", "tables/viewer/14/make-available", "{}",
     "Table is now available", true, 14, "available"},
    {"Reserve", 11, TableAction::reserve, nullptr, "PATCH", "tables/viewer/11/reserve", "{}", "Table reserved", true, 11,
     "reserved"},
    {"CancelReservation", 13, TableAction::cancelReservation, nullptr, "PATCH", "tables/viewer/13/make-available", "{}",
     "Reservation cancelled", true, 13, "available"},
    {"AssignWaiter", 11, TableAction::waiter, "Lina", "PATCH", "tables/viewer/11/assign-waiter", R"({"waiter_id":8})",
     "Waiter updated", false, 11, "available"},
    {"Unassigned", 12, TableAction::waiter, "Unassigned", "PATCH", "tables/viewer/12/assign-waiter", R"({"waiter_id":null})",
     "Waiter updated", false, 12, "occupied"},
    {"MoveOrder", 12, TableAction::moveOrder, "T15", "POST", "tables/viewer/12/transfer", R"({"target_table_id":15})",
     "Order moved", true, 15, "occupied"},
    {"Split", 17, TableAction::split, nullptr, "POST", "tables/viewer/5/split", "{}", "Tables split", true, 18, "available"},
};

class TableActionTest : public TableDetailTest, public ::testing::WithParamInterface<ActionCase> {};

// Runs each case through the same steps: open, count the reads, tap, pick if the case has a sheet,
// wait for the notice, then check the request, the cloud's row and the reloads.
TEST_P(TableActionTest, SendsItsRequestReloadsThePlanAndTheTableAndSaysSo)
{
    const ActionCase& c = GetParam();
    open(c.table);
    ASSERT_TRUE(dialog);
    // The split asks first.
    host->setScript([](OverlayPanel& panel) {
        // A question is answered yes without being shown. Other panels must really be shown,
        // because the detail is opened and the picker sheet is tapped below.
        if (qobject_cast<ConfirmDialog*>(&panel))
            return OverlayAnswer::with(true);
        return OverlayAnswer::show();
    });
    // Both counts are taken after the detail has opened, so its own first read is not mistaken for
    // a reload.
    const qsizetype plan = planReads();
    const qsizetype detail = detailReads(c.table);
    QPushButton* button = dialog->actionButton(c.action);
    ASSERT_TRUE(button) << dialog->actionTexts().join(", ").toStdString();
    tap(button);
    if (c.pick) {
        auto* sheet = waitForPanel<PickerSheet>();
        PickerSheetRow* row = sheetRow(sheet, QString::fromUtf8(c.pick));
        ASSERT_TRUE(row) << sheetNames(sheet).join(", ").toStdString();
        tap(row);
    }
    // The request is looked up after this wait, since the tap returns before the cloud has
    // answered.
    ASSERT_TRUE(waitUntil([&] { return notice() == QString::fromUtf8(c.notice); })) << notice().toStdString();
    EXPECT_EQ(noticeTone(), NoticeTone::success);

    const auto requests = sent(c.method, QString::fromLatin1(c.path));
    // Exactly one request: a doubled send would fail here even though the cloud's row ended up
    // right.
    ASSERT_EQ(requests.size(), 1);
    // A missing or unreadable body becomes JSON null, which equals neither {} nor the other
    // bodies, so the comparison fails cleanly.
    EXPECT_EQ(requests[0].json().value_or(Json()), Json::parse(c.body));
    EXPECT_EQ(statusOf(cloudRow(c.changed)), c.status);
    // Compared with greater than, so the number of reloads is left open; what matters is that one
    // came after the action.
    EXPECT_TRUE(waitUntil([&] { return planReads() > plan; })) << "the plan loads again";
    if (c.closes) {
        EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); })) << "the detail closes";
    } else {
        EXPECT_TRUE(waitUntil([&] { return detailReads(c.table) > detail; })) << "the table loads again";
        ASSERT_TRUE(detailShown());
        EXPECT_FALSE(dialog->busyBar()->isVisible());
        // Looked up again by action because the reload may have rebuilt the buttons; the pointer
        // from before the tap is not reused.
        EXPECT_TRUE(dialog->actionButton(c.action)->isEnabled());
    }
}

// The names read like Each/TableActionTest.SendsItsRequest.../MarkClean, so a single case can be
// run with a filter.
INSTANTIATE_TEST_SUITE_P(Each, TableActionTest, ::testing::ValuesIn(kActionCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST_F(TableDetailTest, TheWaiterSheetStaysOpenOnTheReloadedTable)
{
    open(11);
    EXPECT_EQ(dialog->actionTexts(), (QStringList{"Assign waiter", "Reserve table", "Merge table"}));
    tap(dialog->actionButton(TableAction::waiter));
    auto* sheet = waitForPanel<PickerSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheetNames(sheet), (QStringList{"Unassigned", "Sami", "Lina"})) << "no waiter first, then the branch's";
    tap(sheetRow(sheet, QStringLiteral("Lina")));
    // The dialog pointer is checked in each round because events run between rounds and could
    // close it. The name in the info texts shows that the reload, not just the request, has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->infoTexts().contains(QStringLiteral("Lina")); }));
    EXPECT_EQ(dialog->actionTexts().first(), QStringLiteral("Change waiter"));
    EXPECT_TRUE(dialog->infoTexts().contains(QStringLiteral("Window")));

    // Dismissing the sheet sends nothing.
    tap(dialog->actionButton(TableAction::waiter));
    sheet = waitForPanel<PickerSheet>();
    ASSERT_TRUE(sheet);
    sheet->dismiss();
    // Gives an unwanted request time to appear; without the wait the count below could pass too
    // early.
    QTest::qWait(50);
    // The one request is the earlier choice of Lina.
    EXPECT_EQ(sent("PATCH", QStringLiteral("tables/viewer/11/assign-waiter")).size(), 1);
    EXPECT_TRUE(dialog);
}

TEST_F(TableDetailTest, AMoveWithoutAFreeTableSaysSoAndSendsNothing)
{
    // Set before the detail opens, so the plan it works from has no available row: 12 is the
    // source itself, 11 is reserved and 15 is being cleaned.
    cloud::viewer_state::viewer(cloud.state())["tables"] =
        Json::array({row(12, "occupied"), row(11, "reserved"), row(15, "cleaning")});
    open(12);
    ASSERT_TRUE(dialog->actionButton(TableAction::moveOrder))
        << dialog->actionTexts().join(", ").toStdString();
    tap(dialog->actionButton(TableAction::moveOrder));
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("No available table to move to"));
    // Having nowhere to move is told in the plain tone; the error tone is kept for refusals and
    // failures.
    EXPECT_EQ(noticeTone(), NoticeTone::plain);
    EXPECT_EQ(topPanel<PickerSheet>(), nullptr);
    EXPECT_TRUE(sent("POST", QStringLiteral("tables/viewer/12/transfer")).isEmpty());
    EXPECT_TRUE(dialog);
}

TEST_F(TableDetailTest, TheMoveSheetListsTheFreeTablesOfThePlanWithTheirSeats)
{
    open(12);
    // Counted once the detail is open, so the equality below covers the opening of the sheet
    // alone.
    const qsizetype plan = planReads();
    tap(dialog->actionButton(TableAction::moveOrder));
    auto* sheet = waitForPanel<PickerSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheetNames(sheet), (QStringList{"T11", "T15"}));
    EXPECT_EQ(sheetRow(sheet, QStringLiteral("T15"))->subtitle(), QStringLiteral("6 seats"));
    EXPECT_EQ(planReads(), plan) << "the plan as shown, not loaded again";
}

TEST_F(TableDetailTest, ARefusedActionKeepsTheDialogOpenWithTheCloudsWords)
{
    // The refusal is scripted after this. It answers in place of the route, which is why the
    // cloud's row is still available at the end.
    open(11);
    cloud.scriptApi(QStringLiteral("PATCH"), QStringLiteral("tables/viewer/11/reserve"),
                    CloudReply::json(422, Json{{"message", "The table is booked tonight."}}));
    const qsizetype plan = planReads();
    tap(dialog->actionButton(TableAction::reserve));
    ASSERT_TRUE(waitForNotice());
    // The notice carries the kind of failure and the HTTP status before the cloud's message. A
    // refused merge, tested below, shows the bare message.
    EXPECT_EQ(notice(), QStringLiteral("Failed(http, 422): The table is booked tonight."));
    EXPECT_EQ(noticeTone(), NoticeTone::error);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->actionButton(TableAction::reserve)->isEnabled());
    QTest::qWait(50);
    EXPECT_EQ(planReads(), plan) << "nothing changed, nothing reloads";
    EXPECT_EQ(statusOf(cloudRow(11)), "available");
}

TEST_F(TableDetailTest, WhileAnActionRunsTheButtonsWaitUnderTheBusyBar)
{
    open(11);
    // The cloud reserves it but answers only once the clock moves on.
    cloud.scriptApi(QStringLiteral("PATCH"), QStringLiteral("tables/viewer/11/reserve"),
                    CloudReply::json(200, Json::object()).after(std::chrono::seconds(5)).afterTheRoute());
    // The scripted reply lets the route run first and then holds the answer for five seconds of
    // the test clock, so the action stays pending for as long as the test needs.
    tap(dialog->actionButton(TableAction::reserve));
    // Checked straight after the tap with no waiting: the dialog must be busy before control
    // returns, or a quick second tap could start another action.
    ASSERT_TRUE(dialog->isBusy());
    EXPECT_TRUE(dialog->busyBar()->isVisible());
    EXPECT_FALSE(dialog->actionButton(TableAction::merge)->isEnabled());
    tap(dialog->actionButton(TableAction::merge));
    EXPECT_EQ(topPanel<MergeTableDialog>(), nullptr);
    // The request must have reached the cloud before the clock moves. Advanced earlier, the five
    // seconds would pass before the reply's delay had begun.
    ASSERT_TRUE(waitUntil([&] { return sent("PATCH", QStringLiteral("tables/viewer/11/reserve")).size() == 1; }));
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(sent("PATCH", QStringLiteral("tables/viewer/11/reserve")).size(), 1);
}

// The references hold characters with a meaning in URLs. S/1?# must travel as S%2F1%3F%23: a raw
// slash would split the segment, a raw question mark would start the query and a raw hash the
// fragment.
TEST_F(TableDetailTest, ServeAndPayAddressTheOrderByItsReferenceAsOneSegment)
{
    open(12);
    ASSERT_TRUE(dialog->orderBlock() && dialog->orderBlock()->serveButton());
    EXPECT_EQ(dialog->orderBlock()->payButton(), nullptr) << "ready, served next: not payable yet";
    const qsizetype plan = planReads();
    tap(dialog->orderBlock()->serveButton());
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Order marked served"); })) << notice().toStdString();
    EXPECT_EQ(sent("PATCH", QStringLiteral("orders/S%2F1%3F%23/mark-served")).size(), 1);
    EXPECT_EQ((*order_state::find(cloud.state(), "S/1?#"))["status"]["id"], "served");
    // Both conditions share one wait since the closing and the plan's reload may come in either
    // order.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull() && planReads() > plan; }));

    // Removes the serve notice, so the second half starts with none showing.
    host->notices()->clearNotices();
    open(16);
    ASSERT_TRUE(dialog->orderBlock() && dialog->orderBlock()->payButton());
    EXPECT_EQ(dialog->orderBlock()->serveButton(), nullptr);
    // The pay dialog is answered with a ready result instead of being operated, so this covers
    // what the detail does with a payment, not how one is entered.
    host->setScript([](OverlayPanel& panel) {
        if (qobject_cast<PayDialog*>(&panel))
            return OverlayAnswer::with(PaymentResult{30.0, 2.0, QStringLiteral("full"),
                                                     Json::array({{{"method", "cash"}, {"amount", 28}, {"transaction_id", nullptr},
                                                                   {"gift_card_code", nullptr}}}),
                                                     false});
        return OverlayAnswer::show();
    });
    tap(dialog->orderBlock()->payButton());
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Payment recorded"); })) << notice().toStdString();
    const auto payments = sent("POST", QStringLiteral("orders/P%2F2%3F%23/payments"));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].json().value_or(Json())["payment_mode"], "full");
    EXPECT_EQ((*order_state::find(cloud.state(), "P/2?#"))["payment_status"]["id"], "paid");
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

TEST_F(TableDetailTest, ADismissedPayDialogRecordsNothing)
{
    open(16);
    host->setScript([](OverlayPanel& panel) {
        return qobject_cast<PayDialog*>(&panel) ? OverlayAnswer::dismiss() : OverlayAnswer::show();
    });
    tap(dialog->orderBlock()->payButton());
    // Time for a payment request to show up if dismissing were taken for a result.
    QTest::qWait(100);
    EXPECT_TRUE(dialog);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(sent("POST", QStringLiteral("orders/P%2F2%3F%23/payments")).isEmpty());
}

TEST_F(TableDetailTest, TheSplitAsksFirstAndCancelSendsNothing)
{
    open(17);
    tap(dialog->actionButton(TableAction::split));
    // No script is set here, so the question is really shown and its own button can be tapped.
    auto* question = waitForPanel<ConfirmDialog>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->objectName(), QStringLiteral("table_split_confirm"));
    tap(question->findChild<QPushButton*>(QStringLiteral("confirm_no")));
    QTest::qWait(50);
    EXPECT_TRUE(sent("POST", QStringLiteral("tables/viewer/5/split")).isEmpty());
    EXPECT_TRUE(dialog);

    // A split allowed outside any merge has nothing to split.
    dialog->dismiss();
    // The cloud's row is changed before opening because the detail takes its actions from what it
    // loads. The flag alone brings up the split button; the tap then ends without a question, as
    // no merge can be named.
    cloudRow(11)["allow_split"] = true;
    open(11);
    ASSERT_TRUE(dialog->actionButton(TableAction::split));
    tap(dialog->actionButton(TableAction::split));
    QTest::qWait(50);
    EXPECT_EQ(topPanel<ConfirmDialog>(), nullptr);
}

TEST_F(TableDetailTest, AMergeMemberChipShowsThatTableAndTheShownOneDoesNothing)
{
    open(17);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("T17"));
    ASSERT_EQ(dialog->mergeChips().size(), 2u);
    // The merge's main table comes first, here T17, which is also the one shown; T18 is the other
    // member.
    EXPECT_TRUE(dialog->mergeChips()[0]->property("main").toBool());
    EXPECT_FALSE(dialog->mergeChips()[1]->property("main").toBool());
    EXPECT_EQ(dialog->actionTexts(), QStringList{"Split table"}) << "inside a merge: only the split";
    // Tapping the chip of the shown table must not even reload it, so the count has to stay the
    // same.
    const qsizetype reads17 = detailReads(17);
    tap(dialog->mergeChips()[0]);
    QTest::qWait(50);
    EXPECT_EQ(dialog->tableId(), 17);
    EXPECT_EQ(detailReads(17), reads17);

    tap(dialog->mergeChips()[1]);
    // The title alone is not enough: the view must also be back at the detail, past loading,
    // before the status and order are read.
    ASSERT_TRUE(waitUntil([&] { return dialog->titleText() == QStringLiteral("T18") && dialog->view() == TableDetailDialog::View::detail; }));
    EXPECT_EQ(dialog->tableId(), 18);
    EXPECT_EQ(detailReads(18), 1);
    EXPECT_EQ(dialog->statusText(), QStringLiteral("Merged"));
    // T18 belongs to the merge but shows no order of its own.
    EXPECT_EQ(dialog->orderBlock(), nullptr);
}

TEST_F(TableDetailTest, ATableThatFailsToLoadShowsTheGivenNameAndTheCloudsMessage)
{
    // The failure has to be scripted before the detail opens, since opening is what sends the
    // read.
    prepare();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer/99"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    open(99, QStringLiteral("Patio 9"));
    ASSERT_EQ(dialog->view(), TableDetailDialog::View::failed);
    // With nothing loaded, the name given by the caller is the only one there is for the title.
    EXPECT_EQ(dialog->titleText(), QStringLiteral("Patio 9"));
    EXPECT_TRUE(dialog->statusText().isEmpty());
    ASSERT_TRUE(dialog->failureLabel());
    EXPECT_EQ(dialog->failureLabel()->text(), QStringLiteral("Server Error"));
    EXPECT_TRUE(dialog->actionTexts().isEmpty());
}

// The merge dialog of T11, loaded.
class MergeDialogTest : public TableDetailTest {
protected:
    // Adds three free tables to the rows the base fixture has set up, so it must run after it.
    // They give the order of ticking something to show.
    void SetUp() override
    {
        TableDetailTest::SetUp();
        Json& tables = cloud::viewer_state::viewer(cloud.state())["tables"];
        for (const qint64 id : {3, 5, 7})
            tables.push_back(row(id, "available"));
    }
    // Leaves the loaded dialog in merge and returns it too. A failure is recorded without stopping
    // the test, so callers assert on merge before using it.
    MergeTableDialog* openMerge()
    {
        open(11);
        tap(dialog->actionButton(TableAction::merge));
        merge = waitForPanel<MergeTableDialog>();
        // Loading also ends when the load fails, so this serves the error test as well.
        EXPECT_TRUE(merge && waitUntil([&] { return merge && !merge->isLoading(); }));
        QApplication::processEvents();
        return merge;
    }
    // Finds a chip by its exact text, or gives nullptr when that table is not offered. Needs an
    // open merge dialog.
    QPushButton* chip(const QString& name) const
    {
        for (QPushButton* chip : merge->tableChips()) {
            if (chip->text() == name)
                return chip;
        }
        return nullptr;
    }
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal is emitted
    // by hand to act like a real pick.
    void chooseType(int index)
    {
        merge->typeBox()->setCurrentIndex(index);
        emit merge->typeBox()->activated(index);
        QApplication::processEvents();
    }

    // Turns null when the dialog is destroyed, which is how the tests see that it has closed.
    QPointer<MergeTableDialog> merge;
};

TEST_F(MergeDialogTest, TheTablesGoInTickOrderWithTheRegistersBranchRegisterAndSession)
{
    openMerge();
    ASSERT_TRUE(merge);
    QStringList offered;
    for (QPushButton* chip : merge->tableChips())
        offered << chip->text();
    // T11 leads the merge and is not offered to itself; of the others the free ones appear, in the
    // plan's order.
    EXPECT_EQ(offered, (QStringList{"T15", "T3", "T5", "T7"}));
    EXPECT_EQ(merge->typeBox()->count(), 2);
    EXPECT_EQ(merge->typeBox()->currentIndex(), -1) << "no type chosen for the user";
    EXPECT_FALSE(merge->mergeButton()->isEnabled());

    tap(chip("T7"));
    tap(chip("T3"));
    tap(chip("T5"));
    EXPECT_EQ(merge->chosenTables(), (std::vector<qint64>{7, 3, 5}));
    // Unticking drops T3 and ticking it again appends it: 7, 3, 5 becomes 7, 5 and then 7, 5, 3.
    tap(chip("T3"));
    tap(chip("T3"));
    EXPECT_EQ(merge->chosenTables(), (std::vector<qint64>{7, 5, 3}));
    EXPECT_FALSE(merge->mergeButton()->isEnabled()) << "tables but no type";
    chooseType(0);
    ASSERT_TRUE(merge->mergeButton()->isEnabled());

    const qsizetype plan = planReads();
    const qsizetype detail = detailReads(11);
    tap(merge->mergeButton());
    ASSERT_TRUE(waitUntil([&] { return merge.isNull(); }));
    const auto posts = sent("POST", QStringLiteral("tables/viewer/11/merge"));
    ASSERT_EQ(posts.size(), 1);
    const Json body = posts[0].json().value_or(Json());
    // JSON arrays compare in order, so this holds the request to the order of ticking and not to
    // sorted ids.
    EXPECT_EQ(body["table_ids"], Json::array({7, 5, 3}));
    EXPECT_EQ(body["type"], "join");
    EXPECT_EQ(body["branch_id"], 1);
    EXPECT_EQ(body["register_id"], state().registerId);
    EXPECT_EQ(body["session_id"], state().sessionId);
    // Needed beside the line above, which would also pass if both sides were null.
    EXPECT_FALSE(body["session_id"].is_null());

    // The detail stays and shows the merge; no notice.
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->mergeChips().size() == 4; }));
    // Four chips are T11 and the three chosen tables; they can only come from a fresh read of the
    // detail.
    EXPECT_GT(detailReads(11), detail);
    EXPECT_TRUE(waitUntil([&] { return planReads() > plan; }));
    EXPECT_TRUE(notice().isEmpty()) << notice().toStdString();
    EXPECT_EQ(statusOf(cloudRow(7)), "merged");
}

TEST_F(MergeDialogTest, WithoutASessionTheMergeIsRefusedBeforeAnyRequest)
{
    openMerge();
    ASSERT_TRUE(merge);
    // The session goes away after the dialog has opened, so the check must use the state at the
    // moment of merging.
    publishChanged([](PosState& next) { next.sessionId = nullptr; });
    tap(chip("T15"));
    chooseType(1);
    tap(merge->mergeButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("No open session — you cannot sell until a session is opened"));
    EXPECT_EQ(noticeTone(), NoticeTone::error);
    ASSERT_TRUE(merge) << "open for another try";
    EXPECT_FALSE(merge->isSubmitting());
    EXPECT_TRUE(merge->mergeButton()->isEnabled());
    EXPECT_TRUE(sent("POST", QStringLiteral("tables/viewer/11/merge")).isEmpty());
}

TEST_F(MergeDialogTest, ARefusedMergeShowsTheCloudsMessage)
{
    openMerge();
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("tables/viewer/11/merge"),
                    CloudReply::json(422, Json{{"message", "T15 is being cleaned."}}));
    tap(chip("T15"));
    chooseType(0);
    tap(merge->mergeButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("T15 is being cleaned."));
    ASSERT_TRUE(merge);
    // After a refusal the dialog is usable again: it can be left, or the merge tried once more.
    EXPECT_TRUE(merge->cancelButton()->isEnabled());
}

TEST_F(MergeDialogTest, AFailedMetaLoadOffersRetryAndAMetaWithoutTablesCannotMerge)
{
    prepare();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer/11/merge/meta"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    openMerge();
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->errorText(), QStringLiteral("Server Error"));
    EXPECT_TRUE(merge->retryButton()->isVisible());
    EXPECT_FALSE(merge->mergeButton()->isEnabled());

    // The retry gets a reply with one type and no tables member at all, which must be read as an
    // empty list and not as an error.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer/11/merge/meta"),
                    CloudReply::json(200, Json{{"types", Json::array({{{"id", "join"}, {"name", "Join tables"}}})}}));
    tap(merge->retryButton());
    ASSERT_TRUE(waitUntil([&] { return !merge->isLoading(); }));
    EXPECT_TRUE(merge->errorText().isEmpty());
    EXPECT_TRUE(merge->emptyText()->isVisible());
    EXPECT_TRUE(merge->tableChips().empty());
    EXPECT_EQ(merge->typeBox()->currentIndex(), -1) << "a lone type is not chosen either";
    // Even with a type chosen the button stays off, because a merge needs at least one table too.
    chooseType(0);
    EXPECT_FALSE(merge->mergeButton()->isEnabled()) << "no table to merge";
    tap(merge->cancelButton());
    // The dialog still exists at this point but already counts as finished, so it is asked
    // directly rather than waited for.
    EXPECT_TRUE(merge->isFinished());
    EXPECT_EQ(topPanel<TableDetailDialog>(), dialog.data()) << "the detail stays";
}

TEST_F(MergeDialogTest, WhileTheMergeRunsNeitherButtonWorks)
{
    openMerge();
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("tables/viewer/11/merge"),
                    CloudReply::json(201, Json::object()).after(std::chrono::seconds(5)).afterTheRoute());
    tap(chip("T15"));
    chooseType(0);
    tap(merge->mergeButton());
    ASSERT_TRUE(merge->isSubmitting());
    EXPECT_FALSE(merge->cancelButton()->isEnabled());
    EXPECT_FALSE(merge->mergeButton()->isEnabled());
    // Covers closing by other ways than the cancel button while the request is under way.
    EXPECT_FALSE(merge->mayDismiss());
    // As with the slow reservation, the clock moves only once the request is out.
    ASSERT_TRUE(waitUntil([&] { return sent("POST", QStringLiteral("tables/viewer/11/merge")).size() == 1; }));
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return merge.isNull(); }));
    EXPECT_EQ(sent("POST", QStringLiteral("tables/viewer/11/merge")).size(), 1);
}

// The detail of a taken table that leads a merge (its top, then its
// actions), a free table with the waiter sheet, and the merge dialog.
TEST_F(MergeDialogTest, Screenshots)
{
    resizeWindow(1100, 760);
    for (const char* language : {"en", "ar"}) {
        const QString lang = QString::fromLatin1(language);
        setLanguage(lang);
        open(17);
        ASSERT_TRUE(dialog);
        // An empty result from shoot counts as a failed picture.
        EXPECT_FALSE(shoot(QStringLiteral("table_detail_merged_%1").arg(lang)).isEmpty());
        auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("table_detail_body"));
        ASSERT_TRUE(body);
        // The actions lie at the bottom of the scrolled body, so the second picture needs it moved
        // to its end.
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        EXPECT_FALSE(shoot(QStringLiteral("table_detail_merged_actions_%1").arg(lang)).isEmpty());
        dialog->dismiss();
        // The first detail must be gone before table 11 opens, as both use the same dialog
        // pointer.
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));

        open(11);
        tap(dialog->actionButton(TableAction::waiter));
        ASSERT_TRUE(waitForPanel<PickerSheet>());
        EXPECT_FALSE(shoot(QStringLiteral("table_waiter_sheet_%1").arg(lang)).isEmpty());
        topPanel<PickerSheet>()->dismiss();
        // The sheet has to leave first, or it would still cover the detail in the next picture.
        ASSERT_TRUE(waitUntil([&] { return topPanel<TableDetailDialog>() != nullptr; }));
        EXPECT_FALSE(shoot(QStringLiteral("table_detail_free_%1").arg(lang)).isEmpty());

        tap(dialog->actionButton(TableAction::merge));
        merge = waitForPanel<MergeTableDialog>();
        ASSERT_TRUE(merge && waitUntil([&] { return merge && !merge->isLoading(); }));
        tap(chip("T5"));
        tap(chip("T15"));
        chooseType(0);
        EXPECT_FALSE(shoot(QStringLiteral("merge_table_dialog_%1").arg(lang)).isEmpty());
        merge->dismiss();
        dialog->dismiss();
        // Both dialogs must be gone before the next language starts, so its pictures begin from a
        // bare window.
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull() && merge.isNull(); }));
    }
}

}  // namespace
