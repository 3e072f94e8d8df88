// The close-session flow against the stand-in over TCP on a real database
// file: the preview (after the session's waiting sales were pushed), the
// count, its difference and reason, the cash carried forward, the cloud's
// refusals, the summary and its printed report.
#include "ui/screens/pos_session_close_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>

#include "app/ui/screens/pos_session_fixture.h"
#include "async/detached_task.h"
#include "cloud/sync_endpoints.h"
#include "data/pos/pos_closing_preview.h"
#include "data/printing/initial_printers_provider.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/manual_offline.h"
#include "data/sync/sync_controller.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/network_printer.h"
#include "support/run_task.h"
#include "ui/overlay/notice_host.h"
#include "ui/screens/pos_session_blocks.h"
#include "ui/screens/pos_session_close_summary.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// The tests share one path: open the gate with its session, start the close flow, wait for the
// preview, fill in the count, confirm, and look at the summary that takes the dialog's place as
// top panel. Tests that need a waiting sale or a running sync first do the opening steps
// themselves instead of calling openDialog().
class PosSessionCloseTest : public test::SessionScreenTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        // The base fixture's overrides are kept and the loopback printer is added to them. The
        // port comes from a member of this class, so the fixture must be fully constructed when
        // this is called.
        auto overrides = SessionScreenTest::extraOverrides();
        overrides.push_back(initialPrintersProvider.overrideWithValue(
            std::vector<ReceiptPrinter>{test::networkPrinter("Desk", printer.port())}));
        return overrides;
    }

    // Branch 1's register with its open session (float USD 100), and the
    // close dialog opened on it as the session sheet opens it.
    CloseSessionDialog* openDialog()
    {
        openGate(1);
        EXPECT_FALSE(state().sessionId.is_null());
        // The flow runs detached because it goes on for as long as its dialogs do, and the test
        // has to act as the user meanwhile.
        runDetached(showCloseSessionFlow(container->weak(), QPointer<QWidget>(host.get())), QStringLiteral("test"));
        QApplication::processEvents();
        // qobject_cast gives null when the top panel is some other widget, which the next line
        // reports.
        dialog = qobject_cast<CloseSessionDialog*>(host->topPanel());
        EXPECT_TRUE(dialog);
        return dialog;
    }
    void previewReady()
    {
        // A hidden ring means that the preview ended, well or badly. Tests of a refused preview
        // therefore use this wait too, and look at previewError() afterwards.
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->loadingRing()->isVisible(); }));
        QApplication::processEvents();
    }
    // Null as long as another panel is on top, so the tests wait for this to become non-null as
    // the sign that the close went through.
    CloseSummaryDialog* summary() const { return qobject_cast<CloseSummaryDialog*>(host->topPanel()); }
    // A sale stored on this till in the session, waiting to be pushed.
    void storeSaleOfSession(const Json& sessionId) { storeSale(Json{{"register_id", 1}, {"session_id", sessionId}}); }
    // Takes the path as it was requested, with the real session id, unlike scriptApi(), which is
    // given the route's pattern with {sessionId}.
    qsizetype sent(const char* method, const char* path) const
    {
        return cloud.requestsTo(QLatin1String(method), QStringLiteral("/api/v1/") + QLatin1String(path)).size();
    }
    // Where in the stand-in's record the first `method` `path` request lies.
    qsizetype indexOf(const char* method, const char* path) const
    {
        // Works on one copy of the record, so the indexes refer to a single moment even if more
        // requests arrive.
        const auto all = cloud.requests();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].method == QLatin1String(method) && all[i].path == QStringLiteral("/api/v1/") + QLatin1String(path))
                return i;
        }
        // -1 is less than any real index, so comparing two results tells the order only when both
        // requests are known to have been made.
        return -1;
    }

    // Lives as long as the fixture, so its port stays open for the printer list given to the
    // container.
    test::LoopbackPrinter printer;
    // Set by openDialog(), or by the test itself when it starts the flow on its own.
    CloseSessionDialog* dialog = nullptr;
};

