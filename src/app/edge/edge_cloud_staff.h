#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "edge/edge_branch_config.h"
#include "json/json.h"

namespace tillora {

class EdgeCloudClient;

// What the cloud answered a staff call, or that nothing came back.
struct EdgeCloudReply {
    int status = 0;  // 0: no reply
    // The reply's "body" when that is an object, else the whole reply object;
    // empty when the reply was no JSON object or none came.
    Json body = Json::object();
    std::optional<QString> message;  // the reply's top-level "message" text
    bool reachable = false;

    static EdgeCloudReply unreached() { return {}; }
    bool succeeded() const { return reachable && status >= 200 && status <= 299; }
};

// The edge's calls to the cloud on behalf of a signed-in staff member: every
// call but the sign-in carries that member's own bearer token (never the
// branch's), so the cloud applies their permissions. No call throws: a
// failure is the unreached reply, with a note. One client serves one staff
// request; destroying it (or close) drops whatever is still open.
class EdgeCloudStaff {
public:
    explicit EdgeCloudStaff(EdgeBranchConfig config);
    ~EdgeCloudStaff();
    EdgeCloudStaff(const EdgeCloudStaff&) = delete;
    EdgeCloudStaff& operator=(const EdgeCloudStaff&) = delete;

    using Token = QString;
    using Reply = QCoro::Task<EdgeCloudReply>;

    Reply login(QString identifier, QString password);
    Reply logout(Token token);

    Reply tables(Token token);
    Reply table(Token token, qint64 table);
    Reply makeTableAvailable(Token token, qint64 table);
    Reply reserveTable(Token token, qint64 table);
    Reply mergeMeta(Token token, qint64 table);
    Reply transferTable(Token token, qint64 table, qint64 targetTable);
    // No waiter unassigns the table.
    Reply assignWaiter(Token token, qint64 table, std::optional<qint64> waiter);
    Reply mergeTables(Token token, qint64 table, qint64 registerId, qint64 sessionId, QList<qint64> tableIds,
                      QString type);
    Reply splitMerge(Token token, qint64 merge);

    Reply activeOrders(Token token);
    Reply complimentaryMeta(Token token);
    Reply order(Token token, qint64 order);
    Reply markServed(Token token, qint64 order);
    Reply moveToNextStatus(Token token, qint64 order);
    Reply statusMeta(Token token, qint64 order);
    Reply paymentMeta(Token token, qint64 order);
    Reply printMeta(Token token, qint64 order);
    Reply printPreview(Token token, qint64 order, QString kind);
    // `tenders` are {"method", "amount"[, "gift_card_code"][, "transaction_id"]};
    // the amounts are JSON numbers as the tablet gave them.
    Reply pay(Token token, qint64 order, std::optional<Json> changeReturn, std::optional<Json> customerGivenAmount,
              QString paymentMode, Json tenders, qint64 registerId, qint64 sessionId);
    Reply voidPayment(Token token, qint64 order, qint64 payment, std::optional<QString> reason);
    Reply cancelOrder(Token token, qint64 order, std::optional<QString> note, qint64 reasonId, qint64 registerId);
    Reply refundOrder(Token token, qint64 order, std::optional<QString> note, qint64 reasonId,
                      std::optional<QString> refundPaymentMethod, qint64 registerId);
    Reply lineAction(Token token, qint64 order, qint64 line, QString operation, std::optional<qint64> quantity);
    Reply markLineServed(Token token, qint64 order, qint64 line);
    Reply complimentary(Token token, qint64 order, qint64 line, std::optional<QString> note, qint64 reasonId);

    void close();

private:
    struct Call {
        QByteArray method;
        QString path;  // data segments already encoded
        std::optional<Json> body;
        std::optional<QString> token;  // nothing: no "Authorization"
    };
    // One call, one reply, whatever happens; `label` names it in the notes.
    QCoro::Task<EdgeCloudReply> send(Call call, QString label);

    EdgeBranchConfig config_;
    std::unique_ptr<EdgeCloudClient> client_;
};

using EdgeCloudStaffFactory = std::function<std::unique_ptr<EdgeCloudStaff>(const EdgeBranchConfig&)>;

}  // namespace tillora
