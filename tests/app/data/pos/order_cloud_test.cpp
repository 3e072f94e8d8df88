// The stand-in cloud's orders as the till meets them: a seeded order read
// back, the three lists, payments and their checks, refunds, cancellations
// with their reasons, status moves, and cash movements of a register.
#include <functional>

#include <gtest/gtest.h>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/order_endpoints.h"
#include "cloud/register_endpoints.h"
#include "data/pos/pos_api.h"
#include "data/remote/api_client.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

// One line of burgers at 9.50 each, so totals can be read off the count: 1 makes 9.50, 2 make
// 19.00.
Json burgers(int qty)
{
    return Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", qty}, {"unit_price", 9.5}}});
}

std::vector<std::string> referencesOf(const std::vector<Json>& rows)
{
    std::vector<std::string> references;
    for (const auto& row : rows)
        references.push_back(row["reference_no"].get<std::string>());
    return references;
}

class OrderCloudTest : public test::CloudClientTest {
protected:
    PosApi posApi() { return PosApi(api()); }
    Json seed(Json fields) { return order_state::addOrder(cloud.state(), std::move(fields)); }
    // One cash tender in the shape storePayment takes. The transaction id and gift card code are
    // present but null, as cash has neither.
    static Json cash(double amount)
    {
        return Json::array({{{"method", "cash"}, {"amount", amount}, {"transaction_id", nullptr}, {"gift_card_code", nullptr}}});
    }
    // Fails the test unless `call` is refused with `status`.
    template <class F>
    void expectRefused(F call, int status, const char* what)
    {
        // Only ApiException is caught, so another kind of error fails the test instead of passing
        // for a refusal.
        try {
            test::runTask(call());
            ADD_FAILURE() << what << ": went through";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.statusCode(), status) << what << ": " << error.what();
        }
    }
};

TEST_F(OrderCloudTest, ASeededOrderIsFilledInAndShownWhole)
{
    // No status or branch is given, so the checks below also fix what addOrder fills in:
    // confirmed, with preparing next, at Downtown. The amounts are 2 x 9.50 = 19.00 plus 1.90 VAT
    // = 20.90, all of it due while there is no payment.
    const Json seeded = seed(Json{{"type", "dine_in"}, {"products", burgers(2)},
                                  {"taxes", Json::array({{{"name", "VAT"}, {"amount", 1.9}}})},
                                  {"table", {{"id", 1}, {"name", "T1"}}}});
    const Json shown = test::runTask(posApi().showOrder(seeded["reference_no"].get<std::string>().c_str()));
    EXPECT_EQ(shown["id"], seeded["id"]);
    EXPECT_EQ(shown["type"]["id"], "dine_in");
    EXPECT_EQ(shown["status"]["id"], "confirmed");
    EXPECT_EQ(shown["next_status"]["id"], "preparing");
    EXPECT_EQ(shown["products"][0]["total"]["formatted"], "USD 19.00");
    EXPECT_EQ(shown["subtotal"]["amount"], 19.0);
    EXPECT_DOUBLE_EQ(shown["total"]["amount"].get<double>(), 20.9);
    EXPECT_DOUBLE_EQ(shown["due_amount"]["amount"].get<double>(), 20.9);
    EXPECT_EQ(shown["payment_status"]["id"], "unpaid");
    EXPECT_EQ(shown["branch"]["name"], "Downtown");
    // showOrder takes the reference or the numeric id; the same uuid shows that both reach one
    // order.
    EXPECT_EQ(test::runTask(posApi().showOrder(seeded["id"].get<qint64>()))["uuid"], seeded["uuid"]) << "by id too";
    expectRefused([&] { return posApi().showOrder("ORD-404"); }, 404, "an unknown order");
}