// One way of closing the session: what is typed, what the dialog must show for it, and what must
// reach the cloud. The expected cash is USD 100 in each case.
struct CloseCase {
    // Also becomes the end of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* counted;
    const char* reason;  // typed
    CarryMode mode;
    const char* carry;   // typed for a specific amount
    const char* difference;  // as shown, "" for none
    // The word beside the difference: Exact, Over or Short.
    const char* look;
    bool reasonShown;
    // The cash taken out of the drawer, which is the count less what is carried forward.
    const char* removed;
    // Parsed before comparing, so the order of its keys does not matter, but a missing or an extra
    // key does.
    const char* body;  // the close request's body
};

class PosSessionCloseCases : public PosSessionCloseTest, public ::testing::WithParamInterface<CloseCase> {};

// Runs once for each case listed below, from the fresh dialog to the closed register.
TEST_P(PosSessionCloseCases, TheCountItsDifferenceAndTheCarriedCashGoToTheCloud)
{
    const CloseCase& c = GetParam();
    openDialog();
    previewReady();
    EXPECT_EQ(dialog->closingSessionId(), QStringLiteral("1"));
    EXPECT_TRUE(dialog->countedField()->hasFocus());
    // The float alone, as nothing has been sold in this session.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("close_expected"))->text(), QStringLiteral("USD 100.00"));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "no count yet";
    typeInto(dialog->countedField(), QString::fromLatin1(c.counted));
    // Typed even where the field is not shown. The "exact" case relies on it: a reason without a
    // difference must not be sent.
    typeInto(dialog->reasonField(), QString::fromLatin1(c.reason));
    // The mode is chosen before the amount is typed, because the amount's field shows for a
    // specific amount only.
    dialog->modeChip(c.mode)->click();
    if (c.mode == CarryMode::specific)
        typeInto(dialog->carryField(), QString::fromLatin1(c.carry));
    QApplication::processEvents();
    // An empty string in the case stands for no difference box; reading its first character tells
    // the two apart.
    EXPECT_EQ(dialog->differenceBox()->isVisible(), *c.difference != 0);
    if (*c.difference) {
        EXPECT_EQ(dialog->differenceAmount()->text(), QString::fromUtf8(c.difference));
        EXPECT_EQ(dialog->differenceLabel()->text(), QString::fromUtf8(c.look));
    }
    EXPECT_EQ(dialog->reasonField()->isVisible(), c.reasonShown);
    EXPECT_EQ(dialog->carryField()->isVisible(), c.mode == CarryMode::specific);
    EXPECT_EQ(dialog->removedValue()->text(), QString::fromUtf8(c.removed));
    // One case is enough for the pictures. It switches to Arabic on the way, so its closing notice
    // is expected in Arabic.
    const bool shots = std::string(c.name) == "short";
    if (shots) {
        // The count and what follows it.
        dialog->findChild<QScrollArea*>()->ensureWidgetVisible(dialog->removedRow());
        shoot(QStringLiteral("session_close_short_en"));
        setLanguage(QStringLiteral("ar"));
        dialog->findChild<QScrollArea*>()->ensureWidgetVisible(dialog->removedRow());
        shoot(QStringLiteral("session_close_short_ar"));
    }
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return summary() != nullptr; }));
    if (shots) {
        shoot(QStringLiteral("session_summary_ar"));
        // By now the notice has been made, so it keeps its Arabic text although the screen is back
        // in English.
        setLanguage(QStringLiteral("en"));
    }
    const QList<Json> bodiesSent = bodies(QStringLiteral("PUT"), QStringLiteral("pos/sessions/1/close"));
    // Asserted before the first element is read, and proof that one click sends one close.
    ASSERT_EQ(bodiesSent.size(), 1);
    EXPECT_EQ(bodiesSent[0], Json::parse(c.body));
    EXPECT_EQ(host->notices()->current()->text,
              shots ? QStringLiteral("تم إغلاق السجل بنجاح") : QStringLiteral("Session closed successfully"));
    // The register learns the session is gone, and the gate closes it.
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() != nullptr; }));
    // The screen shows as closed because the register's own state has lost the session, not just
    // because the dialog is done.
    EXPECT_TRUE(state().sessionId.is_null());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PosSessionCloseCases,
    ::testing::Values(
        CloseCase{"exact", "100", "typed anyway", CarryMode::none, "", "USD 0", "Exact", false, "USD 100",
                  R"({"declared_cash":100})"},
        CloseCase{"exact_below_half_a_cent", "100.004", "", CarryMode::none, "", "USD 0", "Exact", false, "USD 100",
                  R"({"declared_cash":100.004})"},
        CloseCase{"over", "120.5", " Tips left ", CarryMode::none, "", "+USD 20.5", "Over", true, "USD 120.5",
                  R"({"declared_cash":120.5,"discrepancy_reason":"Tips left"})"},
        CloseCase{"short", "99.9", "Change given twice", CarryMode::specific, "30", "-USD 0.1", "Short", true,
                  "USD 69.9", R"({"declared_cash":99.9,"carry_forward_amount":30,"discrepancy_reason":"Change given twice"})"},
        CloseCase{"all_carried", "100", "", CarryMode::all, "", "USD 0", "Exact", false, "USD 0",
                  R"({"declared_cash":100,"carry_forward_amount":100})"},
        CloseCase{"specific_equal_to_count", "100", "", CarryMode::specific, "100", "USD 0", "Exact", false, "USD 0",
                  R"({"declared_cash":100,"carry_forward_amount":100})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosSessionCloseTest, RefusedInputsKeepConfirmFromSending)
{
    openDialog();
    previewReady();
    typeInto(dialog->countedField(), QStringLiteral("12,5"));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "a comma reads as no amount";
    // Called directly because the button is disabled: confirmClose() makes its own checks and puts
    // the message under the field.
    dialog->confirmClose();
    EXPECT_EQ(dialog->countedError()->text(), QStringLiteral("Enter a valid amount"));
    // 90 is a valid amount but 10 short of the expected 100, so the next confirm stops at the
    // missing reason instead.
    typeInto(dialog->countedField(), QStringLiteral("90"));
    EXPECT_FALSE(dialog->countedError()->isVisible()) << "typing clears it";
    dialog->confirmClose();
    EXPECT_EQ(dialog->reasonError()->text(), QStringLiteral("Reason is required when there is a difference"));
    typeInto(dialog->reasonField(), QStringLiteral("Float miscounted"));
    dialog->modeChip(CarryMode::specific)->click();
    // 90.01 is one cent more than the 90 counted, and 5.5.5 is not a number. Both are refused
    // while typing, without a confirm, and no removed amount is shown because none can be worked
    // out.
    for (const char* carry : {"90.01", "5.5.5"}) {
        typeInto(dialog->carryField(), QString::fromLatin1(carry));
        EXPECT_EQ(dialog->carryError()->text(), QStringLiteral("Enter an amount between zero and the counted cash")) << carry;
        EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << carry;
        EXPECT_FALSE(dialog->removedRow()->isVisible()) << carry;
    }
    // Covers the whole test: none of the direct confirms above got as far as the cloud.
    EXPECT_EQ(sent("PUT", "pos/sessions/1/close"), 0);
}

TEST_F(PosSessionCloseTest, TheCloudsFieldErrorsGoUnderTheirFieldsAndTheValuesStay)
{
    openDialog();
    previewReady();
    // The errors come in three shapes: a list with one message, a bare string, and an empty list.
    // The first two must be shown under their fields and the third must show nothing.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("pos/sessions/{sessionId}/close"),
                    cloud::CloudReply::json(422, Json{{"message", "The given data was invalid."},
                                                      {"errors",
                                                       {{"declared_cash", Json::array({"Count it again."})},
                                                        {"carry_forward_amount", "Too much for the drawer."},
                                                        {"discrepancy_reason", Json::array()}}}}));
    typeInto(dialog->countedField(), QStringLiteral("100"));
    dialog->modeChip(CarryMode::specific)->click();
    typeInto(dialog->carryField(), QStringLiteral("50"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->countedError()->text(), QStringLiteral("Count it again."));
    EXPECT_EQ(dialog->carryError()->text(), QStringLiteral("Too much for the drawer."));
    EXPECT_FALSE(dialog->reasonError()->isVisible()) << "an empty list gives no message";
    EXPECT_FALSE(dialog->errorLine()->isVisible()) << "the general line stays empty";
    EXPECT_EQ(dialog->countedField()->text(), QStringLiteral("100"));

    // A refusal without field errors is worded in the general line.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("pos/sessions/{sessionId}/close"),
                    cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    // Sent again without retyping, which works because the first refusal left the typed values in
    // place.
    dialog->confirmButton()->click();
    // The error line is part of the wait, so it cannot end on the idle dialog left by the first
    // refusal.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isBusy() && dialog->errorLine()->isVisible(); }));
    // The dialog uses its own wording for a 403 and not the message in the reply.
    EXPECT_EQ(dialog->errorLine()->text(), QStringLiteral("You are not allowed to close this session"));
    // The first refusal's message must not stay under the field once a new answer has come.
    EXPECT_FALSE(dialog->countedError()->isVisible());
}

TEST_F(PosSessionCloseTest, WhileClosingEverythingIsDisabled)
{
    openDialog();
    previewReady();
    // The reply is held back for one second of the test's clock, so the dialog stays in the middle
    // of closing until the clock is moved.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("pos/sessions/{sessionId}/close"),
                    cloud::CloudReply::json(200, Json::object()).after(1s).afterTheRoute());
    typeInto(dialog->countedField(), QStringLiteral("100"));
    dialog->confirmButton()->click();
    // Once the request is recorded the close is surely under way, and the states below are read at
    // the right moment.
    ASSERT_TRUE(test::waitUntil([&] { return sent("PUT", "pos/sessions/1/close") == 1; }));
    EXPECT_TRUE(dialog->isBusy());
    // The list's type is spelled out because the controls are pointers to different classes, from
    // which no common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{dialog->confirmButton(), dialog->cancelButton(),
                                                            dialog->countedField(), dialog->reasonField(),
                                                            dialog->modeChip(CarryMode::all)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // A second confirm past the disabled button. If the busy state did not stop it, the count of
    // closes below would be 2.
    dialog->confirmClose();
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return summary() != nullptr; }));
    EXPECT_EQ(sent("PUT", "pos/sessions/1/close"), 1) << "one close only";
    EXPECT_FALSE(summary()->rows()->isEmpty());
}

