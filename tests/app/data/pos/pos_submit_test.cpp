// Submitting the register's cart to the stand-in cloud over TCP: the body,
// the idempotency key through failures, holds and edits, the reference and
// payment data of the reply, and an edited order going out as a round or an
// update.
#include <gtest/gtest.h>

#include <chrono>

#include "app/data/pos/online_register_test.h"
#include "async/detached_task.h"
#include "cloud/cart_endpoints.h"
#include "cloud/order_endpoints.h"
#include "data/pos/held_carts.h"
#include "data/repositories/cloud_values.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace std::chrono_literals;
using tillora::test::runTask;
using tillora::test::waitUntil;

namespace {

// Opens the cart token and the submit key to the tests and counts builds and list reloads. Both
// overrides still do the work of the base class, so counting does not change how the register
// behaves.
class SubmitController : public PosController {
public:
    using PosController::cartToken_;
    using PosController::submitUuid_;

    int listReloads = 0;
    int builds = 0;

    QCoro::Task<PosState> build(state::Ref ref) override
    {
        auto building = PosController::build(std::move(ref));
        PosState built = co_await std::move(building);
        // Counted only after the base build has finished, so a test that waits for a higher count
        // waits for a completed rebuild. A build that throws leaves the count as it was.
        ++builds;
        co_return built;
    }

protected:
    void reloadOrderLists() override
    {
        ++listReloads;
        PosController::reloadOrderLists();
    }
};

// Keeps the order in which the object yields its keys, so comparing with a vector checks the order
// of a request body as well as its contents.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

class SubmitTest : public test::OnlineRegisterTest<SubmitController> {
protected:
    // The log is cleared after the build so that each test counts its own requests. A number
    // reservation begun by that build can still arrive later, which is why the helpers below
    // filter it out.
    void SetUp() override
    {
        test::CloudClientTest::SetUp();
        buildFor(1);
        cloud.clearRequests();
    }
    // Dereferences without a check, so the register must have been built with data. Call it again
    // after a rebuild instead of keeping the reference, because a rebuild brings a new state.
    const PosState& state() { return *container->read(posControllerProvider).dataOrNull(); }
    void rebuilt()
    {
        (void)container->read(posControllerProvider);
        // A failed ASSERT leaves only the function it stands in, so a test goes on past a rebuild
        // that timed out, with the failure recorded.
        ASSERT_TRUE(waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
    }
    // A failed submit comes out of runTask as an exception, so the wait for the rebuild is reached
    // only after a success. Every order sent through this helper is a takeaway without notes or
    // table.
    std::optional<SubmitResult> submit(const char* action = "send_to_kitchen", bool paymentMeta = false,
                                       PosController::OnCreated onCreated = {})
    {
        auto result = runTask(controller()->submit(QString::fromLatin1(action), QStringLiteral("takeaway"), QString(),
                                                   std::move(onCreated), paymentMeta));
        rebuilt();
        return result;
    }
    // Scripts name the cart's own path: "orders/{token}" would also stand for
    // the number pool's "orders/offline-numbers".
    QString token() { return controller()->cartToken_; }
    // The submits by cart token.
    QList<CloudRequest> submits() const
    {
        QList<CloudRequest> sent;
        // "/api/v1/orders/{token}" has four slashes, while a path such as
        // "/api/v1/orders/7/rounds" has five and is left out. The number pool's path also has
        // four, so the submit_action in the body is what tells the two apart.
        for (const auto& request : cloud.requests()) {
            // Not the number pool's "orders/offline-numbers", which the build may start.
            if (request.method == u"POST" && request.path.startsWith(QStringLiteral("/api/v1/orders/")) &&
                request.path.count(u'/') == 4 && request.body.contains("\"submit_action\""))
                sent << request;
        }
        return sent;
    }
    // The list must not be empty. Tests check its size first or have just made a submit that
    // reached the cloud.
    Json lastBody(const QList<CloudRequest>& requests) { return Json::parse(requests.back().body.toStdString()); }
    // The body of the last order request: a submit, an update or a round.
    Json lastOrderBody() const
    {
        // The log is copied into a local so that both ends of the backward walk belong to the same
        // list. Going from the newest request back, the first match is the last order sent, and a
        // null value means there was none.
        const QList<CloudRequest> sent = cloud.requests();
        for (auto request = sent.rbegin(); request != sent.rend(); ++request) {
            if ((request->method == u"POST" || request->method == u"PUT") &&
                request->path.startsWith(QStringLiteral("/api/v1/orders/")) &&
                !request->path.endsWith(QStringLiteral("/offline-numbers")))
                return Json::parse(request->body.toStdString());
        }
        return Json();
    }
    // Counts in the cloud's stored orders, not in the requests, so two submits under one key can
    // be seen to have made a single order. An order without a uuid counts as having an empty one.
    qsizetype ordersWithUuid(const std::string& uuid)
    {
        qsizetype count = 0;
        for (const auto& order : order_state::orders(cloud.state()))
            count += order.value("uuid", std::string()) == uuid;
        return count;
    }
    // Waits until the line has been added, so a submit may follow directly.
    void ringUp(qint64 product = 1, qint64 qty = 1) { runTask(controller()->addItem(product, qty)); }
};

TEST_F(SubmitTest, TheBodyGoesInItsOrderAndTheCartBecomesOneOrder)
{
    ringUp(1, 2);
    // Called without the submit helper, which has no way to pass dine-in, notes or a table. The
    // wait for the rebuild then has to be made here.
    auto result = runTask(controller()->submit(QStringLiteral("send_to_kitchen"), QStringLiteral("dine_in"),
                                               QStringLiteral("no onions"), {}, false, 4));
    rebuilt();
    ASSERT_EQ(submits().size(), 1);
    EXPECT_EQ(submits()[0].path, QStringLiteral("/api/v1/orders/") + token()) << "the cart itself is not sent";
    const Json body = lastBody(submits());
    // All nine keys appear because a table and notes were given. The second order below has
    // neither and sends 9 - 2 = 7.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"uuid", "submit_action", "type", "branch_id", "menu_id",
                                                      "register_id", "session_id", "table_id", "notes"}));
    EXPECT_EQ(body["submit_action"], "send_to_kitchen");
    EXPECT_EQ(body["type"], "dine_in");
    EXPECT_EQ(body["branch_id"], 1);
    EXPECT_EQ(body["menu_id"], 1);
    EXPECT_EQ(body["register_id"], 1);
    EXPECT_EQ(body["session_id"], 1);
    EXPECT_EQ(body["table_id"], 4);
    EXPECT_EQ(body["notes"], "no onions");

    ASSERT_TRUE(result);
    // The order is looked up in the cloud by the key that was sent, so the reference and number
    // are checked against what was stored there.
    const Json* order = order_state::findByUuid(cloud.state(), body["uuid"].get<std::string>());
    ASSERT_TRUE(order);
    EXPECT_EQ(result->reference, plainText((*order)["id"]));
    EXPECT_EQ(controller()->orderNumber(), plainText((*order)["order_number"]));
    EXPECT_EQ(result->paymentMeta, std::nullopt) << "not asked for";
    EXPECT_FALSE(controller()->submitUuid_) << "the next order gets its own key";
    EXPECT_FALSE(state().cartMap().hasLines()) << "built again: the cloud's cart is empty now";

    ringUp(2);
    ASSERT_TRUE(submit());
    EXPECT_NE(lastBody(submits())["uuid"], body["uuid"]);
    EXPECT_EQ(keysOf(lastBody(submits())).size(), 7u) << "no table, no notes, no payment data asked";
}

