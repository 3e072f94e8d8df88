// The app bar's session indicator and the session sheet it opens, against
// the stand-in over TCP: each session state, the open session's detail, and
// the close and open flows started from the sheet.
#include "ui/screens/pos_session_sheet.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/ui/screens/pos_session_fixture.h"
#include "ui/overlay/notice_host.h"
#include "ui/screens/pos_session_blocks.h"
#include "ui/screens/pos_session_close_dialog.h"
#include "ui/screens/pos_session_close_summary.h"
#include "ui/widgets/pos_session_indicator.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class PosSessionSheetTest : public test::SessionScreenTest {
protected:
    PosSessionIndicator* makeIndicator()
    {
        indicator = new PosSessionIndicator(*container, host.get());
        indicator->move(8, 8);
        indicator->show();
        return indicator;
    }
    SessionSheet* openSheet()
    {
        // The indicator has no width until the register loads and its size varies with its label,
        // so it is sized to its current hint before being tapped.
        indicator->resize(indicator->sizeHint());
        tap(indicator);
        // The cast gives null when something other than a session sheet is on top, and the check
        // below reports it.
        sheet = qobject_cast<SessionSheet*>(host->topPanel());
        EXPECT_TRUE(sheet);
        return sheet;
    }
    OpenSessionDetail* detailReady()
    {
        EXPECT_TRUE(sheet->detail());
        // A vanished ring means loading has ended, with rows or with a failure note, so callers
        // still check which one they got. The detail is looked up on every pass instead of being
        // held in a pointer.
        EXPECT_TRUE(test::waitUntil([&] { return sheet->detail() && !sheet->detail()->ring(); }));
        QApplication::processEvents();
        return sheet->detail();
    }
    std::vector<std::pair<QString, QString>> detailRows() const
    {
        std::vector<std::pair<QString, QString>> rows;
        // There are no rows while loading or after a failure, and the result is then simply empty.
        if (sheet->detail() && sheet->detail()->rows()) {
            for (const SessionRow& row : sheet->detail()->rows()->shownRows())
                rows.emplace_back(row.label, *row.value);
        }
        return rows;
    }
    qsizetype currentAsked() const
    {
        // Loading the register asks for the current session too, so callers compare with a count
        // taken beforehand rather than with a fixed number.
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/sessions/current")).size();
    }

    PosSessionIndicator* indicator = nullptr;
    SessionSheet* sheet = nullptr;
};

TEST_F(PosSessionSheetTest, TheIndicatorAndTheSheetFollowTheSessionState)
{
    makeIndicator();
    // The indicator is made before openGate() so that its state ahead of any register data can be
    // seen.
    EXPECT_EQ(indicator->status(), PosSessionStatus::notLoaded);
    EXPECT_EQ(indicator->sizeHint().width(), 0) << "nothing before the register loads";
    openGate(1);
    struct Case {
        const char* name;
        bool offline;
        bool session;
        bool known;
        PosSessionStatus status;
        const char* label;
        TiloTone tone;
        const char* tooltip;
        const char* note;  // the sheet's, "" for the open session's detail
    };
    // Offline has the same null session and known flag as closed, yet must read as offline, so
    // that flag takes precedence. Unanswered differs from closed only in `known` being false.
    const Case cases[] = {
        {"open", false, true, true, PosSessionStatus::open, "Session open", TiloTone::success, "Session open", ""},
        {"closed", false, false, true, PosSessionStatus::closed, "Register closed", TiloTone::error, "Register closed",
         "No open session — you cannot sell until a session is opened"},
        {"offline", true, false, true, PosSessionStatus::offline, "Session", TiloTone::neutral,
         "Session status unavailable offline", "Session status unavailable offline"},
        {"unanswered", false, false, false, PosSessionStatus::unanswered, "Session", TiloTone::neutral,
         "Could not reach the server — session status unknown", "Could not reach the server — session status unknown"},
    };
    // Saved before the loop, since later cases publish a null id and the open case needs the real
    // one again on the Arabic pass.
    const Json session = state().sessionId;
    // The sheet asks the cloud again on opening: it must give the same answer.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"), cloud::CloudReply::json(500, Json::object()), -1);
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            publishChanged([&](PosState& next) {
                next.offline = c.offline;
                next.sessionId = c.session ? session : Json();
                next.sessionKnown = c.known;
            });
            EXPECT_EQ(indicator->status(), c.status);
            EXPECT_EQ(indicator->tone(), c.tone);
            EXPECT_GE(indicator->sizeHint().height(), 44);
            // Wording is compared in English only; the Arabic pass still checks status, tone,
            // height and whether the form is there, and takes its picture.
            if (std::string(language) == "en") {
                EXPECT_EQ(indicator->label(), QString::fromUtf8(c.label));
                EXPECT_EQ(indicator->toolTip(), QString::fromUtf8(c.tooltip));
            }
            openSheet();
            // An empty note text marks the open case, where the detail is shown instead.
            if (*c.note) {
                if (std::string(language) == "en")
                    EXPECT_EQ(sheet->noteText(), QString::fromUtf8(c.note));
                // The cashier holds the open right throughout, so the state alone decides: only a
                // register known to be closed offers the form.
                EXPECT_EQ(sheet->form() != nullptr, c.status == PosSessionStatus::closed);
            } else {
                detailReady();
            }
            shoot(QStringLiteral("session_sheet_%1_%2").arg(QLatin1String(c.name), QLatin1String(language)));
            // The sheet goes before the next state is published, so the next openSheet() picks up
            // a new one.
            sheet->dismiss();
            QApplication::processEvents();
        }
    }
}

