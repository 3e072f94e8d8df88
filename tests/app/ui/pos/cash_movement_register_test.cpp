// The register's "Cash Movement" quick action end to end: the dialog opened
// with the register's configuration, the movement recorded in the cloud
// online or stored on the till offline, and the notice of each outcome.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/ui/pos/register_screen_fixture.h"
#include "cloud/register_endpoints.h"
#include "data/local/app_database_provider.h"
#include "data/local/cash_movements_table.h"
#include "data/sync/manual_offline.h"
#include "support/run_task.h"
#include "ui/pos/cash_movement_dialog.h"
#include "ui/pos/icon_tile.h"
#include "ui/pos/totals_panel.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/confirm_dialog.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// Runs a cash movement from the tap on the quick action to the place where it is recorded.
// record() opens the dialog, fills it through its setters and answers the payout question, but
// returns before the outcome is known. noticed() therefore follows it, waiting for the outcome's
// notice and clearing it so that the next wait can't pick up an old one. The online test then
// reads the cloud's list through movements(), while the offline test looks in the till's own
// database.
class CashMovementRegisterTest : public test::RegisterScreenTest {
protected:
    void SetUp() override
    {
        // The settings are changed after the base class has set up and before a test calls
        // openScreen(), so the register loads with these reasons.
        RegisterScreenTest::SetUp();
        // Downtown's own reasons for cash in and out.
        Json& settings = cloud::viewer_state::viewer(cloud.state())["branch_settings"]["1"];
        // Replaces the whole set of reasons, leaving one for each direction. A dialog that starts
        // on Cash Out must therefore show a single chip, "Supplier".
        settings["reasons"] = {{"in", Json::array({{{"id", "float"}, {"name", "Float top-up"}}})},
                               {"out", Json::array({{{"id", "supplier"}, {"name", "Supplier"}}})}};
    }
    CashMovementDialog* openDialog()
    {
        // The action is picked by its place, the third; a new order of the quick actions would
        // make this tap open something else.
        tap(screen->totalsPanel()->quickActions()[2]);
        EXPECT_TRUE(test::waitUntil([&] { return qobject_cast<CashMovementDialog*>(host->topPanel()) != nullptr; }));
        return qobject_cast<CashMovementDialog*>(host->topPanel());
    }
    // Fills the dialog and submits it; a payout is confirmed.
    void record(const char* direction, const char* reason, const char* amount, const char* reference = "")
    {
        CashMovementDialog* dialog = openDialog();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(dialog);
        // The direction has to come before the reason, because choosing a direction clears the
        // reason.
        dialog->selectDirection(QString::fromLatin1(direction));
        dialog->selectReason(QString::fromLatin1(reason));
        dialog->amountField()->setText(QString::fromLatin1(amount));
        dialog->referenceField()->setText(QString::fromLatin1(reference));
        dialog->submitButton()->click();
        // Cash in is recorded without a question, so waiting for one there would run into the
        // timeout.
        if (QLatin1String(direction) == QLatin1String("out")) {
            ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ConfirmDialog*>(host->topPanel()) != nullptr; }));
            host->topPanel()->findChild<QPushButton*>(QStringLiteral("confirm_yes"))->click();
        }
    }
    // Waits for the next notice and hands it over.
    std::optional<Notice> noticed()
    {
        // The wait's own result is not needed: after three seconds without a notice the function
        // returns nullopt, which the callers assert on.
        test::waitUntil([&] { return host->notices()->current().has_value(); }, 3s);
        // Copied before the clearing, which would take the notice away.
        std::optional<Notice> notice = host->notices()->current();
        host->notices()->clearNotices();
        return notice;
    }
    // Gives a copy of the list as it stands, so tests call it again after each movement.
    Json movements() { return cloud::register_state::cashMovements(cloud.state()); }
};