TEST_F(SubmitTest, AReplyLostAfterTheCloudStoredTheOrderIsTriedAgainUnderTheSameKey)
{
    ringUp(1, 2);
    // With afterTheRoute the cloud handles the request before the connection drops, so the order
    // exists although the register sees only a network failure. If the request were dropped
    // earlier there would be no order to duplicate, and the second submit would prove nothing.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/") + token(), CloudReply::dropped().afterTheRoute());
    try {
        (void)submit();
        ADD_FAILURE() << "the lost reply fails the submit";
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.kind(), ApiErrorKind::network);
    }
    EXPECT_EQ(controller()->orderNumber(), std::nullopt);
    EXPECT_EQ(controller()->listReloads, 0) << "a failed submit reloads no list";
    // The key is taken from the request that was sent, so the retry is compared with what the
    // cloud really received.
    const std::string key = lastBody(submits())["uuid"];
    EXPECT_EQ(ordersWithUuid(key), 1) << "the cloud has it";

    // No line is rung up in between: the cart has outlasted the failure and goes out again as it
    // is.
    const auto result = submit();
    ASSERT_EQ(submits().size(), 2);
    EXPECT_EQ(lastBody(submits())["uuid"], key);
    EXPECT_EQ(ordersWithUuid(key), 1) << "still one order";
    EXPECT_EQ(controller()->listReloads, 1) << "the active and upcoming tabs load again";
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reference, plainText((*order_state::findByUuid(cloud.state(), key))["id"]));
}

