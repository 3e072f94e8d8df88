/*
 * Writes offline sales to the local database and prepares them for the cloud. createSale stores
 * the order with its lines and tenders and puts a reserved serial into the checkout snapshot; the
 * row then counts as pending, buildPushPayload rebuilds a body from the stored rows, and
 * markPushed takes the sale off the queue. The serials come from ranges that cacheNumberRanges
 * must have stored beforehand; without one a sale is still stored, just unnumbered. The coroutines
 * copy what they need from the repository before their first wait.
 */
#include "data/repositories/order_repository.h"

#include <algorithm>
#include <stdexcept>

#include <QUuid>

#include "async/clock.h"
#include "data/local/sync_cursors_table.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/offline_number_ranges.h"
#include "time/iso_date_time.h"

namespace tillora {

namespace {

// The clause ends after the column name on purpose: selectPending adds the direction and the rowid
// tie-break.
const QString pendingOrders =
    QStringLiteral("WHERE \"sync_status\" = 'pending_push' AND \"deleted_at\" IS NULL ORDER BY \"order_date\" ");

std::vector<OrderRow> selectPending(sql::SqlSession& s, bool newestFirst)
{
    // Sales with the same order_date text keep the order they were stored in.
    return ordersTable.select(s, pendingOrders + (newestFirst ? QStringLiteral("DESC, rowid DESC")
                                                              : QStringLiteral("ASC, rowid ASC")));
}

// The lines or tenders of a sale, in the order they were stored (the sale's
// own order).
template <class Table>
auto rowsOf(std::shared_ptr<AppDatabase> database, const Table& table, QString orderUuid)
    -> QCoro::Task<decltype(table.readAll({}))>
{
    co_return co_await database->sql().run([&](sql::SqlSession& s) {
        return table.select(s, QStringLiteral("WHERE \"order_uuid\" = ? ORDER BY rowid"), {orderUuid});
    });
}

Json optionalNumber(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json optionalString(const std::optional<QString>& value)
{
    return value ? Json(toUtf8(*value)) : Json(nullptr);
}

// Text that does not parse and JSON that is not an object both throw, so callers can look up keys
// in the result without checking its kind again.
Json parseSnapshot(const QString& text)
{
    auto parsed = parseJson(text.toUtf8());
    if (!parsed || !parsed->is_object())
        throw std::invalid_argument("the stored checkout snapshot is not a JSON object");
    return std::move(*parsed);
}

// The body for a sale without a checkout snapshot, built from columns alone. Unset order keys are
// left out here, whereas snapshotPayload sends them as null.
Json plainPayload(const OrderRow& row, const std::vector<OrderItemRow>& items, const std::vector<PaymentRow>& payments)
{
    Json body = Json::object();
    body["uuid"] = toUtf8(row.uuid);
    if (row.branchId)
        body["branch_id"] = *row.branchId;
    if (row.customerId)
        body["customer_id"] = *row.customerId;
    if (row.customerUuid)
        body["customer_uuid"] = toUtf8(*row.customerUuid);
    body["type"] = toUtf8(row.type);
    body["status"] = toUtf8(row.status);
    body["currency"] = toUtf8(row.currency);
    body["subtotal"] = row.subtotal;
    body["discount"] = row.discount;
    body["total"] = row.total;
    // This form sends the order date as local wall-clock time; the snapshot form sends a UTC text
    // instead.
    body["order_date"] = toUtf8(OrderRepository::serverDateTime(row.orderDate));
    body["items"] = Json::array();
    for (const auto& item : items) {
        Json line = Json::object();
        // A line without a product still carries the key, with null as its value.
        line["product_uuid"] = optionalString(item.productUuid);
        line["quantity"] = item.quantity;
        line["unit_price"] = item.unitPrice;
        line["tax"] = item.tax;
        line["total"] = item.total;
        body["items"].push_back(std::move(line));
    }
    body["payments"] = Json::array();
    for (const auto& payment : payments) {
        Json tender = Json::object();
        tender["method"] = toUtf8(payment.method);
        tender["amount"] = payment.amount;
        tender["currency"] = toUtf8(payment.currency);
        body["payments"].push_back(std::move(tender));
    }
    return body;
}

// The stored snapshot is the base, and values from the order row are laid over it, so the row wins
// wherever both hold the same key. The caller must have checked that registerCheckout is set,
// since it is dereferenced at once.
Json snapshotPayload(const OrderRow& row, const std::vector<PaymentRow>& payments)
{
    Json body = parseSnapshot(*row.registerCheckout);
    body.erase("receipt");
    // createSale stores the serial in its printed form, but the body carries a number: the text
    // "07" goes out as 7. A missing or null key is left alone, while a real such as 7.0 or a text
    // that is not an integer throws.
    if (auto reserved = body.find("reserved_order_number"); reserved != body.end() && !reserved->is_null()) {
        bool ok = false;
        const qint64 number = plainText(*reserved).toLongLong(&ok);
        if (!ok || (!reserved->is_string() && !reserved->is_number_integer()))
            throw std::invalid_argument("the reserved order number is not the text of an integer");
        *reserved = number;
    }
    // One text serves placed_at and the paid_at of every tender, so the payments carry the same
    // time as the sale.
    const std::string placedAt = toUtf8(utcIsoText(row.orderDate));
    body["uuid"] = toUtf8(row.uuid);
    // Null is written even when the row has no value, which replaces anything the snapshot held
    // under these three keys.
    body["branch_id"] = optionalNumber(row.branchId);
    body["customer_id"] = optionalNumber(row.customerId);
    body["customer_uuid"] = optionalString(row.customerUuid);
    body["type"] = toUtf8(row.type);
    body["client_total"] = row.total;
    body["placed_at"] = placedAt;
    Json tenders = Json::array();
    for (const auto& payment : payments) {
        Json tender = Json::object();
        tender["uuid"] = toUtf8(payment.uuid);
        tender["payment_method_id"] = toUtf8(payment.method);
        tender["amount"] = payment.amount;
        tender["paid_at"] = placedAt;
        tenders.push_back(std::move(tender));
    }
    body["payments"] = std::move(tenders);
    return body;
}

}  // namespace

QString OrderRepository::serverDateTime(const QDateTime& value)
{
    // Conversion comes before the parts are taken, so the date can change with the zone: 23:30 UTC
    // on a till two hours ahead gives 01:30 of the next day. Fractions of a second are dropped.
    const QDateTime local = value.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(QString::number(date.year()), twoDigits(date.month()), twoDigits(date.day()), twoDigits(time.hour()),
             twoDigits(time.minute()), twoDigits(time.second()));
}

QString OrderRepository::newUuid() const
{
    // A maker given to the constructor takes precedence; an empty one falls back to a random UUID.
    return makeUuid_ ? makeUuid_() : QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<OrderRow> OrderRepository::createSale(NewSale sale) const
{
    // Every id is made here, before the wait: the repository may be gone by
    // the time the transaction runs.
    const QString orderUuid = newUuid();
    // Ids are drawn in a fixed order, the sale first, then its lines, then its tenders, so a
    // seeded maker gives the same rows the same ids on each run. Each list matches its source by
    // index in the inserts below.
    std::vector<QString> lineUuids;
    for (std::size_t i = 0; i < sale.lines.size(); ++i)
        lineUuids.push_back(newUuid());
    std::vector<QString> tenderUuids;
    for (std::size_t i = 0; i < sale.tenders.size(); ++i)
        tenderUuids.push_back(newUuid());
    // One instant serves the choice of number range, the order date and the local change time, so
    // a sale cannot take a serial from a range that was not valid at its own order date.
    const QDateTime now = Clock::current().now();
    // Line tax belongs to the subtotal: 2 pieces at 5.00 with a line tax of 1.00 add 11.00. The
    // stored line total uses the same formula.
    double subtotal = 0.0;
    for (const auto& line : sale.lines)
        subtotal += line.quantity * line.unitPrice + line.tax;
    // std::clamp needs its lower limit not to exceed the upper one, so a negative bound has to be
    // refused before the call. After that a discount below zero becomes 0 and one above the bound
    // becomes the bound.
    const double bound = subtotal + sale.taxTotal;
    if (bound < 0)
        throw std::invalid_argument("the discount bound (subtotal plus tax) is negative");
    const double discount = std::clamp(sale.discount, 0.0, bound);
    auto database = database_;

    co_return co_await database->sql().transaction([&](sql::SqlSession& s) {
        // The serial is written into a copy, leaving the caller's snapshot in sale as it came.
        Json checkout = sale.checkout;
        const Json* registerId = presentValue(checkout, "register_id");
        if (!registerId || !registerId->is_number())
            throw CloudValueError(QStringLiteral("the checkout's \"register_id\" is not a number"));
        const qint64 registerNumber = requiredNumberTruncated(checkout, "register_id");
        // The serial has to be taken before the order is inserted, because the snapshot text
        // stored in that row contains it. Sharing the transaction means that a failing insert
        // further down also undoes the step in the range. When no range qualifies, the two keys
        // are not added and the sale goes on.
        if (const auto taken = takeSerial(s, sale.branchId, registerNumber, now)) {
            checkout["order_number_reservation"] = toUtf8(taken->rangeId);
            checkout["reserved_order_number"] = toUtf8(reservedNumberText(taken->serial));
        }
        const OrderRow order = ordersTable.insertReturning(
            s, OrdersCompanion{.uuid = orderUuid,
                               .type = sale.type,
                               .status = sale.status,
                               .currency = sale.currency,
                               .subtotal = subtotal,
                               .discount = discount,
                               .taxTotal = sale.taxTotal,
                               .total = sale.total,
                               .orderDate = now,
                               .branchId = std::optional<qint64>(sale.branchId),
                               .registerCheckout = std::optional<QString>(fromUtf8(checkout.dump())),
                               .customerId = sale.customerId,
                               .customerUuid = sale.customerUuid,
                               .customerName = sale.customerName,
                               .updatedAtLocal = now,
                               .syncStatus = SyncStatus::pendingPush});
        // Lines are inserted in list order because rowsOf later sorts by rowid to give them back
        // in that order; the tenders below rely on the same rule.
        for (std::size_t i = 0; i < sale.lines.size(); ++i) {
            const NewSaleLine& line = sale.lines[i];
            orderItemsTable.insert(s, OrderItemsCompanion{.uuid = lineUuids[i],
                                                          .orderUuid = orderUuid,
                                                          .productUuid = line.productUuid,
                                                          .name = line.name,
                                                          .quantity = line.quantity,
                                                          .unitPrice = line.unitPrice,
                                                          .tax = line.tax,
                                                          .total = line.quantity * line.unitPrice + line.tax});
        }
        for (std::size_t i = 0; i < sale.tenders.size(); ++i) {
            const NewSaleTender& tender = sale.tenders[i];
            paymentsTable.insert(s, PaymentsCompanion{.uuid = tenderUuids[i],
                                                      .orderUuid = orderUuid,
                                                      .method = tender.method,
                                                      .amount = tender.amount,
                                                      .currency = tender.currency});
        }
        return order;
    });
}

QCoro::Task<std::vector<OrderRow>> OrderRepository::getPendingPush() const
{
    auto database = database_;
    co_return co_await database->sql().run([](sql::SqlSession& s) { return selectPending(s, false); });
}

sql::SqlWatch OrderRepository::watchPendingPush(std::function<void(std::vector<OrderRow>)> onData,
                                                std::function<void(std::exception_ptr)> onError) const
{
    return database_->sql().watch<std::vector<OrderRow>>([](sql::SqlSession& s) { return selectPending(s, true); },
                                                         std::move(onData), std::move(onError));
}

sql::SqlWatch OrderRepository::watchPendingPushCount(std::function<void(qint64)> onData,
                                                     std::function<void(std::exception_ptr)> onError) const
{
    return database_->sql().watch<qint64>(
        [](sql::SqlSession& s) {
            // COUNT without grouping returns one row even when nothing matches, so the result can
            // be read directly and an empty queue gives 0. The condition has to stay equal to the
            // one in pendingOrders, or the count and the list would disagree.
            return std::get<qint64>(
                s.selectOne(QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"sync_status\" = 'pending_push' "
                                           "AND \"deleted_at\" IS NULL"))
                    ->at(0));
        },
        std::move(onData), std::move(onError));
}

QCoro::Task<Json> OrderRepository::buildPushPayload(OrderRow row) const
{
    // Only locals after the first wait: the repository may be gone by then.
    auto database = database_;
    // Tenders are needed by both forms, but the item rows are read for the plain form alone.
    const auto payments = co_await rowsOf(database, paymentsTable, row.uuid);
    if (row.registerCheckout)
        co_return snapshotPayload(row, payments);
    const auto items = co_await rowsOf(database, orderItemsTable, row.uuid);
    co_return plainPayload(row, items, payments);
}

QCoro::Task<> OrderRepository::markPushed(QString uuid, std::optional<QString> referenceNo,
                                          std::optional<qint64> serverId) const
{
    // Fields not set on the update leave their columns as they are, which is why the reference and
    // the id are assigned only when given. An unknown uuid matches no row and raises no error.
    OrdersCompanion update{.syncStatus = SyncStatus::synced};
    if (referenceNo)
        update.referenceNo = referenceNo;
    if (serverId)
        update.serverId = serverId;
    auto database = database_;
    co_await database->sql().run(
        [&](sql::SqlSession& s) { ordersTable.update(s, update, QStringLiteral("\"uuid\" = ?"), {uuid}); });
}

QCoro::Task<std::vector<OrderItemRow>> OrderRepository::itemsOf(QString orderUuid) const
{
    return rowsOf(database_, orderItemsTable, std::move(orderUuid));
}

QCoro::Task<std::vector<PaymentRow>> OrderRepository::paymentsOf(QString orderUuid) const
{
    return rowsOf(database_, paymentsTable, std::move(orderUuid));
}

QCoro::Task<std::optional<OrderRow>> OrderRepository::getByUuid(QString uuid) const
{
    auto database = database_;
    co_return co_await database->sql().run([&](sql::SqlSession& s) -> std::optional<OrderRow> {
        auto rows = ordersTable.select(s, QStringLiteral("WHERE \"uuid\" = ?"), {uuid});
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    });
}

QCoro::Task<bool> OrderRepository::hasPendingRegisterSales(Json sessionId) const
{
    // Both sides are compared through plainText, so a session id stored as a number still matches
    // one asked for as text.
    const QString wanted = plainText(sessionId);
    // Sales without a snapshot cannot name a session and are skipped. A snapshot that does not
    // parse throws instead of counting as no match, unless an earlier sale has already matched.
    for (const auto& row : co_await getPendingPush()) {
        if (!row.registerCheckout)
            continue;
        const Json snapshot = parseSnapshot(*row.registerCheckout);
        const Json* session = presentValue(snapshot, "session_id");
        if (session && plainText(*session) == wanted)
            co_return true;
    }
    co_return false;
}

QCoro::Task<> OrderRepository::cacheNumberRanges(Json records) const
{
    // Conversion happens before the transaction opens, so a bad record throws while the table is
    // still untouched.
    const auto rows = numberRangesFromCloud(records);
    if (rows.empty())
        co_return;
    auto database = database_;
    // Ignoring known ranges protects serials already used: if a stored range that began at 5 has
    // advanced to 8, writing the cloud's record over it would hand out 5 again.
    co_await database->sql().transaction([&](sql::SqlSession& s) {
        for (const auto& row : rows)
            offlineNumberRangesTable.insert(s, row, sql::InsertMode::orIgnore);
    });
}

QCoro::Task<QString> OrderRepository::offlineNumberDevice() const
{
    const QString resource = QStringLiteral("register_number_device");
    // The id is made before the wait because newUuid reads a member of the repository; it is
    // simply dropped when the database already has one.
    const QString fresh = newUuid();
    const QDateTime now = Clock::current().now();
    auto database = database_;
    co_return co_await database->sql().transaction([&](sql::SqlSession& s) {
        // Looking and writing share one transaction, so two callers cannot both find nothing and
        // end up with different ids.
        if (auto stored = AppDatabase::readCursor(s, resource))
            return *stored;
        AppDatabase::writeCursor(s, resource, fresh, now);
        return fresh;
    });
}

}  // namespace tillora
