#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "edge/edge_cloud_source.h"
#include "edge/edge_cloud_staff.h"
#include "edge/edge_server.h"
#include "edge/edge_sign_in_limit.h"
#include "edge/edge_staff.h"

namespace tillora {

using EdgeCloudSourceFactory = std::function<std::unique_ptr<EdgeCloudSource>(const EdgeBranchConfig&)>;

// The till a payment, merge or reversal is booked on: a cash session open on
// a register of the branch.
struct EdgeOpenTill {
    qint64 registerId = 0;
    std::optional<QString> registerName;
    qint64 sessionId = 0;
};

// The staff API under /edge/v1/staff: sign-in, sign-out and "me" here, and
// the table, merge and order routes (edge_staff_tables.cpp,
// edge_staff_orders.cpp), which check the path and body and pass the call
// to the cloud with the signed-in member's own token. Made afresh for each
// request; nothing of a call is kept but the session store's changes.
class EdgeStaffApi {
public:
    // Empty factories make the real client and reader for the branch. The
    // store and the limit outlive the request.
    EdgeStaffApi(EdgeBranchConfig branch, EdgeStaffStore& staff, EdgeSignInLimit& signInLimit,
                 EdgeCloudStaffFactory staffFactory = {}, EdgeCloudSourceFactory sourceFactory = {});

    QCoro::Task<EdgeReply> handle(EdgeStaffCall call);

    // An integer of 1 or more, given as a JSON integer or as a text of digits.
    static std::optional<qint64> positiveInt(const Json& value);
    static std::optional<qint64> positiveInt(const QString& segment);
    // 422 {"error": "invalid", "field", "rule"}.
    static EdgeReply invalid(const char* field, const char* rule);
    static EdgeReply notFound();

private:
    QCoro::Task<EdgeReply> signIn(EdgeStaffCall call);
    QCoro::Task<EdgeReply> signOut(EdgeStaffCall call, EdgeStaffSession session);

    QCoro::Task<EdgeReply> tables(QString method, QStringList segments, Json body, EdgeStaffSession session);
    QCoro::Task<EdgeReply> merge(qint64 table, Json body, EdgeStaffSession session);
    QCoro::Task<EdgeReply> merges(QString method, QStringList segments, EdgeStaffSession session);
    QCoro::Task<EdgeReply> orders(QString method, QStringList segments, Json body, EdgeStaffSession session);
    QCoro::Task<EdgeReply> orderAction(QString method, qint64 order, QString action, Json body,
                                       EdgeStaffSession session);
    QCoro::Task<EdgeReply> orderLine(QString method, qint64 order, QStringList segments, Json body,
                                     EdgeStaffSession session);
    QCoro::Task<EdgeReply> pay(qint64 order, Json body, EdgeStaffSession session);
    QCoro::Task<EdgeReply> reverse(bool refund, qint64 order, Json body, EdgeStaffSession session);
    QCoro::Task<EdgeReply> paymentMeta(qint64 order, EdgeStaffSession session);
    QCoro::Task<EdgeReply> printMeta(qint64 order, EdgeStaffSession session);

    // The operation called with the session's cloud token on a client of
    // its own, closed once the reply is in; nothing when the token no longer
    // opens (the session is then gone).
    template <class... Params, class... Args>
    QCoro::Task<std::optional<EdgeCloudReply>> ask(EdgeStaffSession session,
                                                   EdgeCloudStaff::Reply (EdgeCloudStaff::*operation)(QString, Params...),
                                                   Args... args);
    // The same, answered through pass().
    template <class... Params, class... Args>
    QCoro::Task<EdgeReply> forward(EdgeStaffSession session,
                                   EdgeCloudStaff::Reply (EdgeCloudStaff::*operation)(QString, Params...), Args... args);

    // The open session's cloud token; nothing when it no longer opens (the
    // session is then gone).
    std::optional<QString> cloudTokenOf(const EdgeStaffSession& session);
    std::unique_ptr<EdgeCloudStaff> makeStaff() const;
    // The cloud's reply handed to the tablet: 503 when it never came, the
    // session ended on a 401, else its body (with its message) and status.
    EdgeReply pass(const EdgeCloudReply& reply, const EdgeStaffSession& session);
    static EdgeReply sessionInvalid();
    // The branch's open till: the configured register's session, or the only
    // one open when no register is configured.
    QCoro::Task<std::optional<EdgeOpenTill>> resolveTill();

    EdgeBranchConfig branch_;
    EdgeStaffStore& staff_;
    EdgeSignInLimit& signInLimit_;
    EdgeCloudStaffFactory staffFactory_;
    EdgeCloudSourceFactory sourceFactory_;
};

template <class... Params, class... Args>
QCoro::Task<std::optional<EdgeCloudReply>> EdgeStaffApi::ask(
    EdgeStaffSession session, EdgeCloudStaff::Reply (EdgeCloudStaff::*operation)(QString, Params...), Args... args)
{
    const auto token = cloudTokenOf(session);
    if (!token)
        co_return std::nullopt;
    const std::unique_ptr<EdgeCloudStaff> cloud = makeStaff();
    auto call = ((*cloud).*operation)(*token, std::move(args)...);
    co_return co_await std::move(call);
}

template <class... Params, class... Args>
QCoro::Task<EdgeReply> EdgeStaffApi::forward(EdgeStaffSession session,
                                             EdgeCloudStaff::Reply (EdgeCloudStaff::*operation)(QString, Params...),
                                             Args... args)
{
    auto asking = ask(session, operation, std::move(args)...);
    const auto reply = co_await std::move(asking);
    co_return reply ? pass(*reply, session) : sessionInvalid();
}

// The server's staff route over the edge's session store, which must outlive
// the server; the route keeps the sign-in limit of every request it serves.
EdgeStaffRoute edgeStaffRoute(EdgeStaffStore& staff, EdgeCloudStaffFactory staffFactory = {},
                              EdgeCloudSourceFactory sourceFactory = {});

}  // namespace tillora
