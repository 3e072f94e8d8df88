#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/app_database.h"
#include "data/local/cash_movements_table.h"
#include "json/json.h"

namespace tillora {

// Cash put into or taken out of the drawer while offline, pending until pushed.
class CashMovementRepository {
public:
    explicit CashMovementRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

    // A currency that is not three letters after trimming and upper-casing
    // is stored as "USD".
    QCoro::Task<CashMovementRow> create(QString direction, QString reason, double amount, QString currency,
                                        std::optional<QString> reference, std::optional<QString> notes,
                                        std::optional<qint64> branchId) const;
    // Pending movements, by the time they happened.
    QCoro::Task<std::vector<CashMovementRow>> getPendingPush() const;
    // The body for "/sync/cash-movements"; the currency stays local.
    static Json buildPushPayload(const CashMovementRow& row);
    QCoro::Task<> markPushed(QString uuid, std::optional<qint64> serverId) const;

private:
    std::shared_ptr<AppDatabase> database_;
};

}  // namespace tillora