TEST_F(PosSessionCloseTest, AnEmptyCloseReplyLeavesTheSummaryANote)
{
    openDialog();
    previewReady();
    // A successful reply without any session data. The close still counts as done, so the summary
    // must open with nothing to list.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("pos/sessions/{sessionId}/close"),
                    cloud::CloudReply::json(200, Json::object()));
    typeInto(dialog->countedField(), QStringLiteral("100"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return summary() != nullptr; }));
    EXPECT_TRUE(summary()->rows()->isEmpty());
    // Checked first because the cast below trusts the pointer and its type.
    ASSERT_TRUE(summary()->note());
    EXPECT_EQ(static_cast<SessionNote*>(summary()->note())->text(),
              QStringLiteral("Session details are not available for your account"));
}

TEST_F(PosSessionCloseTest, ASessionAlreadyClosedShowsSoAndTheRegisterLearnsIt)
{
    openDialog();
    // Changes the cloud's side only; the register still believes that its session is open.
    closeSeededSession();  // another till closed it after this register loaded
    // Drops the preview already loaded, so that the open dialog asks again and meets the closed
    // session.
    container->invalidate(posClosingPreviewProvider(QStringLiteral("1")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->previewError()->isVisible(); }));
    EXPECT_EQ(dialog->previewError()->text(), QStringLiteral("This session is already closed"));
    // Asking again could not change this answer, so retry, confirm and the count are all taken
    // away.
    EXPECT_FALSE(dialog->retryButton()->isVisible());
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    EXPECT_FALSE(dialog->countedField()->isVisible());
    // The register's state changes while the dialog is still open, before anything is clicked.
    ASSERT_TRUE(test::waitUntil([&] { return state().sessionId.is_null(); })) << "the register asked again";
    EXPECT_TRUE(state().sessionKnown);
    // The dialog keeps the id it was opened for, although the register's own session id is null by
    // now.
    EXPECT_EQ(dialog->closingSessionId(), QStringLiteral("1")) << "kept once fixed";
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() != nullptr; }));
}

