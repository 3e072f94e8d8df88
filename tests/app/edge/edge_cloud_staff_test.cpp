/*
 * EdgeCloudStaff is called against a StandinCloud to check both directions of its traffic. One
 * table pairs each operation with the request it must send, a second pairs raw cloud replies with
 * the EdgeCloudReply read from them, and a third covers addresses where no reply can come. Each
 * case builds its own EdgeCloudStaff and drives the returned task to its end with runTask. The
 * token of the staff member is an argument of the call, apart from the credentials in the
 * configuration, and must not turn up in the log.
 */
#include <functional>

#include <gtest/gtest.h>

#include "cloud/standin_cloud.h"
#include "edge/edge_cloud_staff.h"
#include "edge_fixture.h"
#include "support/run_task.h"

namespace tillora {
namespace {

using cloud::CloudReply;
using cloud::StandinCloud;

// The two tokens differ on purpose: the branch's goes into the configuration and the waiter's into
// the calls, so the Authorization header shows which one was used.
constexpr auto kWaiterToken = "waiter-token-7";
constexpr auto kBranchToken = "branch-bearer-token";

class EdgeCloudStaffTest : public test::EdgeFolderTest {
protected:
    EdgeCloudStaffTest() { EXPECT_TRUE(cloud.start()); }

    // Without a base the address of the running cloud is used; the test for missing replies passes
    // others. Branch 4 comes back in the expected branch_id values below, and the edge token is
    // set so that its absence from the requests means something.
    EdgeBranchConfig config(std::optional<QString> base = std::nullopt) const
    {
        return EdgeBranchConfig{QString::fromLatin1(cloud::demo::kTenant), 4, QString::fromLatin1(kBranchToken),
                                QStringLiteral("edge-token"), std::nullopt, base.value_or(cloud.apiBaseUrl())};
    }