TEST_F(OrderCloudTest, TheListsSortOrdersByStatusScheduleAndBranch)
{
    // One order for each way the lists divide: no status given, a kitchen status, a schedule,
    // completed, and completed at branch 2. The first four name no branch and must show up under
    // branch 1.
    const Json takeaway = seed(Json{{"products", burgers(1)}});
    const Json dineIn = seed(Json{{"type", "dine_in"}, {"status", "preparing"}, {"products", burgers(1)}});
    const Json later = seed(Json{{"scheduled_at", "2026-12-31 19:00:00"}, {"products", burgers(1)}});
    const Json done = seed(Json{{"status", "completed"}, {"products", burgers(1)}});
    const Json harbour = seed(Json{{"branch_id", 2}, {"status", "completed"}, {"products", burgers(1)}});

    auto pos = posApi();
    using Refs = std::vector<std::string>;
    const auto ref = [](const Json& order) { return order["reference_no"].get<std::string>(); };
    EXPECT_EQ(referencesOf(test::runTask(pos.activeOrders(1))), (Refs{ref(takeaway), ref(dineIn)}))
        << "the register always asks for dine-in orders too";
    EXPECT_EQ(referencesOf(test::runTask(pos.upcomingOrders(1))), (Refs{ref(later)}));
    EXPECT_EQ(referencesOf(test::runTask(pos.completedOrders(1))), (Refs{ref(done)}));
    // Without a branch the list spans both, so the harbour order joins the one of branch 1.
    EXPECT_EQ(referencesOf(test::runTask(pos.completedOrders())), (Refs{ref(done), ref(harbour)}));
    const Json row = test::runTask(pos.activeOrders(1))[0];
    EXPECT_EQ(row["products"], (Json{{"count", 1}, {"names", "Classic Burger"}})) << "a card's summary";
}

TEST_F(OrderCloudTest, PaymentsCountAgainstTheDueAndAreChecked)
{
    const Json order = seed(Json{{"products", burgers(2)}});  // 19.00
    const QString reference = QString::fromStdString(order["reference_no"].get<std::string>());
    auto pos = posApi();

    const Json meta = test::runTask(pos.paymentMeta(reference));
    EXPECT_EQ(meta["payment_methods"][0], (Json{{"id", "cash"}, {"name", "Cash"}}));
    EXPECT_EQ(meta["order"]["due_amount"]["amount"], 19.0);

    struct Refusal {
        const char* what;
        Json payments;
        const char* mode;
        Json registerId;
        Json sessionId;
    };
    // Each row spoils one thing in a payment that would otherwise go through: 19.00 cash, full,
    // register 1, session 1. A 422 can then be put down to the named reason.
    const Refusal refusals[] = {
        {"no tenders", Json::array(), "full", 1, 1},
        {"a tender of 0", cash(0), "full", 1, 1},
        {"a mode of its own", cash(19), "all", 1, 1},
        {"an unknown register", cash(19), "full", 99, 1},
        {"a session of another register", cash(19), "full", 2, 1},
        {"a session that is not open", cash(19), "full", 1, 7},
        {"full that does not cover the due", cash(5), "full", 1, 1},
    };
    for (const auto& refusal : refusals) {
        expectRefused([&] { return pos.storePayment(reference, refusal.payments, refusal.mode, refusal.registerId,
                                                     refusal.sessionId, false); },
                      422, refusal.what);
    }
    // The refusals must leave no payment behind, or the due amount below would not start from
    // 19.00.
    EXPECT_TRUE(order_state::find(cloud.state(), order["reference_no"].get<std::string>())->at("payments").empty());

    // The same 5.00 that full mode refused is taken as partial; 19.00 - 5.00 leaves 14.00 due.
    Json paid = test::runTask(pos.storePayment(reference, cash(5), "partial", 1, 1, false));
    EXPECT_EQ(paid["order"]["payment_status"]["id"], "partially_paid");
    EXPECT_EQ(paid["order"]["due_amount"]["amount"], 14.0);
    // The tender of 20.00 exceeds the 14.00 due: 6.00 is change, and the due stops at 0 instead of
    // going negative. The session id as the text "1" is accepted like the number.
    paid = test::runTask(pos.storePayment(reference, cash(20), "full", 1, "1", true, 20.0, 6.0));
    EXPECT_EQ(paid["order"]["payment_status"]["id"], "paid");
    EXPECT_EQ(paid["order"]["due_amount"]["amount"], 0.0);
    // Payments are kept in the order taken. The first was sent without cash given or change, so
    // its customer_given_amount is stored as null.
    const Json& stored = order_state::find(cloud.state(), order["reference_no"].get<std::string>())->at("payments");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["method"]["name"], "Cash");
    EXPECT_EQ(stored[1]["customer_given_amount"], 20.0);
    EXPECT_EQ(stored[1]["change_return"], 6.0);
    EXPECT_EQ(stored[0]["customer_given_amount"], nullptr);
    expectRefused([&] { return pos.storePayment(reference, cash(1), "partial", 1, 1, false); }, 422, "a paid order");
}