TEST_F(PosSessionCloseTest, AWaitingSaleIsPushedBeforeTheCloseGoesOut)
{
    // openDialog() is not used here: the sale needs the session's id from the loaded register, and
    // has to be stored before the flow starts.
    openGate(1);
    storeSaleOfSession(state().sessionId);
    runDetached(showCloseSessionFlow(container->weak(), QPointer<QWidget>(host.get())), QStringLiteral("test"));
    QApplication::processEvents();
    dialog = qobject_cast<CloseSessionDialog*>(host->topPanel());
    ASSERT_TRUE(dialog);
    previewReady();
    ASSERT_FALSE(dialog->previewError()->isVisible()) << dialog->previewError()->text().toStdString();
    // The sale has reached the cloud, so the order of requests checked next compares a push that
    // really happened.
    EXPECT_EQ(cloud::sync_state::orders(cloud.state()).size(), 1u) << "pushed by the preview's pass";
    EXPECT_LT(indexOf("POST", "orders/register-offline"), indexOf("GET", "pos/sessions/1/closing-preview"));
    // The float of 100 plus the stored sale of 3. Without the push before the preview, this would
    // still read 100.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("close_expected"))->text(), QStringLiteral("USD 103.00"))
        << "the pushed sale counts";
    // Matches the new expected cash, so no reason is asked for and the close can go out.
    typeInto(dialog->countedField(), QStringLiteral("103"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return summary() != nullptr; }));
    EXPECT_LT(indexOf("POST", "orders/register-offline"), indexOf("PUT", "pos/sessions/1/close"));
}

