#pragma once

#include <memory>

#include <QString>

#include "data/remote/client_limits.h"
#include "data/updates/update_repository.h"
#include "json/json.h"

namespace tillora {

// The central API's "/app/version/check", on an HTTP client of its own: the
// central API is not the restaurant's, so no restaurant, language or
// bearer header goes there, only "Accept" and "X-Tillora-Client". Every
// status is read as an answer; only a failed exchange is a network failure.
class HttpUpdateRepository final : public UpdateRepository {
public:
    // `baseUrl` ends in "/api/v1".
    explicit HttpUpdateRepository(QString baseUrl, ApiClientLimits limits = checkLimits());
    ~HttpUpdateRepository() override;

    QCoro::Task<UpdateCheckResult> check(qint64 build, QString platform) override;

    // 8 s to connect and to send, 8 s at most between bytes of the reply.
    static ApiClientLimits checkLimits();

    // What a reply means, with its diagnostics note. `status` 0 stands for
    // none; `reply` is the decoded body (null when empty or not JSON).
    static UpdateCheckResult interpret(int status, const Json& reply, qint64 runningBuild);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tillora