TEST_F(PosSessionSheetTest, TheSheetAsksTheCloudAgainOnlyWithAnEmptyCart)
{
    makeIndicator();
    openGate(1);
    // Taken after openGate(), whose own question about the session is therefore left out of the
    // count.
    const qsizetype before = currentAsked();
    openSheet();
    ASSERT_TRUE(test::waitUntil([&] { return currentAsked() == before + 1; }));
    sheet->dismiss();
    // One line is enough to make the cart count as in use.
    publishChanged([](PosState& next) {
        next.cart = PosState::share(Json{{"items", Json::array({Json{{"id", 1}, {"item_id", 3}, {"qty", 1}}})}});
    });
    ASSERT_FALSE(state().items().empty());
    openSheet();
    // Nothing is expected to happen, so there is no condition to wait for; the short pause gives
    // an unwanted request time to show up.
    QTest::qWait(50);
    EXPECT_EQ(currentAsked(), before + 1) << "a cart with lines is not disturbed";
}

TEST_F(PosSessionSheetTest, TheOpenSessionsRowsAndItsCloseButton)
{
    makeIndicator();
    openGate(1);
    openSheet();
    detailReady();
    EXPECT_EQ(sheet->detail()->heading()->text(), QStringLiteral("Session open"));
    // The detail's own rows appear first and the expected cash comes from a separate preview
    // request, so detailReady() is not enough to compare the full list.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto rows = detailRows();
        return !rows.empty() && rows.back().first == QStringLiteral("Expected cash right now");
    })) << "the preview's expected cash arrives";
    // Compared as a whole, so the order of the rows counts too. The drawer was opened with USD
    // 100.00 and the preview expects the same amount.
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("Register"), QStringLiteral("Front Counter")},
        {QStringLiteral("Cashier"), QStringLiteral("Mina Cashier")},
        {QStringLiteral("Opened at"), QStringLiteral("2026-01-05 08:00:00")},
        {QStringLiteral("Opening float"), QStringLiteral("USD 100.00")},
        {QStringLiteral("Expected cash right now"), QStringLiteral("USD 100.00")},
    };
    EXPECT_EQ(detailRows(), expected);
    ASSERT_TRUE(sheet->detail()->closeButton());
    EXPECT_TRUE(sheet->detail()->watchesPreview());

    // Closing from the sheet: the dialog over it, then the summary, and the
    // sheet beneath turns to the open-session form.
    tap(sheet->detail()->closeButton());
    auto* dialog = qobject_cast<CloseSessionDialog*>(host->topPanel());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(host->openPanels().size(), 2u) << "the sheet stays beneath";
    // The confirm button may stay disabled until a count is typed, so the end of loading is also
    // accepted as ready.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->confirmButton()->isEnabled() || !dialog->loadingRing()->isVisible(); }));
    // The counted 100 equals the expected cash, so this close leaves no difference.
    typeInto(dialog->countedField(), QStringLiteral("100"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<CloseSummaryDialog*>(host->topPanel()) != nullptr; }));
    // The summary coming up and the sheet beneath turning to the form are separate changes, so
    // each gets its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->form() != nullptr; }));
    EXPECT_EQ(sheet->noteText(), QStringLiteral("No open session — you cannot sell until a session is opened"));
    // The static cast relies on the wait above, which saw a summary dialog on top.
    static_cast<CloseSummaryDialog*>(host->topPanel())->closeButton()->click();
    QApplication::processEvents();

    // Opening from the sheet closes it.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->form()->openButton()->isEnabled(); }));
    typeInto(sheet->form()->floatField(), QStringLiteral("50"));
    sheet->form()->openButton()->click();
    // The summary was closed earlier and the sheet was the last panel left, so an empty list means
    // the sheet closed itself once the session opened.
    ASSERT_TRUE(test::waitUntil([&] { return host->openPanels().empty(); }));
    EXPECT_FALSE(state().sessionId.is_null());
}

