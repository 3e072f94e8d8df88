/*
 * Maps reserved blocks of order serials to the "offline_number_ranges" table. A row carries both
 * limits of a block, its time window and its remaining serials, but nothing here checks them or
 * advances the counter; that is up to the code that uses the row.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include "sql/sql_table.h"

namespace tillora {

// A block of order serials the cloud reserved for one branch and register.
// Usable while from <= now < until and nextSerial <= lastSerial.
struct OfflineNumberRange {
    QString id;
    qint64 branchId = 0;
    qint64 registerId = 0;
    QDateTime from;
    // Exclusive end: a range whose until is 18:00 is no longer usable at 18:00 exactly.
    QDateTime until;
    // The next serial to hand out, with lastSerial included in the block. With nextSerial 5 and
    // lastSerial 7, the three serials 5, 6 and 7 remain; once nextSerial is 8 the block is used
    // up.
    qint64 nextSerial = 0;
    qint64 lastSerial = 0;

    bool operator==(const OfflineNumberRange&) const = default;
    QString toString() const;
};

struct OfflineNumberRangesCompanion {
    sql::Field<QString> id;
    sql::Field<qint64> branchId;
    sql::Field<qint64> registerId;
    sql::Field<QDateTime> from;
    sql::Field<QDateTime> until;
    sql::Field<qint64> nextSerial;
    sql::Field<qint64> lastSerial;
};

// The key is the id alone, so the table accepts several ranges for one branch and register. "from"
// is a reserved word in SQL, so a handwritten statement must quote that column.
inline const auto offlineNumberRangesTable = sql::makeTable<OfflineNumberRange, OfflineNumberRangesCompanion>(
    "offline_number_ranges", "OfflineNumberRange", "PRIMARY KEY (\"id\")",
    sql::column("id", "id", &OfflineNumberRange::id, &OfflineNumberRangesCompanion::id),
    sql::column("branch_id", "branchId", &OfflineNumberRange::branchId, &OfflineNumberRangesCompanion::branchId),
    sql::column("register_id", "registerId", &OfflineNumberRange::registerId,
                &OfflineNumberRangesCompanion::registerId),
    sql::column("from", "from", &OfflineNumberRange::from, &OfflineNumberRangesCompanion::from),
    sql::column("until", "until", &OfflineNumberRange::until, &OfflineNumberRangesCompanion::until),
    sql::column("next_serial", "nextSerial", &OfflineNumberRange::nextSerial,
                &OfflineNumberRangesCompanion::nextSerial),
    sql::column("last_serial", "lastSerial", &OfflineNumberRange::lastSerial,
                &OfflineNumberRangesCompanion::lastSerial));

inline QString OfflineNumberRange::toString() const
{
    return offlineNumberRangesTable.describe(*this);
}
inline std::size_t qHash(const OfflineNumberRange& row, std::size_t seed = 0)
{
    return offlineNumberRangesTable.hash(row) ^ seed;
}

}  // namespace tillora
