#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "data/local/offline_number_ranges_table.h"
#include "json/json.h"
#include "sql/sql_session.h"

namespace tillora {

// A serial handed out for one sale, and the range it came from.
struct TakenSerial {
    QString rangeId;
    qint64 serial = 0;
};

// Takes the next serial for a sale of `branchId` and `registerId` at `now`:
// of the ranges valid at that instant (from <= now < until) with serials
// left, the one with the lowest next serial; it advances by one. Nothing
// when no range qualifies. Runs inside the sale's transaction.
std::optional<TakenSerial> takeSerial(sql::SqlSession& session, qint64 branchId, qint64 registerId,
                                      const QDateTime& now);

// The rows of the cloud's range records, all checked before any is stored:
// a missing key, a key of the wrong kind or a date that does not parse
// throws CloudValueError.
std::vector<OfflineNumberRangesCompanion> numberRangesFromCloud(const Json& records);

// The serial as the receipt shows it: decimal, at least two digits (07).
QString reservedNumberText(qint64 serial);

}  // namespace tillora