TEST_F(SubmitTest, TheKeyBelongsToOneCartAndOneEdit)
{
    // Each case: a submit that fails, what the cashier does next, and
    // whether the next submit may reuse the key.
    struct Case {
        const char* name;
        std::function<void()> then;
        bool sameKey;
    };
    // Changing the lines of the same cart keeps the key, while holding the cart or beginning an
    // edit drops it. A cart that is held and resumed gets a new key even though its lines are the
    // same as before.
    const std::vector<Case> cases = {
        {"tried again as it is", [] {}, true},
        {"tried again after a change", [this] { ringUp(2); }, true},
        {"held, and a new cart rung up",
         [this] {
             ASSERT_TRUE(runTask(controller()->hold(QStringLiteral("A"), QStringLiteral("takeaway"))));
             rebuilt();
             ringUp(3);
         },
         false},
        {"the held cart resumed",
         [this] {
             ASSERT_TRUE(runTask(controller()->hold(QStringLiteral("A"), QStringLiteral("takeaway"))));
             rebuilt();
             // The case before this one leaves its own held cart in the list, so the last entry is
             // taken, not the first.
             runTask(controller()->resumeHeld(container->read(heldCartsProvider).back()));
         },
         false},
        {"an edit begun",
         [this] {
             // The order is put straight into the cloud's state, so creating it does not touch the
             // register's key. Only beginEdit can be the reason for a new one.
             const Json order = order_state::addOrder(
                 cloud.state(),
                 {{"products", Json::array({{{"product_id", 1}, {"name", "Tea"}, {"qty", 2}, {"unit_price", 3}}})}});
             (void)runTask(controller()->beginEdit(order["id"]));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ringUp(1);
        // The token is read again for each case, so that the scripted failure matches the cart the
        // register has at that moment.
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/") + token(), CloudReply::json(500, {}));
        EXPECT_THROW((void)submit(), ApiException);
        // Read through lastOrderBody, as is the next submit, because the case with an edit sends
        // its second body to another path than a plain submit.
        const Json failed = lastOrderBody()["uuid"];
        ASSERT_TRUE(controller()->submitUuid_) << "kept for the same cart";
        c.then();
        // Makes sure there is something to submit if the step has left the cart empty.
        if (!state().cartMap().hasLines())
            ringUp(4);
        (void)submit();
        const Json body = lastOrderBody();
        // A round carries its key as round_uuid, while the body of a submit or an update calls it
        // uuid. Either one is compared with the failed key.
        const Json next = body.contains("round_uuid") ? body["round_uuid"] : body["uuid"];
        EXPECT_EQ(next == failed, c.sameKey);
        // Keeps the lines of one case from reaching the next.
        runTask(controller()->clearCart());
    }

    // Leaving an edit drops its key too.
    const Json order = order_state::addOrder(
        cloud.state(), {{"products", Json::array({{{"product_id", 1}, {"name", "Tea"}, {"qty", 2}, {"unit_price", 3}}})}});
    (void)runTask(controller()->beginEdit(order["id"]));
    // Nothing is changed in this edit, so it goes out as an update, and that is the request made
    // to fail. The failure keeps the key, as it does for a new order, and it takes cancelEdit to
    // drop it.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("orders/{token}/{id}/update"), CloudReply::json(500, {}));
    EXPECT_THROW((void)submit(), ApiException);
    ASSERT_TRUE(controller()->submitUuid_);
    controller()->cancelEdit();
    rebuilt();
    EXPECT_FALSE(controller()->submitUuid_);
    EXPECT_TRUE(state().editOrderId.is_null());
}

// The rebuild a send starts can still be out when an edit begins (a slow
// link, a quick cashier): its arrival must not end the edit, or the edited
// order would go to the cloud as a new one.
TEST_F(SubmitTest, AnEditBegunWhileTheRegisterRebuildsOutlastsTheRebuild)
{
    ringUp(1);
    // The configuration reply is held back until the test clock moves on by a second, so the
    // rebuild stays open for as long as the test needs. The submit that follows does not use the
    // helper, which would wait for that rebuild to end.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"),
                    CloudReply().after(std::chrono::seconds(1)).afterTheRoute());
    (void)runTask(controller()->submit(QStringLiteral("send_to_kitchen"), QStringLiteral("takeaway"), QString(), {}, false));
    ASSERT_TRUE(container->read(posControllerProvider).isLoading()) << "the rebuild waits on the configuration";
    const Json order = order_state::addOrder(
        cloud.state(), {{"products", Json::array({{{"product_id", 1}, {"name", "Tea"}, {"qty", 2}, {"unit_price", 3}}})}});
    // Shared between the test and the coroutine, so the coroutine has somewhere to write even if a
    // failed assertion ends the test first.
    auto editing = std::make_shared<std::optional<Json>>();
    // Everything the coroutine needs is passed as a parameter, because parameters are kept in its
    // frame. Captures would live in the lambda object, which is gone after this statement while
    // the coroutine is still waiting.
    runDetached(
        [](PosController* controller, Json id, std::shared_ptr<std::optional<Json>> out) -> QCoro::Task<> {
            auto loading = controller->beginEdit(std::move(id));
            *out = co_await std::move(loading);
        }(controller().get(), order["id"], editing),
        QStringLiteral("test edit"));
    // The edit request must have reached the cloud before the clock moves, so that the edit and
    // the rebuild really overlap.
    ASSERT_TRUE(waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/%1/%2/edit").arg(token(), plainText(order["id"]))).isEmpty();
    }));
    // Noted before the held reply is released, so that a higher count can only come from the
    // rebuild that was waiting.
    const int builds = controller()->builds;
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return editing->has_value() && controller()->builds > builds; }));
    // Lets work that either arrival has queued run first, so that a late reset of the edit would
    // show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().editOrderId, order["id"]);
    ASSERT_EQ(state().items().size(), 1u);

    // Compared with the count before, because the order sent at the start of the test is already
    // in the log.
    const qsizetype sent = submits().size();
    (void)submit();
    EXPECT_EQ(submits().size(), sent) << "not sent as a new order";
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("PUT"),
                               QStringLiteral("/api/v1/orders/%1/%2/update").arg(token(), plainText(order["id"])))
                  .size(),
              1);
}