TEST_F(CashMovementRegisterTest, OnlineTheMovementReachesTheCloudAndEachOutcomeIsTold)
{
    openScreen();
    menuShown();
    CashMovementDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currency(), QStringLiteral("USD")) << "the register's configuration";
    ASSERT_EQ(dialog->reasonChips().size(), 1u);
    EXPECT_EQ(dialog->reasonChips()[0]->reason().name, QStringLiteral("Supplier"));
    dialog->cancelButton()->click();
    // Lets anything the cancel has queued run first; without this, a late recording would slip
    // past the checks below.
    QApplication::processEvents();
    EXPECT_TRUE(movements().empty()) << "dismissed: nothing recorded";
    EXPECT_FALSE(host->notices()->current());

    record("in", "float", "20", "R-1");
    const std::optional<Notice> recorded = noticed();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->text, QStringLiteral("Cash movement recorded \u2713"));
    EXPECT_EQ(recorded->tone, NoticeTone::success);
    ASSERT_EQ(movements().size(), 1u);
    EXPECT_EQ(movements()[0]["direction"], "in");
    EXPECT_EQ(movements()[0]["reason"], "float");
    EXPECT_EQ(movements()[0]["amount"], 20);
    EXPECT_EQ(movements()[0]["reference"], "R-1");
    // The register's id is not typed in the dialog; it is added from the register's state.
    EXPECT_EQ(movements()[0]["pos_register_id"], state().registerId);

    record("out", "supplier", "12.5");
    ASSERT_TRUE(noticed());
    ASSERT_EQ(movements().size(), 2u);
    EXPECT_EQ(movements()[1]["direction"], "out");
    EXPECT_EQ(movements()[1]["amount"], 12.5);

    // Makes the cloud refuse the movement with a 422. The notice is built from the kind of
    // failure, the status and the reply's message, and the list stays at two entries.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("pos/cash-movements"),
                    cloud::CloudReply::json(422, Json{{"message", "The drawer is counted."}}));
    record("in", "float", "5");
    const std::optional<Notice> refused = noticed();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, QStringLiteral("Cash movement(http, 422): The drawer is counted."));
    EXPECT_EQ(refused->tone, NoticeTone::error);
    EXPECT_EQ(movements().size(), 2u);
    EXPECT_FALSE(host->topPanel()) << "the dialog closed before recording; nothing is retried";
}

TEST_F(CashMovementRegisterTest, OfflineTheMovementIsStoredOnTheTillForTheNextSync)
{
    openScreen();
    menuShown();
    container->notifier(manualOfflineProvider)->toggle();
    // Three things must hold before the sale can go on: the controller has data, that data is
    // marked offline, and the selling view is back. isData() is tested first because the value is
    // dereferenced next.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& value = container->read(posControllerProvider);
        return value.isData() && value.valueOrNull()->offline && screen->view() == PosScreen::View::selling;
    })) << "selling from the caches the online build left";
    cloud.clearRequests();
    // The payout question comes up offline as well, and record() answers it in the same way.
    record("out", "supplier", "30", "INV-3");
    const std::optional<Notice> recorded = noticed();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->text, QStringLiteral("Cash movement recorded \u2713"));
    EXPECT_TRUE(movements().empty()) << "nothing went to the register's cloud route";
    // Takes the database from the app's own container, so it reads what the register wrote and not
    // a second copy.
    const auto stored = test::runTask(container->read(appDatabaseProvider)->sql().run([](sql::SqlSession& s) {
        return cashMovementsTable.select(s, QString(), {});
    }));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].direction, QStringLiteral("out"));
    EXPECT_EQ(stored[0].amount, 30.0);
    EXPECT_EQ(stored[0].reason, QStringLiteral("supplier"));
    EXPECT_EQ(stored[0].reference, std::optional<QString>(QStringLiteral("INV-3")));
    // The stored row carries the branch as well, the same branch 1 whose reasons were set up at
    // the start.
    EXPECT_EQ(stored[0].branchId, 1);
}

}  // namespace
