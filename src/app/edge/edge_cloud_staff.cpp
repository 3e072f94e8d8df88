/*
 * Passes the staff actions of a tablet on to the cloud's regular API, each under the token of the
 * person acting and not under the branch's own. The public methods only put together method, path,
 * body and a label; the private send() does the rest for all of them. It adds the token, awaits
 * the client and turns the answer or the failure into an EdgeCloudReply. Checks on whether an
 * action is allowed or makes sense are not made here: the cloud's status and message go back to
 * the caller.
 */
#include "edge/edge_cloud_staff.h"

#include <exception>

#include "data/diagnostics.h"
#include "edge/edge_cloud_client.h"
#include "http/url_path.h"

namespace tillora {

namespace {

// Holds no Authorization, since the token changes from call to call and send() adds it. The
// content type is set here because the client adds one only when there is a body, and several of
// the PATCH and POST calls have none.
QList<std::pair<QByteArray, QByteArray>> staffHeaders(const EdgeBranchConfig& config)
{
    return {{"Accept", "application/json"},
            {"Content-Type", "application/json"},
            {"X-Tillora-Client", "edge"},
            {"X-Tenant", config.tenantSlug.toUtf8()}};
}

EdgeCloudClient::Limits staffLimits()
{
    return {std::chrono::seconds(10), std::chrono::seconds(30)};
}

// The path must not have a query yet, as the "?" is added without looking.
QString withQuery(const QString& path, const Json& query)
{
    return path + QLatin1Char('?') + QString::fromLatin1(encodeQueryString(query));
}

// Returns the path unfinished so that callers can add to it: table 12 with "reserve" becomes
// "/tables/viewer/12/reserve". Values from data go in through segment(), literal parts through
// fixed().
UrlPath tablePath(qint64 table)
{
    return std::move(UrlPath(QStringLiteral("/tables/viewer")).segment(table));
}

UrlPath orderPath(qint64 order)
{
    return std::move(UrlPath(QStringLiteral("/orders")).segment(order));
}

// An empty note is treated like none and the key is left out.
void putNote(Json& body, const std::optional<QString>& note)
{
    if (note && !note->isEmpty())
        body["note"] = toUtf8(*note);
}

}  // namespace

// The client is built from the stored config_, which must stay declared before client_.
EdgeCloudStaff::EdgeCloudStaff(EdgeBranchConfig config)
    : config_(std::move(config)),
      client_(std::make_unique<EdgeCloudClient>(config_.cloudBaseUrl(), staffHeaders(config_), staffLimits()))
{
}

// Destroying the client closes it, so calls still waiting end as unreached.
EdgeCloudStaff::~EdgeCloudStaff() = default;

void EdgeCloudStaff::close()
{
    client_->close();
}

// Every action ends up here. The label names the action in notes and, after "edge-staff-", in the
// tag of a recorded exception, so it should stay distinct for each action. The call is taken by
// value because the coroutine may run on after the method that built it has returned.
QCoro::Task<EdgeCloudReply> EdgeCloudStaff::send(Call call, QString label)
{
    QList<std::pair<QByteArray, QByteArray>> authorization;
    // Sent as an extra header of this call only, so one client can serve several people without
    // mixing up their tokens.
    if (call.token)
        authorization.append({"Authorization", "Bearer " + call.token->toUtf8()});
    try {
        auto sending = client_->send(call.method, call.path, std::move(call.body), std::move(authorization));
        const EdgeCloudAnswer answer = co_await std::move(sending);
        EdgeCloudReply reply;
        reply.status = answer.status;
        reply.reachable = true;
        reply.message = answer.message;
        const Json& body = jsonMember(answer.data, "body");
        // Falls back to the whole answer when "body" is missing or not an object: for {"body": [1,
        // 2]} the caller gets that outer object and finds the list under its "body".
        reply.body = body.is_object() ? body : answer.data;
        // Other statuses are noted but still returned as reachable, so a caller has to look at the
        // status and not only at whether the cloud was reached.
        if (answer.status < 200 || answer.status > 299)
            Diagnostics::note(QStringLiteral("edge: %1 answered %2").arg(label).arg(answer.status));
        co_return reply;
    } catch (const EdgeCloudUnreached& unreached) {
        Diagnostics::note(QStringLiteral("edge: ") + label + QStringLiteral(" unavailable (") + unreached.kind()
                          + QLatin1Char(')'));
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-staff-") + label);
    }
    // Being unreached does not prove that the cloud did nothing: the receive limit runs only once
    // the request is out, so a payment, say, may have been taken. Nothing is sent a second time
    // here.
    co_return EdgeCloudReply::unreached();
}

// The one call that passes no token, as there is none before the login.
EdgeCloudStaff::Reply EdgeCloudStaff::login(QString identifier, QString password)
{
    Json body{{"identifier", toUtf8(identifier)}, {"password", toUtf8(password)}};
    return send({"POST", QStringLiteral("/auth/login"), std::move(body), std::nullopt}, QStringLiteral("staff-login"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::logout(Token token)
{
    return send({"POST", QStringLiteral("/auth/logout"), std::nullopt, token}, QStringLiteral("staff-logout"));
}

// The branch comes from the configuration, so a caller can't choose another one. Branch 7 gives
// "/tables/viewer?branch_id=7".
EdgeCloudStaff::Reply EdgeCloudStaff::tables(Token token)
{
    const QString path = withQuery(QStringLiteral("/tables/viewer"), Json{{"branch_id", config_.branchId}});
    return send({"GET", path, std::nullopt, token}, QStringLiteral("tables"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::table(Token token, qint64 table)
{
    return send({"GET", tablePath(table).text(), std::nullopt, token}, QStringLiteral("table"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::makeTableAvailable(Token token, qint64 table)
{
    return send({"PATCH", tablePath(table).fixed(QStringLiteral("make-available")).text(), std::nullopt, token},
                QStringLiteral("table-make-available"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::reserveTable(Token token, qint64 table)
{
    return send({"PATCH", tablePath(table).fixed(QStringLiteral("reserve")).text(), std::nullopt, token},
                QStringLiteral("table-reserve"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::mergeMeta(Token token, qint64 table)
{
    return send({"GET", tablePath(table).fixed(QStringLiteral("merge/meta")).text(), std::nullopt, token},
                QStringLiteral("table-merge-meta"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::transferTable(Token token, qint64 table, qint64 targetTable)
{
    return send({"POST", tablePath(table).fixed(QStringLiteral("transfer")).text(),
                 Json{{"target_table_id", targetTable}}, token},
                QStringLiteral("table-transfer"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::assignWaiter(Token token, qint64 table, std::optional<qint64> waiter)
{
    // The key is sent even without a waiter, as {"waiter_id": null}, unlike the optional fields
    // elsewhere in this class that are left out.
    Json body{{"waiter_id", waiter ? Json(*waiter) : Json()}};
    return send({"PATCH", tablePath(table).fixed(QStringLiteral("assign-waiter")).text(), std::move(body), token},
                QStringLiteral("table-assign-waiter"));
}

// The ids go out in the order given, duplicates included, and an empty list is sent as an empty
// array. The table in the path is not added to them, so a caller that wants it in the list has to
// put it there.
EdgeCloudStaff::Reply EdgeCloudStaff::mergeTables(Token token, qint64 table, qint64 registerId, qint64 sessionId,
                                                  QList<qint64> tableIds, QString type)
{
    Json ids = Json::array();
    for (const qint64 id : tableIds)
        ids.push_back(id);
    Json body{{"branch_id", config_.branchId},
              {"table_ids", std::move(ids)},
              {"type", toUtf8(type)},
              {"register_id", registerId},
              {"session_id", sessionId}};
    return send({"POST", tablePath(table).fixed(QStringLiteral("merge")).text(), std::move(body), token},
                QStringLiteral("table-merge"));
}

// The id of the merge, not of a table, takes the table's place in the path: merge 5 gives
// "/tables/viewer/5/split".
EdgeCloudStaff::Reply EdgeCloudStaff::splitMerge(Token token, qint64 merge)
{
    return send({"POST", tablePath(merge).fixed(QStringLiteral("split")).text(), std::nullopt, token},
                QStringLiteral("table-split"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::activeOrders(Token token)
{
    // The brackets belong to the name of the "types[]" parameter.
    const QString path = withQuery(QStringLiteral("/orders/active"),
                                   Json{{"branch_id", config_.branchId}, {"include_dine_in", 1}, {"types[]", "dine_in"}});
    return send({"GET", path, std::nullopt, token}, QStringLiteral("orders-active"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::complimentaryMeta(Token token)
{
    return send({"GET", QStringLiteral("/orders/complimentary/meta"), std::nullopt, token},
                QStringLiteral("order-complimentary-meta"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::order(Token token, qint64 order)
{
    return send({"GET", orderPath(order).fixed(QStringLiteral("show")).text(), std::nullopt, token},
                QStringLiteral("order"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::markServed(Token token, qint64 order)
{
    return send({"PATCH", orderPath(order).fixed(QStringLiteral("mark-served")).text(), std::nullopt, token},
                QStringLiteral("order-mark-served"));
}

// The request names no target status, so which one comes next is left to the cloud, and a repeated
// call is a new request to move on.
EdgeCloudStaff::Reply EdgeCloudStaff::moveToNextStatus(Token token, qint64 order)
{
    return send({"PATCH", orderPath(order).fixed(QStringLiteral("move-to-next-status")).text(), std::nullopt, token},
                QStringLiteral("order-next-status"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::statusMeta(Token token, qint64 order)
{
    return send({"GET", orderPath(order).fixed(QStringLiteral("update-status/meta")).text(), std::nullopt, token},
                QStringLiteral("order-status-meta"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::paymentMeta(Token token, qint64 order)
{
    return send({"GET", orderPath(order).fixed(QStringLiteral("payments/meta")).text(), std::nullopt, token},
                QStringLiteral("payment-meta"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::printMeta(Token token, qint64 order)
{
    return send({"GET", orderPath(order).fixed(QStringLiteral("print")).text(), std::nullopt, token},
                QStringLiteral("print-meta"));
}

// The kind is text from the caller and goes in as an encoded segment. A kind of ".." is refused by
// the client before anything is sent and comes back as unreached.
EdgeCloudStaff::Reply EdgeCloudStaff::printPreview(Token token, qint64 order, QString kind)
{
    const QString path =
        withQuery(orderPath(order).fixed(QStringLiteral("print")).segment(kind).fixed(QStringLiteral("preview")).text(),
                  Json{{"content_type", "image"}, {"response_type", "json"}});
    return send({"GET", path, std::nullopt, token}, QStringLiteral("print-preview"));
}

// The tenders and both amounts are handed on as the JSON the caller gave, without conversion or
// adding up, so they keep their exact form.
EdgeCloudStaff::Reply EdgeCloudStaff::pay(Token token, qint64 order, std::optional<Json> changeReturn,
                                          std::optional<Json> customerGivenAmount, QString paymentMode, Json tenders,
                                          qint64 registerId, qint64 sessionId)
{
    Json body{{"payments", std::move(tenders)},
              {"payment_mode", toUtf8(paymentMode)},
              {"register_id", registerId},
              {"session_id", sessionId},
              // The edge never has the cloud print: the tablet prints or asks the till.
              {"with_print", false}};
    // Left out when not given. An optional that holds a JSON null counts as given and is sent as
    // null.
    if (customerGivenAmount)
        body["customer_given_amount"] = *customerGivenAmount;
    if (changeReturn)
        body["change_return"] = *changeReturn;
    return send({"POST", orderPath(order).fixed(QStringLiteral("payments")).text(), std::move(body), token},
                QStringLiteral("payment"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::voidPayment(Token token, qint64 order, qint64 payment,
                                                  std::optional<QString> reason)
{
    // Starts as an object so that a void without a reason still sends {} as its body.
    Json body = Json::object();
    if (reason && !reason->isEmpty())
        body["reason"] = toUtf8(*reason);
    return send({"PATCH",
                 orderPath(order).fixed(QStringLiteral("payments")).segment(payment).fixed(QStringLiteral("void")).text(),
                 std::move(body), token},
                QStringLiteral("payment-void"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::cancelOrder(Token token, qint64 order, std::optional<QString> note,
                                                  qint64 reasonId, qint64 registerId)
{
    Json body{{"reason_id", reasonId}, {"register_id", registerId}};
    // Adds the note only when it has text, so the body may hold just the two ids.
    putNote(body, note);
    return send({"POST", orderPath(order).fixed(QStringLiteral("cancel")).text(), std::move(body), token},
                QStringLiteral("order-cancel"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::refundOrder(Token token, qint64 order, std::optional<QString> note,
                                                  qint64 reasonId, std::optional<QString> refundPaymentMethod,
                                                  qint64 registerId)
{
    Json body{{"reason_id", reasonId}, {"register_id", registerId}};
    // Sent whenever it is given, even as an empty text, which differs from how the note is
    // handled.
    if (refundPaymentMethod)
        body["refund_payment_method"] = toUtf8(*refundPaymentMethod);
    putNote(body, note);
    return send({"POST", orderPath(order).fixed(QStringLiteral("refund")).text(), std::move(body), token},
                QStringLiteral("order-refund"));
}

EdgeCloudStaff::Reply EdgeCloudStaff::lineAction(Token token, qint64 order, qint64 line, QString operation,
                                                 std::optional<qint64> quantity)
{
    Json body{{"operation", toUtf8(operation)}};
    // No quantity leaves the key out, while a quantity of 0 is sent as 0.
    if (quantity)
        body["quantity"] = *quantity;
    return send({"POST",
                 orderPath(order).fixed(QStringLiteral("lines")).segment(line).fixed(QStringLiteral("action")).text(),
                 std::move(body), token},
                QStringLiteral("order-line-action"));
}

// Has a path of its own and no body, so it does not go through lineAction().
EdgeCloudStaff::Reply EdgeCloudStaff::markLineServed(Token token, qint64 order, qint64 line)
{
    return send({"PATCH",
                 orderPath(order).fixed(QStringLiteral("lines")).segment(line).fixed(QStringLiteral("serve")).text(),
                 std::nullopt, token},
                QStringLiteral("order-line-serve"));
}

// Applies to a single line, so several lines take one call each, and each of them can fail on its
// own.
EdgeCloudStaff::Reply EdgeCloudStaff::complimentary(Token token, qint64 order, qint64 line,
                                                    std::optional<QString> note, qint64 reasonId)
{
    Json body{{"reason_id", reasonId}};
    putNote(body, note);
    return send({"POST",
                 orderPath(order)
                     .fixed(QStringLiteral("lines"))
                     .segment(line)
                     .fixed(QStringLiteral("complimentary"))
                     .text(),
                 std::move(body), token},
                QStringLiteral("order-complimentary"));
}

}  // namespace tillora