TEST_F(SubmitTest, WithoutAnOpenSessionNothingIsSent)
{
    buildFor(2);  // register 2 has no open session, and the cloud says so
    // The register knows that there is no session, which is what makes it refuse. A failed lookup
    // leaves this false, and then the order is sent, as the second half shows.
    ASSERT_TRUE(state().sessionKnown);
    // With a line in the cart, the refusal cannot be put down to an empty cart.
    ringUp(1);
    try {
        (void)submit();
        ADD_FAILURE() << "sent";
    } catch (const ApiException& refusal) {
        EXPECT_EQ(refusal.message(), QString::fromUtf8("No open session — you cannot sell until a session is opened"));
    }
    EXPECT_TRUE(submits().isEmpty());

    // Not known (the lookup failed): sent, with the empty text for the session.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"), CloudReply::json(500, {}), -1);
    // The session is looked up during a build, so the register has to build again to meet the
    // failing lookup.
    container->invalidate(posControllerProvider);
    rebuilt();
    ASSERT_FALSE(state().sessionKnown);
    ringUp(1);
    (void)submit();
    ASSERT_EQ(submits().size(), 1);
    EXPECT_EQ(lastBody(submits())["session_id"], "");
}

TEST_F(SubmitTest, TheReferenceIsTheOrderIdElseItsIdElseItsReferenceNumber)
{
    struct Case {
        Json reply;
        std::optional<QString> reference;
        std::optional<QString> orderNumber;
    };
    // The replies drop one field after another. With all of them present, the order_id 41 wins
    // over the id 7 and the reference number. With only an order number there is no result at all,
    // yet the number is still kept. The second case expects no number after a case that had 12, so
    // each submit replaces the old number even when its reply brings none.
    const std::vector<Case> cases = {
        {{{"order_id", 41}, {"id", 7}, {"reference_no", "ORD-7"}, {"order_number", 12}}, QStringLiteral("41"),
         QStringLiteral("12")},
        {{{"id", 7}, {"reference_no", "ORD-7"}}, QStringLiteral("7"), std::nullopt},
        {{{"reference_no", "ORD-7"}}, QStringLiteral("ORD-7"), std::nullopt},
        {{{"order_number", "A-3"}}, std::nullopt, QStringLiteral("A-3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        ringUp(1);
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/") + token(), CloudReply::json(200, c.reply));
        const auto result = submit();
        // A submit without a result becomes nullopt here, so that both outcomes compare with the
        // expected reference in one line.
        EXPECT_EQ(result ? std::optional<QString>(result->reference) : std::nullopt, c.reference);
        EXPECT_EQ(controller()->orderNumber(), c.orderNumber);
        EXPECT_FALSE(controller()->submitUuid_) << "sent: the key is spent";
        // Empties the cart so that the next case submits a single line of its own.
        runTask(controller()->clearCart());
    }
}

TEST_F(SubmitTest, PaymentDataComesWithTheReplyOrFromOneRequestAfterTheOrderIsAnnounced)
{
    ringUp(1);
    bool announced = false;
    auto result = submit("pay_and_fire", true, [&](const QString&) { announced = true; });
    // Three things can be absent one by one: the result when the reply names no order, paymentMeta
    // when it was not asked for, and meta when fetching it failed. Each is tested before the next
    // is read.
    ASSERT_TRUE(result && result->paymentMeta && result->paymentMeta->meta);
    EXPECT_TRUE(announced);
    EXPECT_TRUE((*result->paymentMeta->meta)["payment_methods"].is_array());
    EXPECT_EQ(lastBody(submits())["include_payment_meta"], true);
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/%1/payments/meta").arg(result->reference)).isEmpty())
        << "the reply had it";

    // A reply without it: one request, and the register hears of the order
    // before that request has answered.
    ringUp(1);
    // This reply does have a payment_meta, but one without payment methods. That counts as not
    // having the data, so the register must still ask for it.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/") + token(),
                    CloudReply::json(200, {{"order_id", 77}, {"payment_meta", {{"order", Json::object()}}}}));
    // Held back until the test clock moves on by 2 seconds, which leaves time to see that the
    // order was announced while the payment data was still out.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/77/payments/meta"),
                    CloudReply::json(200, {{"payment_methods", Json::array({"cash"})}, {"order", {{"id", 77}}}}).after(2s));
    std::optional<QString> heard;
    // The outer optional tells whether the submit has returned, and the inner one is what it
    // returned, which may itself be empty.
    std::optional<std::optional<SubmitResult>> outcome;
    // The controller is passed as a shared pointer, which the coroutine's frame holds until the
    // submit is over.
    auto run = [](std::shared_ptr<SubmitController> controller, std::optional<QString>* heard,
                  std::optional<std::optional<SubmitResult>>* outcome) -> QCoro::Task<> {
        auto submitting = controller->submit(QStringLiteral("pay_and_fire"), QStringLiteral("takeaway"), QString(),
                                                  [heard](const QString& reference) { *heard = reference; }, true);
        *outcome = co_await std::move(submitting);
    };
    runDetached(run(controller(), &heard, &outcome), QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, QStringLiteral("77"));
    ASSERT_TRUE(waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/77/payments/meta")).isEmpty();
    }));
    // The request has arrived but the clock has not moved, so its answer cannot be here yet.
    EXPECT_FALSE(outcome) << "still waiting for the payment data";
    clock.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(*outcome && (*outcome)->paymentMeta);
    EXPECT_EQ((*(*outcome)->paymentMeta->meta)["order"]["id"], 77);
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/77/payments/meta")).size(), 1);
    // This submit was started without the helper, so the rebuild that follows it is waited for
    // here, before the next line is rung up.
    rebuilt();

    // Its failure is the payment data's, not the submit's.
    ringUp(1);
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/") + token(), CloudReply::json(200, {{"order_id", 78}}));
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/78/payments/meta"), CloudReply::json(503, {}));
    // The submit returns normally, because the order has been placed by then. The 503 travels
    // inside the result, where the caller can tell it from an order that failed.
    result = submit("pay_and_fire", true);
    ASSERT_TRUE(result && result->paymentMeta);
    EXPECT_FALSE(result->paymentMeta->meta);
    ASSERT_TRUE(result->paymentMeta->failure);
    EXPECT_EQ(result->paymentMeta->failure->statusCode(), 503);
}

