/*
 * Stores cash movements locally and prepares them for the cloud. A movement is created as
 * pendingPush, listed by getPendingPush, turned into a request body by buildPushPayload and
 * reported back through markPushed. The uuid given at creation is what names the row in the body
 * and in markPushed.
 */
#include "data/repositories/cash_movement_repository.h"

#include <QUuid>

#include "async/clock.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/pending_rows.h"

namespace tillora {

QCoro::Task<CashMovementRow> CashMovementRepository::create(QString direction, QString reason, double amount,
                                                            QString currency, std::optional<QString> reference,
                                                            std::optional<QString> notes,
                                                            std::optional<qint64> branchId) const
{
    // Read once, so that the time of the movement and the time of the local change are equal in a
    // new row.
    const QDateTime now = Clock::current().now();
    QString code = currency.trimmed().toUpper();
    // The length decides: " eur " becomes "EUR" and is kept, while "euro" or an empty text becomes
    // "USD".
    if (code.size() != 3)
        code = QStringLiteral("USD");
    const CashMovementsCompanion row{.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     .direction = direction,
                                     .reason = reason,
                                     .amount = amount,
                                     .currency = code,
                                     .reference = reference,
                                     .notes = notes,
                                     .occurredAt = now,
                                     .branchId = branchId,
                                     .updatedAtLocal = now,
                                     .syncStatus = SyncStatus::pendingPush};
    // This copy lives in the coroutine's frame and keeps the database open until the insert is
    // done, even if the repository goes away meanwhile.
    auto database = database_;
    co_return co_await database->sql().run(
        [&](sql::SqlSession& s) { return cashMovementsTable.insertReturning(s, row); });
}

QCoro::Task<std::vector<CashMovementRow>> CashMovementRepository::getPendingPush() const
{
    return pendingRows(database_, cashMovementsTable, "occurred_at");
}

Json CashMovementRepository::buildPushPayload(const CashMovementRow& row)
{
    Json body = Json::object();
    body["uuid"] = toUtf8(row.uuid);
    // Optional values that are not set are left out of the body rather than sent as null.
    if (row.branchId)
        body["branch_id"] = *row.branchId;
    body["direction"] = toUtf8(row.direction);
    body["reason"] = toUtf8(row.reason);
    body["amount"] = row.amount;
    if (row.reference)
        body["reference"] = toUtf8(*row.reference);
    if (row.notes)
        body["notes"] = toUtf8(*row.notes);
    // Uses the orders' own formatter, so both kinds of record give their times in the same form.
    body["occurred_at"] = toUtf8(OrderRepository::serverDateTime(row.occurredAt));
    return body;
}

QCoro::Task<> CashMovementRepository::markPushed(QString uuid, std::optional<qint64> serverId) const
{
    return markRowPushed<CashMovementsCompanion>(database_, cashMovementsTable, std::move(uuid), serverId);
}

}  // namespace tillora
