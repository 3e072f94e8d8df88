#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"

namespace tillora {

// No reply came: the kind is one of "connectionTimeout", "receiveTimeout",
// "connectionError" and "unknown".
class EdgeCloudUnreached : public std::runtime_error {
public:
    EdgeCloudUnreached(QString kind, const QString& detail);
    const QString& kind() const { return kind_; }

private:
    QString kind_;
};

// A reply of the cloud, whatever its status: the status, the body when it
// is a JSON object (else an empty object) and its "message" when that is
// text.
struct EdgeCloudAnswer {
    int status = 0;
    Json data = Json::object();
    std::optional<QString> message;
};

// The edge's HTTP client towards the cloud, with the headers its owner
// gives and no others: no status counts as a failure, redirects are not
// followed (they are answers like any other). With no base URL (one that
// may not carry the edge's credentials) every call fails as unreached
// without sending anything. close() drops what is still open.
class EdgeCloudClient {
public:
    struct Limits {
        std::chrono::milliseconds connect{10000};
        // The longest wait for the reply's next bytes once the request is out.
        std::chrono::milliseconds receive{30000};
    };

    EdgeCloudClient(std::optional<QString> baseUrl, QList<std::pair<QByteArray, QByteArray>> headers, Limits limits);
    ~EdgeCloudClient();
    EdgeCloudClient(const EdgeCloudClient&) = delete;
    EdgeCloudClient& operator=(const EdgeCloudClient&) = delete;

    // `path` begins with "/" and holds its data segments encoded. Throws
    // EdgeCloudUnreached, and std::invalid_argument, sending nothing, for a
    // path with a "." or ".." segment (Qt would fold it, even encoded).
    // `extraHeaders` go with this call only, after the client's own.
    QCoro::Task<EdgeCloudAnswer> send(QByteArray method, QString path, std::optional<Json> body = std::nullopt,
                                      QList<std::pair<QByteArray, QByteArray>> extraHeaders = {});
    void close();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tillora
