// The cash-session gate and the open-session form against the stand-in over
// TCP: the register-closed screen stands in for the register only once the
// cloud says no session is open, and opening brings the register back.
#include "ui/screens/pos_session_screen.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/ui/screens/pos_session_fixture.h"
#include "cloud/cloud_money.h"
#include "data/pos/pos_session_form_meta.h"
#include "ui/overlay/notice_host.h"
#include "ui/screens/pos_session_blocks.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class PosSessionScreenTest : public test::SessionScreenTest {
protected:
    // Cash a close left in register `registerId`'s drawer.
    void carry(qint64 registerId, qint64 sessionId, double amount)
    {
        // The amount is built with branch 2's money whatever `registerId` is, so 40 for register 2
        // shows as JOD 40.000.
        cloud::register_state::carryForwards(cloud.state())
            .push_back(Json{{"pos_register_id", registerId},
                            {"session_id", sessionId},
                            {"amount", cloud::CloudMoney::ofBranch(cloud.state(), 2)(amount)}});
    }
    void pressOpen()
    {
        // form() is null while the gate has no closed screen, so a test must have the form up
        // before calling this. click() on a disabled button does nothing, hence formReady() first
        // where the press has to count.
        form()->openButton()->click();
        QApplication::processEvents();
    }
    std::optional<QString> notice() const
    {
        // No notice gives nullopt, so comparing with an expected text fails the test instead of
        // dereferencing null.
        const auto& current = host->notices()->current();
        return current ? std::optional<QString>(current->text) : std::nullopt;
    }
};

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters, digits and underscores.
struct GateCase {
    const char* name;
    qint64 branch;
    bool currentFails;  // the cloud does not answer which session is open
    bool closed;
};

class PosSessionGateCases : public PosSessionScreenTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(PosSessionGateCases, TheClosedScreenShowsOnlyWhenTheCloudSaysNoSessionIsOpen)
{
    const GateCase& c = GetParam();
    // Scripted before openGate(), because loading the register is what asks for the current
    // session.
    if (c.currentFails)
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"),
                        cloud::CloudReply::json(500, Json{{"message", "down"}}), -1);
    openGate(c.branch);
    // openGate() has already waited out the loading view, so the cases that expect no closed
    // screen can pass this on the first check.
    ASSERT_TRUE(test::waitUntil([&] { return (gate->closedScreen() != nullptr) == c.closed; }));
    QApplication::processEvents();
    EXPECT_EQ(screen->isVisible(), !c.closed);
    if (c.closed) {
        EXPECT_EQ(gate->closedScreen()->title()->text(), QStringLiteral("Register closed"));
        EXPECT_EQ(gate->closedScreen()->subtitle()->text(), QStringLiteral("Open a session to start selling"));
        EXPECT_TRUE(form());
    }
}

// "none" and "unanswered" both use branch 2 and differ only in the failed answer: a session the
// cloud could not report on must leave the register showing, not close it.
INSTANTIATE_TEST_SUITE_P(States, PosSessionGateCases,
                         ::testing::Values(GateCase{"open", 1, false, false}, GateCase{"none", 2, false, true},
                                           GateCase{"unanswered", 2, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosSessionScreenTest, OpeningWithATypedFloatSendsItAndBringsTheRegisterBack)
{
    openGate(2);
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() != nullptr; }));
    formReady();
    EXPECT_FALSE(form()->registerChoice()->isVisible()) << "one register: no choice";
    EXPECT_TRUE(form()->floatField()->isVisible());
    EXPECT_FALSE(form()->carriedBox()->isVisible());
    EXPECT_TRUE(form()->floatField()->hasFocus());
    // The spaces around both texts are there to be trimmed: " 12.5 " must go out as the number
    // 12.5 and the notes as "Morning shift".
    typeInto(form()->floatField(), QStringLiteral(" 12.5 "));
    typeInto(form()->notesField(), QStringLiteral("  Morning shift "));
    shoot(QStringLiteral("session_closed_en"));
    pressOpen();
    // The form goes away with the closed screen, so form() returns null from here on and nothing
    // below may use it.
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() == nullptr; }));
    EXPECT_TRUE(screen->isVisible()) << "the register is back";
    EXPECT_EQ(notice(), QStringLiteral("Session opened successfully"));
    const QList<Json> sent = bodies(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"));
    ASSERT_EQ(sent.size(), 1);
    // The whole body is compared, so an extra key fails as surely as a missing one. The register
    // id is sent even though no choice was shown.
    EXPECT_EQ(sent[0], Json::parse(R"({"branch_id":2,"pos_register_id":2,"opening_float":12.5,"notes":"Morning shift"})"));
    EXPECT_FALSE(state().sessionId.is_null());
}