TEST_F(OrderCloudTest, RefundsAndCancellationsTakeAReasonOfTheirKind)
{
    auto pos = posApi();
    // The reason ids are read from the replies, so the calls below can be given one of the right
    // or the wrong kind without fixed numbers.
    const auto refundReasons = test::runTask(pos.reasons("refund"));
    const auto cancelReasons = test::runTask(pos.reasons("cancellation"));
    ASSERT_EQ(refundReasons.size(), 2u);
    ASSERT_EQ(cancelReasons.size(), 2u) << "one of them names its type as an object";
    const Json refundReason = refundReasons[0]["id"];
    const Json cancelReason = cancelReasons[1]["id"];

    const Json unpaid = seed(Json{{"products", burgers(1)}});
    // Two equal orders, of which only this one is paid: the refund needs a paid order, the
    // cancellation uses the unpaid one.
    const Json paid = seed(Json{{"products", burgers(1)}});
    const QString paidRef = QString::fromStdString(paid["reference_no"].get<std::string>());
    test::runTask(pos.storePayment(paidRef, cash(9.5), "full", 1, 1, false));
    const qint64 unpaidId = unpaid["id"].get<qint64>();
    const qint64 paidId = paid["id"].get<qint64>();

    // These refusals run while the order can still be refunded. After a refund has succeeded a
    // further one is refused anyway, which would hide the reason each line is meant to show.
    expectRefused([&] { return pos.refundOrder(paidId, cancelReason, 1, {}); }, 422, "a cancellation reason for a refund");
    expectRefused([&] { return pos.refundOrder(paidId, refundReason, 99, {}); }, 422, "an unknown register");
    expectRefused([&] { return pos.refundOrder(unpaidId, refundReason, 1, {}); }, 422, "an unpaid order");

    Json refunded = test::runTask(pos.refundOrder(paidId, refundReason, 1, QStringLiteral("Cold"), QStringLiteral("cash")));
    EXPECT_EQ(refunded["order"]["status"]["id"], "refunded");
    EXPECT_EQ(refunded["order"]["refund"]["note"], "Cold");
    EXPECT_EQ(refunded["order"]["allow_refund"], false);
    expectRefused([&] { return pos.refundOrder(paidId, refundReason, 1, {}); }, 422, "refunded twice");

    // The refused refund left this order as it was, so it can still be cancelled.
    const Json cancelled = test::runTask(pos.cancelOrder(unpaidId, cancelReason, 1, {}));
    EXPECT_EQ(cancelled["order"]["status"]["id"], "cancelled");
    EXPECT_EQ(cancelled["order"]["allow_cancel"], false);
    expectRefused([&] { return pos.cancelOrder(unpaidId, cancelReason, 1, {}); }, 422, "cancelled twice");
}