TEST_F(SubmitTest, AnEditThatOnlyAddsGoesAsARoundAnyOtherAsAnUpdate)
{
    // The order holds A (2) and C (1).
    struct Case {
        const char* name;
        std::function<void(const QString& lineA)> edit;
        // The round's items, or null for the update request.
        Json round;
    };
    // A round carries the difference and not the new total: A going from 2 to 3 sends a quantity
    // of 1, while a new line sends its full 2. Lowering, removing or changing nothing cannot be
    // said as an addition, so those go out as an update.
    const std::vector<Case> cases = {
        {"A raised from 2 to 3", [this](const QString& a) { runTask(controller()->setQty(a, 3)); },
         Json::array({{{"product_id", 1}, {"qty", 1}}})},
        {"a new line B of 2", [this](const QString&) { ringUp(2, 2); },
         Json::array({{{"product_id", 2}, {"qty", 2}}})},
        {"A lowered to 1", [this](const QString& a) { runTask(controller()->setQty(a, 1)); }, nullptr},
        {"A removed", [this](const QString& a) { runTask(controller()->removeItem(a)); }, nullptr},
        {"nothing changed", [](const QString&) {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a new order of its own, so that a round or update from one case cannot
        // change the starting quantities of the next.
        const Json order = order_state::addOrder(
            cloud.state(), {{"products", Json::array({{{"product_id", 1}, {"name", "Tea"}, {"qty", 2}, {"unit_price", 3}},
                                                      {{"product_id", 3}, {"name", "Soup"}, {"qty", 1}, {"unit_price", 4}}})}});
        const Json reply = runTask(controller()->beginEdit(order["id"]));
        ASSERT_EQ(reply["order"]["id"], order["id"]);
        ASSERT_EQ(state().editOrderId, order["id"]);
        ASSERT_EQ(state().items().size(), 2u);
        // The line id is read from the loaded edit because the order was created with product ids
        // only. A is the first product of the order and so the first line, and the baseline
        // quantities are keyed by this id.
        const QString lineA = plainText(state().items()[0]["id"]);
        EXPECT_EQ(state().baselineQuantities->at(lineA), 2);
        EXPECT_EQ(state().editReferenceNo, plainText(order["reference_no"]));
        // Cleared once the edit is loaded, so that the checks below see only the change and its
        // submit.
        cloud.clearRequests();

        c.edit(lineA);
        const auto result = submit();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->reference, plainText(order["id"]));
        const QString id = plainText(order["id"]);
        const auto rounds = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/%1/rounds").arg(id));
        const auto updates =
            cloud.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/orders/%1/%2/update").arg(token(), id));
        // Exactly one of the two requests may go out. Sending both would apply the same change to
        // the order twice.
        if (c.round.is_null()) {
            EXPECT_TRUE(rounds.isEmpty());
            ASSERT_EQ(updates.size(), 1);
            // The first key is enough to tell the bodies apart, since that of a round begins with
            // round_uuid.
            EXPECT_EQ(keysOf(lastBody(updates)).front(), "uuid") << "the submit body";
        } else {
            EXPECT_TRUE(updates.isEmpty());
            ASSERT_EQ(rounds.size(), 1);
            const Json body = lastBody(rounds);
            EXPECT_EQ(keysOf(body), (std::vector<std::string>{"round_uuid", "items"}));
            EXPECT_EQ(body["items"], c.round);
        }
        EXPECT_TRUE(state().editOrderId.is_null()) << "the submit ends the edit";
    }
}

TEST_F(SubmitTest, RoundItemsComeOnlyFromPureAdditions)
{
    auto cart = [](std::initializer_list<const char*> lines) {
        Json items = Json::array();
        for (const char* line : lines)
            items.push_back(Json::parse(line));
        return Json{{"items", items}};
    };
    // All the cases are compared with an order that had a single line, L1, with a quantity of 2.
    // Any other id in a cart is therefore a new line.
    const std::map<QString, double> baseline{{QStringLiteral("L1"), 2}};
    // One line that does not fit makes the whole result null; it is not skipped. A round that left
    // it out would silently lose part of the edit.
    struct Case {
        const char* name;
        Json cart;
        Json round;  // null: no round
    };
    // In the first case L1 still has 2 and adds nothing, while n1 goes in whole. Its option 10
    // shrinks to the value ids 45 and 46, option 11 is dropped because it is not an object, and
    // option 12 keeps an empty list because its values are not a list. In the second case L1 went
    // from 2 to 3, so the round asks for 1.
    const std::vector<Case> cases = {
        {"a new line with options, a note and takeaway",
         cart({R"({"id": "L1", "qty": 2, "item": {"id": 1}})",
               R"({"id": "n1", "qty": 1, "item": {"id": 7}, "note": "hot", "is_takeaway": true,
                   "options": {"10": {"id": 10, "values": [{"id": 45}, {"id": 46}]}, "11": "plain",
                               "12": {"id": "12", "values": "none"}}})"}),
         Json::parse(R"([{"product_id": 7, "qty": 1, "options": {"10": [45, 46], "12": []}, "note": "hot",
                          "is_takeaway": true}])")},
        {"an empty note and no takeaway leave their keys out",
         cart({R"({"id": "L1", "qty": 3, "item": {"id": 1}, "note": "", "is_takeaway": false})"}),
         Json::parse(R"([{"product_id": 1, "qty": 1}])")},
        {"a line with actions", cart({R"({"id": "L1", "qty": 3, "item": {"id": 1}, "actions": ["void"]})"}), nullptr},
        {"a line with actions beside one that grew",
         cart({R"({"id": "L1", "qty": 2, "item": {"id": 1}, "actions": [{"kind": "fired"}]})",
               R"({"id": "n1", "qty": 1, "item": {"id": 7}})"}),
         nullptr},
        {"a line lowered", cart({R"({"id": "L1", "qty": 1, "item": {"id": 1}})"}), nullptr},
        {"a line removed", cart({R"({"id": "n1", "qty": 1, "item": {"id": 7}})"}), nullptr},
        {"no change", cart({R"({"id": "L1", "qty": 2, "item": {"id": 1}})"}), nullptr},
        {"a new line without a product id", cart({R"({"id": "L1", "qty": 2, "item": {"id": 1}})",
                                                 R"({"id": "n1", "qty": 1, "item": {}})"}),
         nullptr},
        {"an option value without an id",
         cart({R"({"id": "L1", "qty": 2, "item": {"id": 1}})",
               R"({"id": "n1", "qty": 1, "item": {"id": 7}, "options": {"10": {"id": 10, "values": [{"label": "x"}]}}})"}),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto round = PosController::roundItemsFromEditDiff(baseline, c.cart);
        // No round becomes a null JSON value, which is how the cases write it. An empty list would
        // not match, so "no change" must give no round at all.
        EXPECT_EQ(round ? *round : Json(), c.round);
    }
}

}  // namespace