TEST_F(PosSessionSheetTest, WithoutTheCloseRightTheRowsShowWithoutButtonOrPreview)
{
    grant({QStringLiteral("admin.pos.index"), QStringLiteral("admin.pos_sessions.open")});
    makeIndicator();
    openGate(1);
    // Forgets the requests made while loading, so the check at the end covers only what the sheet
    // asks.
    cloud.clearRequests();
    openSheet();
    detailReady();
    EXPECT_FALSE(sheet->detail()->closeButton());
    EXPECT_FALSE(sheet->detail()->watchesPreview());
    // Leaves time for a preview to be asked for and its row to appear before both are checked to
    // be absent.
    QTest::qWait(50);
    for (const auto& [label, value] : detailRows())
        EXPECT_NE(label, QStringLiteral("Expected cash right now"));
    // The preview must not be requested at all; hiding its row would not be enough.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/sessions/1/closing-preview")).isEmpty());
}

TEST_F(PosSessionSheetTest, ADetailTheCloudShowsClosedHasTheClosedRowsAndNoButton)
{
    makeIndicator();
    openGate(1);
    Json& seeded = cloud::register_state::sessions(cloud.state())[0];
    seeded["status"] = Json{{"id", "closed"}, {"name", "Closed"}};
    // 95 counted against the opening 100 gives the difference of -5 below.
    seeded["declared_cash"] = Json{{"amount", 95}, {"formatted", "USD 95.00"}};
    seeded["cash_over_short"] = Json{{"amount", -5}, {"formatted", "USD -5.00"}};
    seeded["closed_by"] = Json{{"name", "Omar Manager"}};
    // The cloud goes on naming session 1 as current, so the sheet still shows its detail, and only
    // the detail's own status says closed.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"),
                    cloud::CloudReply::json(200, Json{{"session", {{"id", 1}}}}), -1);
    openSheet();
    detailReady();
    EXPECT_EQ(sheet->detail()->heading()->text(), QStringLiteral("Session closed"));
    EXPECT_FALSE(sheet->detail()->closeButton());
    const auto rows = detailRows();
    // Looks a row up by label and value wherever it stands, so this test does not fix the order of
    // the closed rows.
    const auto has = [&rows](const char* label, const char* value) {
        return std::find(rows.begin(), rows.end(), std::pair{QString::fromUtf8(label), QString::fromUtf8(value)}) !=
               rows.end();
    };
    EXPECT_TRUE(has("Counted cash", "USD 95.00"));
    // The negative amount is also put into words: -5 reads as "Short".
    EXPECT_TRUE(has("Difference", "USD -5.00 · Short"));
    EXPECT_TRUE(has("Closed by", "Omar Manager"));
}

TEST_F(PosSessionSheetTest, AFailedDetailShowsTheNoteAndTheClosedStateHonoursTheOpenRight)
{
    makeIndicator();
    openGate(1);
    // Both the single session and the session list are refused, so neither can supply the rows.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/{sessionId}"),
                    cloud::CloudReply::json(403, Json{{"message", "Forbidden"}}), -1);
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions"),
                    cloud::CloudReply::json(403, Json{{"message", "Forbidden"}}), -1);
    openSheet();
    detailReady();
    ASSERT_TRUE(sheet->detail()->note());
    EXPECT_EQ(static_cast<SessionNote*>(sheet->detail()->note())->text(),
              QStringLiteral("Session details are not available for your account"));
    sheet->dismiss();

    grant({QStringLiteral("admin.pos.index")});
    // grant() drops the loaded rights, so the new ones must have arrived before the sheet decides
    // whether to offer the form.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
    publishChanged([](PosState& next) {
        next.sessionId = nullptr;
        next.sessionKnown = true;
    });
    // Agrees with the state just published, so the question asked on opening does not bring the
    // session back.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"),
                    cloud::CloudReply::json(200, Json{{"session", nullptr}}), -1);
    openSheet();
    EXPECT_EQ(sheet->noteText(), QStringLiteral("No open session — you cannot sell until a session is opened"));
    // The closed note is still shown; only the form depends on the right.
    EXPECT_EQ(sheet->form(), nullptr) << "no form without the open right";
}

}  // namespace