TEST_F(PosSessionCloseTest, APassAlreadyRunningCarriesTheSaleAndNoSecondPassStarts)
{
    openGate(1);
    storeSaleOfSession(state().sessionId);
    // The pass of the moment is slow to push; the dialog opens meanwhile.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"),
                    cloud::CloudReply::json(200, Json::object()).after(1s).afterTheRoute());
    // The pull of products stands for a whole sync pass here, since a pass makes it once.
    const auto pulls = [&] { return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).size(); };
    // Earlier passes may already have pulled, so just the growth from here on is compared.
    const qsizetype pullsBefore = pulls();
    const std::shared_ptr<SyncController> sync = container->notifier(syncControllerProvider);
    runDetached(sync->syncNow(), QStringLiteral("test"));
    // Waits until the push is on its way, so that the dialog surely opens in the middle of this
    // pass and not before it.
    ASSERT_TRUE(test::waitUntil([&] { return sent("POST", "orders/register-offline") == 1; }));
    runDetached(showCloseSessionFlow(container->weak(), QPointer<QWidget>(host.get())), QStringLiteral("test"));
    QApplication::processEvents();
    dialog = qobject_cast<CloseSessionDialog*>(host->topPanel());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->loadingRing()->isVisible()) << "waiting for the running pass";
    // The preview must not be asked for while the sale is still being pushed, or its expected cash
    // could lack that sale.
    EXPECT_EQ(sent("GET", "pos/sessions/1/closing-preview"), 0);
    // Lets the held reply go; the running pass can finish and the preview follows.
    clock.advance(1s);
    previewReady();
    ASSERT_FALSE(dialog->previewError()->isVisible()) << dialog->previewError()->text().toStdString();
    // A second push here would mean that the dialog had sent the sale again instead of waiting for
    // the running pass.
    EXPECT_EQ(sent("POST", "orders/register-offline"), 1);
    EXPECT_EQ(pulls(), pullsBefore + 1) << "one pass in all";
}

