#pragma once

#include <memory>

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/updates/update_check_result.h"
#include "data/updates/update_gate.h"
#include "data/updates/update_grace_store.h"
#include "data/updates/update_repository.h"

namespace tillora {

// One update check and what the gate makes of it. Holds no state: the
// grace start lives in its file.
class UpdateService {
public:
    // `centralUrl`: the central API base the repository asks.
    UpdateService(std::shared_ptr<UpdateRepository> repository, QString centralUrl);

    // Never fails. A build whose central API is a local address asks nothing.
    QCoro::Task<UpdateCheckResult> check() const;
    // The decision for `result` at `now` (the attempt's start), starting or
    // ending the stored grace period as the result says.
    UpdateGateDecision evaluate(const UpdateCheckResult& result, const QDateTime& now) const;

private:
    std::shared_ptr<UpdateRepository> repository_;
    QString centralUrl_;
    UpdateGraceStore grace_;
};

}  // namespace tillora