TEST_F(PosSessionScreenTest, BadFloatTextsShowTheErrorAndSendNothing)
{
    openGate(2);
    formReady();
    // Letters and the minus sign are refused as they are typed, so "12a-" leaves "12" in the
    // field.
    typeInto(form()->floatField(), QStringLiteral("12a-"));
    EXPECT_EQ(form()->floatField()->text(), QStringLiteral("12")) << "only digits, points and commas go in";
    // These use only characters the field lets in, so the refusal has to come on submitting. A
    // comma is not accepted as a decimal or a thousands separator, a second point is wrong, and a
    // point alone is no number.
    for (const char* typed : {"1.2.3", "12,5", "1,000", ".", "5.."}) {
        typeInto(form()->floatField(), QString::fromLatin1(typed));
        pressOpen();
        EXPECT_EQ(form()->errorLine()->text(), QStringLiteral("Enter a valid amount")) << typed;
        EXPECT_TRUE(form()->errorLine()->isVisible()) << typed;
        EXPECT_TRUE(form()->openButton()->isEnabled()) << "the form stays usable";
    }
    // Checked before the good submit below, so that the single body counted there can only be the
    // last one.
    EXPECT_TRUE(bodies(QStringLiteral("POST"), QStringLiteral("pos/sessions/open")).isEmpty());

    // An empty float and notes of spaces send neither.
    typeInto(form()->floatField(), QString());
    typeInto(form()->notesField(), QStringLiteral("   "));
    pressOpen();
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() == nullptr; }));
    const QList<Json> sent = bodies(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"));
    ASSERT_EQ(sent.size(), 1);
    // Empty values leave their keys out altogether; they are not sent as 0, null or an empty
    // string.
    EXPECT_EQ(sent[0], Json::parse(R"({"branch_id":2,"pos_register_id":2})"));
}

TEST_F(PosSessionScreenTest, TheCashCarriedForwardBecomesTheFloat)
{
    // In place before the form loads, so the first fetch already carries an entry that the form
    // must pass over because its register is 3, not 2.
    carry(3, 9, 15);  // another register's only
    openGate(2);
    formReady();
    EXPECT_TRUE(form()->floatField()->isVisible()) << "another register's carried cash does not apply";
    carry(2, 7, 40);
    container->invalidate(posSessionFormMetaProvider);
    ASSERT_TRUE(test::waitUntil([&] { return form()->carriedBox()->isVisible(); }));
    EXPECT_FALSE(form()->floatField()->isVisible());
    EXPECT_EQ(form()->carriedAmount()->text(), QStringLiteral("JOD 40.000"));
    EXPECT_EQ(form()->findChild<QLabel*>(QStringLiteral("open_session_carried_from"))->text(),
              QStringLiteral("Carried forward from session #7"));
    shoot(QStringLiteral("session_form_carried_en"));
    // A language change reloads the register, and with it the form.
    setLanguage(QStringLiteral("ar"));
    // The reload builds a new form, so it is fetched through form() each time rather than kept in
    // a variable across the language change.
    formReady();
    ASSERT_TRUE(test::waitUntil([&] { return form()->carriedBox()->isVisible(); }));
    shoot(QStringLiteral("session_form_carried_ar"));
    setLanguage(QStringLiteral("en"));
    formReady();
    pressOpen();
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() == nullptr; }));
    const QList<Json> sent = bodies(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Json::parse(R"({"branch_id":2,"pos_register_id":2})")) << "no float of its own";
    const Json opened = cloud::register_state::sessions(cloud.state()).back();
    EXPECT_EQ(opened["opening_float"]["amount"], 40.0);
    EXPECT_EQ(opened["previous_session"]["id"], 7);
}

TEST_F(PosSessionScreenTest, WithTwoRegistersTheCashierChoosesOne)
{
    // The name is a JSON text with both languages inside, which is why the same register reads
    // "Terrace" in English and "الشرفة" after the switch. It must be in the list before the form
    // loads its registers.
    cloud::register_state::registers(cloud.state())
        .push_back(Json{{"id", 4}, {"name", R"({"en":"Terrace","ar":"الشرفة"})"}, {"code", "REG-4"}, {"branch_id", 2}});
    carry(4, 11, 25);
    openGate(2);
    formReady();
    QComboBox* choice = form()->registerChoice();
    ASSERT_TRUE(choice->isVisible());
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Terrace"));
    // Index 0 is register 2, which carries no cash, so the float field shows. Index 1 is register
    // 4 with 25 carried, so choosing it swaps the field for the carried box.
    EXPECT_EQ(choice->currentIndex(), 0) << "starts on the register's own";
    EXPECT_TRUE(form()->floatField()->isVisible());
    test::chooseItem(choice, 1);
    EXPECT_TRUE(form()->carriedBox()->isVisible()) << "the chosen register's carried cash applies";
    shoot(QStringLiteral("session_form_registers_en"));
    // A language change reloads the register, and with it the form.
    setLanguage(QStringLiteral("ar"));
    formReady();
    EXPECT_EQ(form()->registerChoice()->itemText(1), QStringLiteral("الشرفة"));
    shoot(QStringLiteral("session_form_registers_ar"));
    setLanguage(QStringLiteral("en"));
    formReady();
    // Chosen again because the form was rebuilt by the language changes and the earlier choice was
    // made on a form that is gone.
    test::chooseItem(form()->registerChoice(), 1);
    pressOpen();
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() == nullptr; }));
    const QList<Json> sent = bodies(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Json::parse(R"({"branch_id":2,"pos_register_id":4})"));
    // The register page moves to the register that was opened, from branch 2's own register 2 to
    // 4.
    EXPECT_EQ(state().registerId, 4);
}

