#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/updates/update_check_result.h"

namespace tillora {

// Where the till learns of newer builds. Never fails: every failure comes
// back as an outcome.
class UpdateRepository {
public:
    virtual ~UpdateRepository() = default;
    virtual QCoro::Task<UpdateCheckResult> check(qint64 build, QString platform) = 0;
};

}  // namespace tillora