TEST_F(OrderCloudTest, StatusMovesFollowTheKitchen)
{
    auto pos = posApi();
    // The order starts as confirmed, so four moves lead through the list and a fifth has nowhere
    // to go.
    const qint64 id = seed(Json{{"products", burgers(1)}})["id"].get<qint64>();
    for (const char* next : {"preparing", "ready", "served", "completed"})
        EXPECT_EQ(test::runTask(pos.moveToNextStatus(id))["order"]["status"]["id"], next);
    expectRefused([&] { return pos.moveToNextStatus(id); }, 422, "past the last status");
    expectRefused([&] { return pos.markServed(id); }, 422, "a completed order served");

    // markServed skips ready: a preparing order goes directly to served, with completed as its
    // next status.
    const qint64 other = seed(Json{{"status", "preparing"}, {"products", burgers(1)}})["id"].get<qint64>();
    const Json served = test::runTask(pos.markServed(other));
    EXPECT_EQ(served["order"]["status"]["id"], "served");
    EXPECT_EQ(served["order"]["next_status"]["id"], "completed");
}

TEST_F(OrderCloudTest, CashMovementsGoToTheRegistersOpenSession)
{
    auto pos = posApi();
    // The call names register 1 but no session; the cloud finds the open session itself and
    // returns it as pos_session_id.
    const Json moved = test::runTask(pos.cashMovement("out", "supplier", 12.5, 1, "INV-7"));
    EXPECT_EQ(moved["pos_session_id"], 1);
    EXPECT_EQ(moved["recorded_by"]["name"], "Mina Cashier");
    ASSERT_EQ(register_state::cashMovements(cloud.state()).size(), 1u);
    EXPECT_EQ(register_state::cashMovements(cloud.state())[0]["reference"], "INV-7");

    // Each call breaks one condition: an open session, a known direction, a reason, an amount
    // other than 0. The count of 1 afterwards shows that none of them was stored.
    expectRefused([&] { return pos.cashMovement("out", "supplier", 5, 2); }, 422, "a register without a session");
    expectRefused([&] { return pos.cashMovement("sideways", "supplier", 5, 1); }, 422, "a direction of its own");
    expectRefused([&] { return pos.cashMovement("in", "", 5, 1); }, 422, "no reason");
    expectRefused([&] { return pos.cashMovement("in", "float", 0, 1); }, 422, "nothing moved");
    EXPECT_EQ(register_state::cashMovements(cloud.state()).size(), 1u);
}

TEST_F(OrderCloudTest, EveryOrderRouteRefusesAMissingToken)
{
    // Seeding needs no token, so the order exists and a 401 is about the token, not about an
    // unknown reference.
    const QString reference = QString::fromStdString(seed(Json{{"products", burgers(1)}})["reference_no"].get<std::string>());
    container->notifier(authTokenProvider)->clear();
    auto pos = posApi();
    // The list calls return a vector and the others a Json; wrapping them gives the entries below
    // one type. The task is taken by value, so it stays alive in the coroutine until it has been
    // awaited.
    const auto asJson = [](QCoro::Task<std::vector<Json>> call) -> QCoro::Task<Json> {
        co_return Json(co_await std::move(call));
    };
    std::vector<std::function<QCoro::Task<Json>()>> calls{
        [&] { return pos.showOrder(reference); },
        [&] { return pos.paymentMeta(reference); },
        [&] { return pos.storePayment(reference, cash(1), "partial", 1, 1, false); },
        [&] { return pos.refundOrder(reference, 1, 1, {}); },
        [&] { return pos.cancelOrder(reference, 3, 1, {}); },
        [&] { return pos.moveToNextStatus(reference); },
        [&] { return pos.markServed(reference); },
        [&] { return pos.cashMovement("in", "float", 5, 1); },
        [&] { return asJson(pos.activeOrders()); },
        [&] { return asJson(pos.upcomingOrders()); },
        [&] { return asJson(pos.completedOrders()); },
        [&] { return asJson(pos.reasons("refund")); },
    };
    // The number in the message is the position in the list above, counted from 0: "call 3" is
    // refundOrder.
    for (std::size_t i = 0; i < calls.size(); ++i)
        expectRefused(calls[i], 401, ("call " + std::to_string(i)).c_str());
}

}  // namespace