TEST_F(PosSessionCloseTest, ASaleThatCannotBePushedRefusesTheCloseAndSendsNothing)
{
    openGate(1);
    storeSaleOfSession(state().sessionId);
    // The -1 keeps the refusal in force for more than one push, so the preview's pass and the one
    // behind the confirm both fail.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"),
                    cloud::CloudReply::json(500, Json{{"message", "Server Error"}}), -1);
    runDetached(showCloseSessionFlow(container->weak(), QPointer<QWidget>(host.get())), QStringLiteral("test"));
    QApplication::processEvents();
    dialog = qobject_cast<CloseSessionDialog*>(host->topPanel());
    ASSERT_TRUE(dialog);
    // The ring also goes away when the preview fails, so this wait serves here as well.
    previewReady();
    EXPECT_EQ(dialog->previewError()->text(), QStringLiteral("Sync the queued sales before closing this shift."));
    EXPECT_TRUE(dialog->retryButton()->isVisible());
    typeInto(dialog->countedField(), QStringLiteral("100"));
    // Confirm still works after a failed preview. It meets the unsent sale again and says so in
    // the general line, this time as the answer to the close.
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->errorLine()->isVisible(); }));
    EXPECT_EQ(dialog->errorLine()->text(), QStringLiteral("Sync the queued sales before closing this shift."));
    // Neither request was made: the waiting sale stops the flow before the cloud is asked for a
    // preview or a close.
    EXPECT_EQ(sent("PUT", "pos/sessions/1/close"), 0);
    EXPECT_EQ(sent("GET", "pos/sessions/1/closing-preview"), 0);
}

TEST_F(PosSessionCloseTest, TheSummaryPrintsTheReportOnTheCashierPrinter)
{
    openDialog();
    previewReady();
    // 95 counted against 100 expected is 5 short, so a reason is needed; carrying 20 leaves 95 -
    // 20 = 75 removed.
    typeInto(dialog->countedField(), QStringLiteral("95"));
    typeInto(dialog->reasonField(), QStringLiteral("Short change"));
    dialog->modeChip(CarryMode::specific)->click();
    typeInto(dialog->carryField(), QStringLiteral("20"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return summary() != nullptr; }));
    QApplication::processEvents();
    std::vector<std::pair<QString, QString>> rows;
    // Each shown row must have a value, as it is dereferenced here.
    for (const SessionRow& row : summary()->rows()->shownRows())
        rows.emplace_back(row.label, *row.value);
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("Opening float"), QStringLiteral("USD 100.00")},
        {QStringLiteral("Expected cash"), QStringLiteral("USD 100.00")},
        {QStringLiteral("Counted cash"), QStringLiteral("USD 95.00")},
        {QStringLiteral("Difference"), QStringLiteral("USD -5.00 · Short")},
        {QStringLiteral("Reason for difference"), QStringLiteral("Short change")},
        {QStringLiteral("Carried forward to next session"), QStringLiteral("USD 20.00")},
        {QStringLiteral("Cash removed from register"), QStringLiteral("USD 75.00")},
        {QStringLiteral("Cash sales"), QStringLiteral("USD 0.00")},
        {QStringLiteral("Card sales"), QStringLiteral("USD 0.00")},
        {QStringLiteral("Other sales"), QStringLiteral("USD 0.00")},
        {QStringLiteral("Total sales"), QStringLiteral("USD 0.00")},
        {QStringLiteral("Total refunds"), QStringLiteral("USD 0.00")},
        {QStringLiteral("Orders count"), QStringLiteral("0")},
        {QStringLiteral("Closed at"), QString::fromStdString(cloud::register_state::sessions(cloud.state())[0]["closed_at"])},
    };
    EXPECT_EQ(rows, expected);
    shoot(QStringLiteral("session_summary_en"));
    summary()->printButton()->click();
    // Checked right after the click, with no wait, so a second press cannot start another print.
    EXPECT_FALSE(summary()->printButton()->isEnabled()) << "while printing";
    ASSERT_TRUE(printer.waitForJobs(1));
    // The received bytes are decoded back into a picture, so its width is measured on what the
    // printer really got.
    const auto job = test::EscPosJob::decode(printer.jobs()[0]);
    EXPECT_EQ(job.image.width(), 576);
    // The button coming back marks the end of printing, and the notice is read after that.
    ASSERT_TRUE(test::waitUntil([&] { return summary()->printButton()->isEnabled(); }));
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Report sent to the printer"));
    // The gate is waited for after the summary closes, since the form below belongs to the closed
    // register.
    summary()->closeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() != nullptr; }));

    // The drawer keeps 20 for the register's next session.
    formReady();
    EXPECT_TRUE(form()->carriedBox()->isVisible());
    // The 20 typed as the carried amount comes back from the closed session, to be offered for the
    // next one.
    EXPECT_EQ(form()->carriedAmount()->text(), QStringLiteral("USD 20.00"));
    shoot(QStringLiteral("session_form_carried_forward_en"));
}

}  // namespace
