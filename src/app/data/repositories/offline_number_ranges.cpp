/*
 * Hands out order numbers that the cloud reserved for a till, so a sale can be numbered offline.
 * numberRangesFromCloud turns the cloud's records into rows whose next serial starts at
 * first_serial, and takeSerial later moves that serial forward, one per sale, until it passes
 * last_serial. reservedNumberText gives the number its printed form.
 */
#include "data/repositories/offline_number_ranges.h"

#include "data/repositories/cloud_values.h"

namespace tillora {

std::optional<TakenSerial> takeSerial(sql::SqlSession& session, qint64 branchId, qint64 registerId,
                                      const QDateTime& now)
{
    const sql::SqlValue at = sql::SqlType<QDateTime>::write(now);
    // Times compare as instants: the stored texts may carry different offsets.
    const auto ranges = offlineNumberRangesTable.select(
        session,
        QStringLiteral("WHERE \"branch_id\" = ? AND \"register_id\" = ? AND julianday(\"from\") <= julianday(?) "
                       "AND julianday(\"until\") > julianday(?) AND \"next_serial\" <= \"last_serial\" "
                       "ORDER BY \"next_serial\" ASC, rowid ASC LIMIT 1"),
        {branchId, registerId, at, at});
    if (ranges.empty())
        return std::nullopt;
    const OfflineNumberRange& range = ranges.front();
    // The range stores the serial after the one returned: with next 7 and last 9, the sale gets 7
    // and 8 is stored. Once 9 is taken next_serial is 10, past last_serial, and the query no
    // longer finds the range.
    offlineNumberRangesTable.update(session, OfflineNumberRangesCompanion{.nextSerial = range.nextSerial + 1},
                                    QStringLiteral("\"id\" = ?"), {range.id});
    return TakenSerial{range.id, range.nextSerial};
}

std::vector<OfflineNumberRangesCompanion> numberRangesFromCloud(const Json& records)
{
    if (!records.is_array())
        throw CloudValueError(QStringLiteral("the number ranges are not a list"));
    std::vector<OfflineNumberRangesCompanion> rows;
    for (const Json& record : records) {
        auto date = [&](const char* key) {
            const auto parsed = cloudDate(&record.at(key));
            if (!parsed)
                throw CloudValueError(QStringLiteral("\"%1\" is not a date").arg(QLatin1String(key)));
            return *parsed;
        };
        if (!record.is_object())
            throw CloudValueError(QStringLiteral("a number range is not an object"));
        // These checks come before the row is built because date() reads its key with at(), which
        // needs the key to exist, and because a bound of another kind gets its own message here.
        for (const char* key : {"from", "until"}) {
            if (!presentValue(record, key) || !record.at(key).is_string())
                throw CloudValueError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        }
        rows.push_back(OfflineNumberRangesCompanion{
            .id = requiredText(record, "id"),
            .branchId = requiredNumberTruncated(record, "branch_id"),
            .registerId = requiredNumberTruncated(record, "register_id"),
            .from = date("from"),
            .until = date("until"),
            .nextSerial = requiredNumberTruncated(record, "first_serial"),
            .lastSerial = requiredNumberTruncated(record, "last_serial"),
        });
    }
    return rows;
}

QString reservedNumberText(qint64 serial)
{
    // The width is a minimum, so 7 gives 07 while 123 stays 123.
    return QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0'));
}

}  // namespace tillora