TEST_F(PosSessionScreenTest, ASessionOpenedElsewhereMeanwhileIsTakenOver)
{
    openGate(2);
    formReady();
    // Another till opened register 2's session after this one loaded.
    Json session = cloud::register_state::sessions(cloud.state())[0];
    // The copy keeps the seeded session's open status; only the id and the register change, so
    // register 2 now has an open session this till has not heard of.
    session["id"] = 5;
    session["pos_register_id"] = 2;
    cloud::register_state::sessions(cloud.state()).push_back(session);
    typeInto(form()->floatField(), QStringLiteral("10"));
    pressOpen();
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() == nullptr; }));
    EXPECT_EQ(notice(), QStringLiteral("This register already has an open session"));
    // The id is the one pushed above, so the page took over the existing session and did not open
    // another with the typed 10.
    EXPECT_EQ(state().sessionId, 5);
}

TEST_F(PosSessionScreenTest, WhileOpeningEverythingIsDisabledAndAFailureIsWorded)
{
    openGate(2);
    formReady();
    // The reply is held for one second of the test's clock, which moves only when advanced below,
    // so the busy state can be examined without a race.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"),
                    cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}).after(1s));
    typeInto(form()->floatField(), QStringLiteral("5"));
    pressOpen();
    // Waiting for the request to arrive makes sure the checks below look at a form with its
    // request under way.
    ASSERT_TRUE(test::waitUntil([&] { return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/sessions/open")).size() == 1; }));
    EXPECT_TRUE(form()->isBusy());
    for (QWidget* control : std::initializer_list<QWidget*>{form()->openButton(), form()->floatField(),
                                                            form()->notesField(), form()->registerChoice()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // The button is disabled, so click() has no effect and the request count further down stays at
    // 1.
    pressOpen();  // a second press starts nothing
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return !form()->isBusy(); }));
    // The 403 is turned into the app's own wording; the cloud's "This action is unauthorized." is
    // not what the cashier reads.
    EXPECT_EQ(form()->errorLine()->text(), QStringLiteral("You are not allowed to open a session — ask a manager"));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/sessions/open")).size(), 1);
    EXPECT_TRUE(gate->closedScreen()) << "still closed";
    setLanguage(QStringLiteral("ar"));
    shoot(QStringLiteral("session_closed_ar"));
}

TEST_F(PosSessionScreenTest, WithoutTheOpenRightTheScreenSaysSoAndShowsNoForm)
{
    // Replaces the three rights given in SetUp(), and does so before openGate() so that the first
    // load already lacks the open right.
    grant({QStringLiteral("admin.pos.index")});
    openGate(2);
    ASSERT_TRUE(test::waitUntil([&] { return gate->closedScreen() != nullptr; }));
    EXPECT_EQ(gate->closedScreen()->subtitle()->text(),
              QStringLiteral("You are not allowed to open a session — ask a manager"));
    // The closed screen is known to exist by now, so a null here means the form itself was left
    // out.
    EXPECT_EQ(form(), nullptr);
    shoot(QStringLiteral("session_closed_not_allowed_en"));
}

TEST_F(PosSessionScreenTest, TheGateSwitchesOnlyWhenItsYesOrNoChanges)
{
    openGate(1);
    ASSERT_EQ(gate->closedScreen(), nullptr);
    // The counter is compared by difference, so switches made while the gate was loading do not
    // matter.
    const int before = gate->switches();
    publishChanged([](PosState& next) { next.error = QStringLiteral("Product is out of stock."); });
    publishChanged([](PosState& next) { next.cart = PosState::share(Json{{"items", Json::array()}}); });
    EXPECT_EQ(gate->switches(), before) << "other register changes leave it alone";
    // A null session id closes the gate only together with sessionKnown, which marks it as the
    // cloud's answer rather than a missing one.
    publishChanged([](PosState& next) {
        next.sessionId = nullptr;
        next.sessionKnown = true;
    });
    EXPECT_TRUE(gate->closedScreen());
    publishChanged([](PosState& next) { next.offline = true; });
    EXPECT_FALSE(gate->closedScreen()) << "offline selling is not gated";
    // One switch to closed and one back when offline make two; the error and the cart change
    // before them added none.
    EXPECT_EQ(gate->switches(), before + 2);
}

}  // namespace