    StandinCloud cloud;
};

// One operation and the request expected from it. The query is compared as a list and the body as
// text, so the order of parameters and of keys counts.
struct OperationCase {
    const char* label;
    // Takes the EdgeCloudStaff as an argument because the loop makes a new one per case. The
    // lambdas capture locals of the test by reference, so the task has to finish while those still
    // exist, as it does under runTask.
    std::function<QCoro::Task<EdgeCloudReply>(EdgeCloudStaff&)> call;
    const char* method;
    const char* path;  // under /api/v1
    QList<std::pair<QString, QString>> query;
    std::optional<const char*> body;  // as sent, keys in order; nothing: no body
};

TEST_F(EdgeCloudStaffTest, EachOperationSendsItsRequestWithTheMembersOwnToken)
{
    const QString token = QString::fromLatin1(kWaiterToken);
    const auto q = [](const char* name, const char* value) {
        return std::pair{QString::fromLatin1(name), QString::fromLatin1(value)};
    };
    // Two tenders, 5 + 2.5 = 7.5. The "pay" case passes 0.5 and then 8, which are the change and
    // the cash given (8 - 7.5 = 0.5); swapping these two arguments would show in the expected
    // body. Only the card tender has a transaction_id, and both must arrive as they are.
    const Json tenders = Json::array({{{"method", "cash"}, {"amount", 5}}, {{"method", "card"}, {"amount", 2.5}, {"transaction_id", "t-1"}}});
    // The password " p w " must keep its spaces. Missing values are not treated alike: unassigning
    // a waiter sends an explicit null for waiter_id, while an empty void reason or cancel note
    // leaves its key out, so that a void without a reason sends "{}". Where no body is expected
    // the request must have none at all, not an empty object.
    const std::vector<OperationCase> cases{
        {"login", [](EdgeCloudStaff& s) { return s.login(QStringLiteral("lina"), QStringLiteral(" p w ")); }, "POST",
         "auth/login", {}, R"({"identifier":"lina","password":" p w "})"},
        {"logout", [&](EdgeCloudStaff& s) { return s.logout(token); }, "POST", "auth/logout", {}, std::nullopt},
        {"tables", [&](EdgeCloudStaff& s) { return s.tables(token); }, "GET", "tables/viewer", {q("branch_id", "4")},
         std::nullopt},
        {"table", [&](EdgeCloudStaff& s) { return s.table(token, 12); }, "GET", "tables/viewer/12", {}, std::nullopt},
        {"make available", [&](EdgeCloudStaff& s) { return s.makeTableAvailable(token, 12); }, "PATCH",
         "tables/viewer/12/make-available", {}, std::nullopt},
        {"reserve", [&](EdgeCloudStaff& s) { return s.reserveTable(token, 12); }, "PATCH", "tables/viewer/12/reserve",
         {}, std::nullopt},
        {"merge meta", [&](EdgeCloudStaff& s) { return s.mergeMeta(token, 12); }, "GET", "tables/viewer/12/merge/meta",
         {}, std::nullopt},
        {"transfer", [&](EdgeCloudStaff& s) { return s.transferTable(token, 12, 14); }, "POST",
         "tables/viewer/12/transfer", {}, R"({"target_table_id":14})"},
        {"assign waiter", [&](EdgeCloudStaff& s) { return s.assignWaiter(token, 12, 5); }, "PATCH",
         "tables/viewer/12/assign-waiter", {}, R"({"waiter_id":5})"},
        {"unassign waiter", [&](EdgeCloudStaff& s) { return s.assignWaiter(token, 12, std::nullopt); }, "PATCH",
         "tables/viewer/12/assign-waiter", {}, R"({"waiter_id":null})"},
        {"merge", [&](EdgeCloudStaff& s) { return s.mergeTables(token, 12, 3, 31, {14, 15}, QStringLiteral("join")); },
         "POST", "tables/viewer/12/merge", {},
         R"({"branch_id":4,"table_ids":[14,15],"type":"join","register_id":3,"session_id":31})"},
        {"split", [&](EdgeCloudStaff& s) { return s.splitMerge(token, 8); }, "POST", "tables/viewer/8/split", {},
         std::nullopt},
        {"active orders", [&](EdgeCloudStaff& s) { return s.activeOrders(token); }, "GET", "orders/active",
         {q("branch_id", "4"), q("include_dine_in", "1"), q("types[]", "dine_in")}, std::nullopt},
        {"complimentary meta", [&](EdgeCloudStaff& s) { return s.complimentaryMeta(token); }, "GET",
         "orders/complimentary/meta", {}, std::nullopt},
        {"order", [&](EdgeCloudStaff& s) { return s.order(token, 9); }, "GET", "orders/9/show", {}, std::nullopt},
        {"mark served", [&](EdgeCloudStaff& s) { return s.markServed(token, 9); }, "PATCH", "orders/9/mark-served", {},
         std::nullopt},
        {"next status", [&](EdgeCloudStaff& s) { return s.moveToNextStatus(token, 9); }, "PATCH",
         "orders/9/move-to-next-status", {}, std::nullopt},
        {"status meta", [&](EdgeCloudStaff& s) { return s.statusMeta(token, 9); }, "GET", "orders/9/update-status/meta",
         {}, std::nullopt},
        {"payment meta", [&](EdgeCloudStaff& s) { return s.paymentMeta(token, 9); }, "GET", "orders/9/payments/meta",
         {}, std::nullopt},
        {"print meta", [&](EdgeCloudStaff& s) { return s.printMeta(token, 9); }, "GET", "orders/9/print", {},
         std::nullopt},
        {"print preview", [&](EdgeCloudStaff& s) { return s.printPreview(token, 9, QStringLiteral("tax_invoice")); },
         "GET", "orders/9/print/tax_invoice/preview", {q("content_type", "image"), q("response_type", "json")},
         std::nullopt},
        {"pay", [&](EdgeCloudStaff& s) { return s.pay(token, 9, Json(0.5), Json(8), QStringLiteral("full"), tenders, 3, 31); },
         "POST", "orders/9/payments", {},
         R"({"payments":[{"method":"cash","amount":5},{"method":"card","amount":2.5,"transaction_id":"t-1"}],)"
         R"("payment_mode":"full","register_id":3,"session_id":31,"with_print":false,"customer_given_amount":8,"change_return":0.5})"},
        {"pay without cash given", [&](EdgeCloudStaff& s) {
             // With neither change nor cash given, both keys are left out instead of being sent as
             // null. The empty list of payments is still sent.
             return s.pay(token, 9, std::nullopt, std::nullopt, QStringLiteral("partial"), Json::array(), 3, 31);
         },
         "POST", "orders/9/payments", {},
         R"({"payments":[],"payment_mode":"partial","register_id":3,"session_id":31,"with_print":false})"},
        {"void", [&](EdgeCloudStaff& s) { return s.voidPayment(token, 9, 44, QStringLiteral("Wrong card")); }, "PATCH",
         "orders/9/payments/44/void", {}, R"({"reason":"Wrong card"})"},
        {"void without reason", [&](EdgeCloudStaff& s) { return s.voidPayment(token, 9, 44, QString()); }, "PATCH",
         "orders/9/payments/44/void", {}, "{}"},
        {"cancel", [&](EdgeCloudStaff& s) { return s.cancelOrder(token, 9, QStringLiteral("Left"), 3, 2); }, "POST",
         "orders/9/cancel", {}, R"({"reason_id":3,"register_id":2,"note":"Left"})"},
        {"cancel with an empty note", [&](EdgeCloudStaff& s) { return s.cancelOrder(token, 9, QString(), 3, 2); },
         "POST", "orders/9/cancel", {}, R"({"reason_id":3,"register_id":2})"},
        {"refund", [&](EdgeCloudStaff& s) {
             // The note comes first among the arguments after the order id but last in the body,
             // and 1 is the reason while 2 is the register. Since both are plain numbers, a swap
             // would be caught only by this comparison.
             return s.refundOrder(token, 9, QStringLiteral("Cold"), 1, QStringLiteral("cash"), 2);
         },
         "POST", "orders/9/refund", {}, R"({"reason_id":1,"register_id":2,"refund_payment_method":"cash","note":"Cold"})"},
        {"refund without method", [&](EdgeCloudStaff& s) { return s.refundOrder(token, 9, std::nullopt, 1, std::nullopt, 2); },
         "POST", "orders/9/refund", {}, R"({"reason_id":1,"register_id":2})"},
        {"line action", [&](EdgeCloudStaff& s) { return s.lineAction(token, 9, 6, QStringLiteral("refund"), 2); }, "POST",
         "orders/9/lines/6/action", {}, R"({"operation":"refund","quantity":2})"},
        {"line action, whole line", [&](EdgeCloudStaff& s) {
             // No quantity stands for the whole line and is expressed by leaving the key out, not
             // by sending 0 or null.
             return s.lineAction(token, 9, 6, QStringLiteral("remove"), std::nullopt);
         },
         "POST", "orders/9/lines/6/action", {}, R"({"operation":"remove"})"},
        {"line served", [&](EdgeCloudStaff& s) { return s.markLineServed(token, 9, 6); }, "PATCH",
         "orders/9/lines/6/serve", {}, std::nullopt},
        {"complimentary", [&](EdgeCloudStaff& s) { return s.complimentary(token, 9, 6, QStringLiteral("Birthday"), 5); },
         "POST", "orders/9/lines/6/complimentary", {}, R"({"reason_id":5,"note":"Birthday"})"},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case sent, so that the size of 1 below shows that this
        // operation made one request and no more.
        cloud.clearRequests();
        EdgeCloudStaff staff(config());
        const EdgeCloudReply reply = test::runTask(c.call(staff));
        EXPECT_TRUE(reply.reachable);
        const auto requests = cloud.requests();
        ASSERT_EQ(requests.size(), 1);
        // Refers into the local list of requests, which therefore has to stay alive until the
        // checks are done.
        const cloud::CloudRequest& sent = requests.first();
        EXPECT_EQ(sent.method, QString::fromLatin1(c.method));
        EXPECT_EQ(sent.path, QStringLiteral("/api/v1/") + QString::fromLatin1(c.path));
        EXPECT_EQ(sent.queryItems, c.query);
        if (c.body)
            EXPECT_EQ(sent.body.toStdString(), *c.body);
        else
            EXPECT_TRUE(sent.body.isEmpty()) << sent.body.toStdString();
        // Signing in happens before there is a token, so it is the one case that must send no
        // Authorization header. It is picked out by its label, so changing that label would make
        // the check expect a token.
        const bool signIn = std::string_view(c.label) == "login";
        EXPECT_EQ(sent.header("Authorization"),
                  signIn ? std::nullopt : std::optional<QString>(QStringLiteral("Bearer ") + token));
        EXPECT_EQ(sent.header("X-Tillora-Client"), QStringLiteral("edge"));
        EXPECT_EQ(sent.header("X-Tenant"), QStringLiteral("demo"));
        EXPECT_EQ(sent.header("Accept"), QStringLiteral("application/json"));
        // The configuration does hold an edge token, but staff calls must not send it along with
        // the member's own.
        EXPECT_EQ(sent.header("X-Edge-Token"), std::nullopt);
    }
    // Looked at after the whole table has run, so it covers the log of all these operations at
    // once.
    EXPECT_FALSE(log().contains(QString::fromLatin1(kWaiterToken)));
}

// A raw reply of the cloud beside what must be read from it. Without a note the log is not looked
// at; a note may also be just the start of a line, as for the dropped connection, where the text
// ends at the bracket.
struct ReplyCase {
    const char* name;
    CloudReply reply;
    int times;  // Qt sends a GET again by itself after a dropped connection
    int status;
    Json body;
    std::optional<QString> message;
    bool reachable;
    std::optional<const char*> note;
};

TEST_F(EdgeCloudStaffTest, ARepliesBodyStatusAndMessageAreReadAsTheCloudSentThem)
{
    // The form of a refusal: a message and a list of errors per field, with no "body" around them.
    // The inner braces with a single text make a list of one.
    const Json errors{{"message", "The reason is invalid."}, {"errors", {{"reason_id", {"The reason is invalid."}}}}};
    // An object under "body" is taken out of its wrapper. Any other object stays whole, so a list
    // under "body" keeps the "body" key around it, and the errors of a 422 remain readable. What
    // isn't an object, such as a page of text or a JSON list, becomes {}. The message is read
    // beside "body" and only if it is text: the number 5 gives none. Error statuses still count as
    // reachable; only the dropped connection, with status 0, doesn't.
    const std::vector<ReplyCase> cases{
        {"an object under body, a message beside it",
         CloudReply::json(200, Json{{"body", {{"id", 9}}}, {"message", "Here it is."}}), 1, 200, Json{{"id", 9}},
         QStringLiteral("Here it is."), true, std::nullopt},
        {"a refusal with errors and no body", CloudReply::json(422, errors), 1, 422, errors,
         QStringLiteral("The reason is invalid."), true, "edge: order answered 422"},
        {"a list under body", CloudReply::json(200, Json{{"body", Json::array({1, 2})}}), 1, 200,
         Json{{"body", Json::array({1, 2})}}, std::nullopt, true, std::nullopt},
        {"a message that isn't text", CloudReply::json(201, Json{{"message", 5}, {"id", 3}}), 1, 201,
         Json{{"message", 5}, {"id", 3}}, std::nullopt, true, std::nullopt},
        {"a page of text", CloudReply::text(500, "<html>down</html>", "text/html"), 1, 500, Json::object(), std::nullopt,
         true, "edge: order answered 500"},
        {"a JSON list", CloudReply::json(404, Json::array({"no"})), 1, 404, Json::object(), std::nullopt, true,
         "edge: order answered 404"},
        {"a redirect, not followed", CloudReply::redirect(302, "https://elsewhere.test/"), 1, 302, Json::object(),
         std::nullopt, true, "edge: order answered 302"},
        {"a connection dropped", CloudReply::dropped(), 2, 0, Json::object(), std::nullopt, false,
         "edge: order unavailable ("},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same operation is used throughout, so that the cases differ only in the reply. It is
        // a GET, which is why the dropped connection has to be scripted twice.
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/9/show"), c.reply, c.times);
        // The log keeps growing over the cases, so the count is taken before the call and must
        // have risen by exactly one after it.
        const qsizetype notesBefore = c.note ? logCount(QString::fromLatin1(*c.note)) : 0;
        EdgeCloudStaff staff(config());
        const EdgeCloudReply reply = test::runTask(staff.order(QString::fromLatin1(kWaiterToken), 9));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(reply.reachable, c.reachable);
        if (c.note)
            EXPECT_EQ(logCount(QString::fromLatin1(*c.note)), notesBefore + 1) << log().toStdString();
    }
}

TEST_F(EdgeCloudStaffTest, NoReplyIsTheUnreachedReplyAndNeverAnException)
{
    // Nothing listens on the port any more.
    QString closed;
    {
        // Started only to get an address that was really in use. The object ends with this block,
        // and the URL is copied out because it is needed after that.
        StandinCloud gone;
        ASSERT_TRUE(gone.start());
        closed = gone.apiBaseUrl();
    }
    struct Case {
        const char* name;
        QString base;
        const char* note;
    };
    // Both cases end in the same note, so the log doesn't tell a refused connection from an
    // address that was turned down.
    const Case cases[] = {
        {"connection refused", closed, "edge: staff-logout unavailable (connectionError)"},
        // Not https and not this machine: the token must not travel there.
        {"an address that may not carry tokens", QStringLiteral("http://10.20.30.40/api/v1"),
         "edge: staff-logout unavailable (connectionError)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the two cases share their note, a fixed count of 1 would fail on the second; only the
        // rise by one can be checked.
        const qsizetype before = logCount(QString::fromLatin1(c.note));
        EdgeCloudStaff staff(config(c.base));
        // The unreached reply is complete in itself: status 0, an empty object and no message, so
        // a caller can read its fields without first checking reachable.
        const EdgeCloudReply reply = test::runTask(staff.logout(QString::fromLatin1(kWaiterToken)));
        EXPECT_FALSE(reply.reachable);
        EXPECT_EQ(reply.status, 0);
        EXPECT_EQ(reply.body, Json::object());
        EXPECT_EQ(reply.message, std::nullopt);
        EXPECT_EQ(logCount(QString::fromLatin1(c.note)), before + 1) << log().toStdString();
    }
    // The fixture's own cloud was running all along and must have received nothing, so a failed
    // call doesn't turn to another address.
    EXPECT_TRUE(cloud.requests().isEmpty());
}

}  // namespace
}  // namespace tillora
