/*
 * Reads the branch's data from the cloud and serves two of those reads as edge routes. A read
 * picks the client that holds the right credential, awaits the answer and checks its shape, and
 * gives nothing when a step fails, so callers need no exception handling for it. The refresh route
 * walks through the known resources and saves each snapshot it gets, while the active-order route
 * passes the cloud's status and body on. Each route call builds its own source and closes it at
 * the end.
 */
#include "edge/edge_cloud_source.h"

#include <exception>

#include "data/diagnostics.h"
#include "edge/edge_cloud_client.h"
#include "edge/edge_identity.h"

namespace tillora {

namespace {

// The receive limit is 20 seconds here, shorter than the client's default of 30.
EdgeCloudClient::Limits readLimits()
{
    return {std::chrono::seconds(10), std::chrono::seconds(20)};
}

QList<std::pair<QByteArray, QByteArray>> commonHeaders(const EdgeBranchConfig& config)
{
    return {{"Accept", "application/json"}, {"X-Tillora-Client", "edge"}, {"X-Tenant", config.tenantSlug.toUtf8()}};
}

std::unique_ptr<EdgeCloudClient> bearerClient(const EdgeBranchConfig& config)
{
    auto headers = commonHeaders(config);
    headers.append({"Authorization", "Bearer " + config.cloudToken.toUtf8()});
    return std::make_unique<EdgeCloudClient>(config.cloudBaseUrl(), std::move(headers), readLimits());
}

// The edge credential goes alone: no bearer token beside it.
std::unique_ptr<EdgeCloudClient> edgeClient(const EdgeBranchConfig& config)
{
    auto headers = commonHeaders(config);
    headers.append({"X-Edge-Token", config.edgeToken.value_or(QString()).toUtf8()});
    return std::make_unique<EdgeCloudClient>(config.cloudBaseUrl(), std::move(headers), readLimits());
}

// For "tables" and branch 7 this gives "/tables?branch_id=7&filters%5Bbranch_id%5D=7". The
// brackets are written encoded because the client parses the address strictly.
QString cloudPath(const QString& resource, qint64 branchId)
{
    const QString branch = QString::number(branchId);
    const QString query = QStringLiteral("?branch_id=") + branch + QStringLiteral("&filters%5Bbranch_id%5D=") + branch;
    if (resource == QLatin1String("tables"))
        return QStringLiteral("/tables") + query;
    if (resource == QLatin1String("printers"))
        return QStringLiteral("/printers") + query;
    if (resource == QLatin1String("products"))
        return QStringLiteral("/sync/products") + query;
    if (resource == QLatin1String("categories"))
        return QStringLiteral("/sync/categories") + query;
    // The two edge-credential paths carry no branch id.
    if (resource == QLatin1String("menu"))
        return QStringLiteral("/edge/menu");
    // Also the answer for a name not listed above, so fetch() lets only known resources through,
    // and a new resource needs its own line here.
    return QStringLiteral("/edge/waiters");
}

}  // namespace

// Both clients are built from the stored config_, which therefore has to stay declared before
// them.
EdgeCloudSource::EdgeCloudSource(EdgeBranchConfig config)
    : config_(std::move(config)), bearer_(bearerClient(config_)), edge_(edgeClient(config_))
{
}

// Defined here because the header only declares EdgeCloudClient, and the unique_ptr members need
// the full type to delete it.
EdgeCloudSource::~EdgeCloudSource() = default;

bool EdgeCloudSource::usesEdgeCredential(const QString& resource)
{
    return resource == QLatin1String("menu") || resource == QLatin1String("waiters");
}

void EdgeCloudSource::close()
{
    bearer_->close();
    edge_->close();
}

QCoro::Task<std::optional<EdgeSnapshot>> EdgeCloudSource::fetch(QString resource)
{
    if (!EdgeSnapshotStore::isKnown(resource))
        co_return std::nullopt;
    const bool edgeCredential = usesEdgeCredential(resource);
    // Checked before sending: edgeClient() puts an empty text in the header when there is no
    // token, and such a request is not worth making.
    if (edgeCredential && !config_.edgeToken) {
        Diagnostics::note(QStringLiteral("edge: ") + resource
                          + QStringLiteral(" needs the Edge credential, which is not configured"));
        co_return std::nullopt;
    }
    EdgeCloudClient& client = edgeCredential ? *edge_ : *bearer_;
    try {
        const QString path = cloudPath(resource, config_.branchId);
        const EdgeCloudAnswer answer = co_await client.send("GET", path);
        if (answer.status != 200) {
            Diagnostics::note(QStringLiteral("edge: %1 fetch returned %2").arg(resource).arg(answer.status));
            co_return std::nullopt;
        }
        const Json& body = jsonMember(answer.data, "body");
        // Only a null body is turned down; an object, a list or a plain value is kept as it came.
        if (body.is_null()) {
            Diagnostics::note(QStringLiteral("edge: ") + resource + QStringLiteral(" fetch had no body"));
            co_return std::nullopt;
        }
        // The time is taken when the answer is in, not when it was asked for, and the branch comes
        // from the configuration, not from the reply.
        co_return EdgeSnapshot{resource, config_.branchId, edgeNow(), body, std::nullopt};
    } catch (const EdgeCloudUnreached& unreached) {
        Diagnostics::note(QStringLiteral("edge: ") + resource + QStringLiteral(" fetch unavailable (")
                          + unreached.kind() + QLatin1Char(')'));
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-fetch"));
    }
    co_return std::nullopt;
}

// Nothing means the sessions could not be read, while an empty list means the cloud answered that
// none is open. Callers must keep the two apart.
QCoro::Task<std::optional<QList<EdgeOpenSession>>> EdgeCloudSource::fetchOpenSessions()
{
    if (!config_.edgeToken) {
        Diagnostics::note(QStringLiteral("edge: session read needs the Edge credential, which is not configured"));
        co_return std::nullopt;
    }
    try {
        const EdgeCloudAnswer answer = co_await edge_->send("GET", QStringLiteral("/edge/sessions"));
        if (answer.status != 200) {
            Diagnostics::note(QStringLiteral("edge: session read returned %1").arg(answer.status));
            co_return std::nullopt;
        }
        const Json& sessions = jsonMember(jsonMember(answer.data, "body"), "sessions");
        if (!sessions.is_array())
            co_return std::nullopt;
        QList<EdgeOpenSession> open;
        for (const auto& entry : sessions) {
            const Json& session = jsonMember(entry, "session_id");
            const Json& registerId = jsonMember(entry, "register_id");
            // An entry without both ids as whole numbers is skipped and the others still count: of
            // three entries, one with a text session_id, two are returned.
            if (!session.is_number_integer() || !registerId.is_number_integer())
                continue;
            EdgeOpenSession known{registerId.get<qint64>(), std::nullopt, session.get<qint64>()};
            // The name is optional; without a text here the session is kept with no name.
            if (const Json& name = jsonMember(entry, "register_name"); name.is_string())
                known.registerName = fromUtf8(name.get<std::string>());
            open.append(std::move(known));
        }
        co_return open;
    } catch (const EdgeCloudUnreached& unreached) {
        Diagnostics::note(QStringLiteral("edge: session read unavailable (") + unreached.kind() + QLatin1Char(')'));
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-sessions"));
    }
    co_return std::nullopt;
}

// Does not ask for a 200 as the other reads do: a 404 from the cloud is an answer too and reaches
// the caller with its status. Nothing comes back only when the token is missing or the call
// failed.
QCoro::Task<std::optional<EdgeActiveOrderAnswer>> EdgeCloudSource::fetchActiveOrder(qint64 tableId)
{
    if (!config_.edgeToken) {
        Diagnostics::note(
            QStringLiteral("edge: active-order read needs the Edge credential, which is not configured"));
        co_return std::nullopt;
    }
    try {
        const QString path = QStringLiteral("/edge/tables/%1/active-order").arg(tableId);
        const EdgeCloudAnswer answer = co_await edge_->send("GET", path);
        const Json& body = jsonMember(answer.data, "body");
        // A body that is missing or not an object becomes an empty object, so the caller can rely
        // on the type.
        co_return EdgeActiveOrderAnswer{answer.status, body.is_object() ? body : Json::object()};
    } catch (const EdgeCloudUnreached& unreached) {
        Diagnostics::note(QStringLiteral("edge: active-order read unavailable (") + unreached.kind()
                          + QLatin1Char(')'));
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-active-order"));
    }
    co_return std::nullopt;
}

namespace {

// Closes the reader on every way out of a route.
struct ClosingSource {
    explicit ClosingSource(const EdgeBranchConfig& config) : source(config) {}
    ~ClosingSource() { source.close(); }
    EdgeCloudSource source;
};

// Needs a request whose branch is set, as it is dereferenced without a check. The resources go one
// after another, and one that fails doesn't stop those behind it.
QCoro::Task<EdgeReply> refresh(EdgeRouteRequest request)
{
    ClosingSource reader(*request.branch);
    Json refreshed = Json::array();
    Json unavailable = Json::array();
    for (const QString& resource : EdgeSnapshotStore::resources()) {
        const auto snapshot = co_await reader.source.fetch(resource);
        if (snapshot) {
            // A file that can't be written ends the refresh; those saved stay.
            EdgeSnapshotStore::save(*snapshot);
            // Listed only after the save, so a name under "refreshed" stands for a file that was
            // written.
            refreshed.push_back(toUtf8(resource));
        } else {
            unavailable.push_back(toUtf8(resource));
        }
    }
    // The status is 200 even when each resource was unavailable; the two lists tell how it went.
    co_return EdgeReply{200, Json{{"refreshed", refreshed}, {"unavailable", unavailable}}};
}

// Plain decimal digits only, above 0.
std::optional<qint64> tableIdOf(const QString& rest)
{
    // Only the part before the first "/" is read: "12/active-order" gives "12".
    const QString segment = rest.section(QLatin1Char('/'), 0, 0);
    // Eighteen digits reach at most 999999999999999999, which fits a qint64, so the conversion
    // below can't overflow.
    if (segment.isEmpty() || segment.size() > 18)
        return std::nullopt;
    // Checked by hand because toLongLong would also take a sign, as in "+12".
    for (const QChar c : segment) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qint64 id = segment.toLongLong();
    if (id <= 0)
        return std::nullopt;
    return id;
}

QCoro::Task<EdgeReply> activeOrder(EdgeRouteRequest request)
{
    // A bad id is answered before a source is built, so it costs no call to the cloud.
    const auto tableId = tableIdOf(request.params[QStringLiteral("rest")]);
    if (!tableId)
        co_return EdgeReply::error(404, "not_found");
    ClosingSource reader(*request.branch);
    const auto answer = co_await reader.source.fetchActiveOrder(*tableId);
    if (!answer)
        co_return EdgeReply::error(503, "cloud_unavailable");
    // The cloud's own status goes out unchanged, with just the "body" part of its answer. A 503
    // made above therefore looks the same as one the cloud sent, apart from the body.
    co_return EdgeReply{answer->status, answer->body};
}

}  // namespace

EdgeRoute edgeRefreshRoute()
{
    return &refresh;
}

EdgeRoute edgeActiveOrderRoute()
{
    return &activeOrder;
}

}  // namespace tillora
