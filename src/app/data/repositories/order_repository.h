#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/app_database.h"
#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/local/payments_table.h"
#include "data/repositories/new_sale.h"
#include "json/json.h"
#include "sql/sql_database.h"

namespace tillora {

// Everything createSale needs to store one offline sale.
struct NewSale {
    QString type;
    QString status;
    QString currency;
    qint64 branchId = 0;
    std::optional<qint64> customerId;
    std::optional<QString> customerUuid;
    std::optional<QString> customerName;
    double discount = 0.0;
    double taxTotal = 0.0;
    double total = 0.0;
    std::vector<NewSaleLine> lines;
    std::vector<NewSaleTender> tenders;
    // The checkout snapshot: "register_id" (a number) is required.
    Json checkout = Json::object();
};

// The till's own sales: written whole in one transaction with a reserved
// order number, pending until the cloud accepts them.
class OrderRepository {
public:
    // Makes the UUID v4 text of each row the repository adds. Tests give a
    // seeded one so that a run repeats exactly: the ids decide where in the
    // file each row goes.
    using UuidMaker = std::function<QString()>;

    explicit OrderRepository(std::shared_ptr<AppDatabase> database, UuidMaker makeUuid = {})
        : database_(std::move(database)), makeUuid_(std::move(makeUuid))
    {
    }

    // Stores the sale, its lines and tenders, and takes its order serial, all
    // in one transaction: either everything is stored and the serial used, or
    // nothing. Gives the stored order.
    QCoro::Task<OrderRow> createSale(NewSale sale) const;

    // Pending sales, oldest first (by the stored order_date text).
    QCoro::Task<std::vector<OrderRow>> getPendingPush() const;
    // The same, newest first, again after every change to orders.
    sql::SqlWatch watchPendingPush(std::function<void(std::vector<OrderRow>)> onData,
                                   std::function<void(std::exception_ptr)> onError = {}) const;
    sql::SqlWatch watchPendingPushCount(std::function<void(qint64)> onData,
                                        std::function<void(std::exception_ptr)> onError = {}) const;

    // The body to post for a stored sale: the snapshot form for a sale with a
    // checkout snapshot, the plain form for one stored before snapshots.
    QCoro::Task<Json> buildPushPayload(OrderRow row) const;
    // The cloud accepted the sale; given values are stored, omitted ones kept.
    QCoro::Task<> markPushed(QString uuid, std::optional<QString> referenceNo, std::optional<qint64> serverId) const;

    QCoro::Task<std::vector<OrderItemRow>> itemsOf(QString orderUuid) const;
    QCoro::Task<std::vector<PaymentRow>> paymentsOf(QString orderUuid) const;
    QCoro::Task<std::optional<OrderRow>> getByUuid(QString uuid) const;
    // True when a pending sale's snapshot names this cash session.
    QCoro::Task<bool> hasPendingRegisterSales(Json sessionId) const;

    // Stores the cloud's reserved ranges (all or none); a stored range keeps
    // its own next serial.
    QCoro::Task<> cacheNumberRanges(Json records) const;
    // The id under which the cloud reserves numbers for this till; made once
    // per database file.
    QCoro::Task<QString> offlineNumberDevice() const;

    // Local time as the cloud's order endpoints read it: 2026-03-07 09:05:03.
    static QString serverDateTime(const QDateTime& value);

    const std::shared_ptr<AppDatabase>& database() const { return database_; }

private:
    QString newUuid() const;

    std::shared_ptr<AppDatabase> database_;
    UuidMaker makeUuid_;
};

}  // namespace tillora
