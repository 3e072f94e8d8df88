/*
 * Answers the tablets' staff calls. handle lets a sign-in through without a session, resolves the
 * staff session for the other calls and routes them by method and path. A sign-in asks the cloud
 * first and then opens a local session; pass turns a cloud reply into the tablet's and drops the
 * local session when the cloud no longer accepts its token. An EdgeStaffApi lives for one call
 * only, so what must last between calls sits in the staff store and in the sign-in limit that the
 * route shares.
 */
#include "edge/edge_staff_api.h"

#include <exception>

#include "data/diagnostics.h"
#include "edge/edge_identity.h"

namespace tillora {

namespace {

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The whole path must match, piece by piece and in length: "me/x" is not "me".
bool is(const QStringList& segments, std::initializer_list<const char*> expected)
{
    if (segments.size() != qsizetype(expected.size()))
        return false;
    qsizetype i = 0;
    for (const char* piece : expected) {
        if (segments[i++] != QLatin1String(piece))
            return false;
    }
    return true;
}

// The cloud token just issued for a sign-in the edge won't keep.
QCoro::Task<> signOutAtCloud(EdgeCloudStaff& cloud, QString token)
{
    // The token is a parameter by value and so lives in this coroutine's frame while it waits. The
    // cloud object is only referenced, so the caller must hold it until the task is done.
    auto signingOut = cloud.logout(std::move(token));
    co_await std::move(signingOut);
}

}  // namespace

// Holds references to the store and the limit, so both must outlive this object and its running
// tasks.
EdgeStaffApi::EdgeStaffApi(EdgeBranchConfig branch, EdgeStaffStore& staff, EdgeSignInLimit& signInLimit,
                           EdgeCloudStaffFactory staffFactory, EdgeCloudSourceFactory sourceFactory)
    : branch_(std::move(branch)),
      staff_(staff),
      signInLimit_(signInLimit),
      staffFactory_(std::move(staffFactory)),
      sourceFactory_(std::move(sourceFactory))
{
}

std::optional<qint64> EdgeStaffApi::positiveInt(const QString& segment)
{
    // Digits only: "+5", " 5" and "5.0" name nothing.
    if (!isDigits(segment) || segment.size() > 18)
        return std::nullopt;
    // At most 18 digits always fit in 64 bits, whose largest value has 19, so the conversion can't
    // overflow. "007" gives 7 and "0" gives nothing.
    const qint64 value = segment.toLongLong();
    return value >= 1 ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> EdgeStaffApi::positiveInt(const Json& value)
{
    if (value.is_number_integer()) {
        // Compared as unsigned first: 9223372036854775808 is one above the signed maximum and
        // would turn negative if read as qint64 straight away.
        if (value.is_number_unsigned())
            return value.get<std::uint64_t>() >= 1 && value.get<std::uint64_t>() <= std::uint64_t(INT64_MAX)
                       ? std::optional<qint64>(qint64(value.get<std::uint64_t>()))
                       : std::nullopt;
        return value.get<qint64>() >= 1 ? std::optional<qint64>(value.get<qint64>()) : std::nullopt;
    }
    // A real (3.0 or 2.5) is no integer, whatever its value.
    if (value.is_string())
        return positiveInt(fromUtf8(value.get<std::string>()));
    return std::nullopt;
}

EdgeReply EdgeStaffApi::invalid(const char* field, const char* rule)
{
    return EdgeReply{422, Json{{"error", "invalid"}, {"field", field}, {"rule", rule}}};
}

EdgeReply EdgeStaffApi::notFound()
{
    return EdgeReply::error(404, "not_found");
}

EdgeReply EdgeStaffApi::sessionInvalid()
{
    return EdgeReply::error(401, "staff_session_invalid");
}

std::unique_ptr<EdgeCloudStaff> EdgeStaffApi::makeStaff() const
{
    return staffFactory_ ? staffFactory_(branch_) : std::make_unique<EdgeCloudStaff>(branch_);
}

std::optional<QString> EdgeStaffApi::cloudTokenOf(const EdgeStaffSession& session)
{
    return staff_.cloudToken(session);
}

EdgeReply EdgeStaffApi::pass(const EdgeCloudReply& reply, const EdgeStaffSession& session)
{
    if (!reply.reachable)
        return EdgeReply::error(503, "cloud_unavailable");
    // The cloud no longer knows the token, so the local session is of no more use. Ending it makes
    // the tablet sign in again; other statuses, refusals included, go through as they came.
    if (reply.status == 401) {
        staff_.invalidate(session);
        return sessionInvalid();
    }
    Json body = reply.body;
    if (reply.message)
        body["message"] = toUtf8(*reply.message);
    return EdgeReply{reply.status, std::move(body)};
}

QCoro::Task<EdgeReply> EdgeStaffApi::handle(EdgeStaffCall call)
{
    if (call.segments.isEmpty())
        co_return notFound();
    // Must stand before resolve: a tablet that is signing in has no session yet and would get a
    // 401.
    if (call.method == QLatin1String("POST") && is(call.segments, {"login"})) {
        auto signingIn = signIn(std::move(call));
        co_return co_await std::move(signingIn);
    }
    // A missing session token becomes an empty one, which resolve refuses. Success also counts as
    // a use and restarts the 24 hours, whatever the call then leads to.
    const auto session = staff_.resolve(call.staffSession.value_or(QString()), call.device.deviceId);
    if (!session)
        co_return sessionInvalid();
    if (call.method == QLatin1String("POST") && is(call.segments, {"logout"})) {
        auto signingOut = signOut(std::move(call), *session);
        co_return co_await std::move(signingOut);
    }
    if (call.method == QLatin1String("GET") && is(call.segments, {"me"}))
        co_return EdgeReply{200, session->toPublicJson()};
    const QString first = call.segments.first();
    // A missing body is handled as an empty object, so the handlers need no case of their own for
    // it.
    const Json body = call.body.value_or(Json::object());
    if (first == QLatin1String("tables")) {
        auto routed = tables(call.method, call.segments, body, *session);
        co_return co_await std::move(routed);
    }
    if (first == QLatin1String("merges")) {
        auto routed = merges(call.method, call.segments, *session);
        co_return co_await std::move(routed);
    }
    if (first == QLatin1String("orders")) {
        auto routed = orders(call.method, call.segments, body, *session);
        co_return co_await std::move(routed);
    }
    co_return notFound();
}

QCoro::Task<EdgeReply> EdgeStaffApi::signIn(EdgeStaffCall call)
{
    const Json body = call.body.value_or(Json::object());
    // Neither goes into a note or a file: only the cloud sees them.
    const QString identifier = jsonText(jsonMember(body, "identifier")).trimmed();
    // Not trimmed, unlike the identifier: spaces can be part of a password.
    const QString password = jsonText(jsonMember(body, "password"));
    if (identifier.isEmpty() || password.isEmpty())
        co_return EdgeReply::error(422, "invalid_credentials_format");
    const QString deviceId = call.device.deviceId;
    // A try during the wait is answered here without calling refused, so asking again early
    // doesn't make the wait longer.
    if (const auto wait = signInLimit_.waitFor(deviceId, edgeNow())) {
        // The cloud's own throttling reply, so tablets need nothing new.
        const QString message =
            QStringLiteral("Too many failed sign-ins on this tablet. Try again in %1 seconds.").arg(wait->count());
        co_return EdgeReply{429, Json{{"error", "invalid_credentials"}, {"message", toUtf8(message)}}};
    }

    const std::unique_ptr<EdgeCloudStaff> cloud = makeStaff();
    auto loggingIn = cloud->login(identifier, password);
    const EdgeCloudReply reply = co_await std::move(loggingIn);
    if (!reply.reachable)
        co_return EdgeReply::error(503, "cloud_unavailable");
    if (!reply.succeeded()) {
        Json refused{{"error", "invalid_credentials"}};
        if (reply.message)
            refused["message"] = toUtf8(*reply.message);
        // Only these two statuses count against the device, and both reach the tablet as 401. A
        // 429 or 500 keeps its own status and adds nothing to the count, nor does an unreachable
        // cloud.
        const bool credentials = reply.status == 401 || reply.status == 422;
        // The time is read again because the cloud call may have taken a while; the wait is to run
        // from the refusal.
        if (credentials)
            signInLimit_.refused(deviceId, edgeNow());
        co_return EdgeReply{credentials ? 401 : reply.status, std::move(refused)};
    }

    const Json& tokenValue = jsonMember(reply.body, "token");
    const QString cloudToken = tokenValue.is_string() ? fromUtf8(tokenValue.get<std::string>()) : QString();
    const auto user = EdgeStaffUser::fromCloud(jsonMember(reply.body, "user"));
    if (cloudToken.isEmpty() || !user)
        co_return EdgeReply::error(502, "unexpected_login_response");
    // A user without a branch may sign in at any edge. For another branch's user no session is
    // opened, so the token just issued is given back to the cloud.
    if (user->branchId && *user->branchId != branch_.branchId) {
        auto signingOut = signOutAtCloud(*cloud, cloudToken);
        co_await std::move(signingOut);
        co_return EdgeReply{409, Json{{"error", "other_branch"}, {"branch_id", branch_.branchId}}};
    }

    std::optional<EdgeStaffOpened> opened;
    try {
        opened = staff_.open(cloudToken, deviceId, *user);
    } catch (const std::exception&) {
        // Only recorded here: co_await is not allowed inside a catch handler, so the sign-out at
        // the cloud waits until after the block, where the empty opened tells of the failure.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-staff-login"));
    }
    if (!opened) {
        // No tablet will hold the token, so it is signed out at once.
        auto signingOut = signOutAtCloud(*cloud, cloudToken);
        co_await std::move(signingOut);
        co_return EdgeReply::error(500, "internal");
    }
    // Cleared only once the session is open, so the count survives a sign-in that fails on the
    // edge after the cloud accepted it.
    signInLimit_.accepted(deviceId);
    Json signedIn{{"session", toUtf8(opened->token)}};
    // A named object and not a temporary, because items() only refers to it while the loop runs.
    const Json shown = opened->session.toPublicJson();
    for (const auto& [key, value] : shown.items())
        signedIn[key] = value;
    signedIn["branch_id"] = branch_.branchId;
    co_return EdgeReply{200, std::move(signedIn)};
}

QCoro::Task<EdgeReply> EdgeStaffApi::signOut(EdgeStaffCall call, EdgeStaffSession session)
{
    // The local session goes first, so the tablet is signed out here whatever becomes of the cloud
    // call. The copy that close returns still carries the sealed token for it.
    const auto closed = staff_.close(call.staffSession.value_or(QString()), call.device.deviceId);
    const EdgeStaffSession& ended = closed ? *closed : session;
    std::optional<QString> cloudToken;
    try {
        cloudToken = staff_.cloudToken(ended);
    } catch (const EdgeStaffKeyUnreadable&) {
        // Signed out here all the same; the cloud token lapses there.
        Diagnostics::note(QStringLiteral("edge: staff %1 signed out without the cloud: the staff key can't be read")
                              .arg(ended.user.id));
    }
    // Without a readable token the cloud is not called, and the reply is still a success.
    if (cloudToken) {
        const std::unique_ptr<EdgeCloudStaff> cloud = makeStaff();
        auto signingOut = signOutAtCloud(*cloud, *cloudToken);
        co_await std::move(signingOut);
    }
    co_return EdgeReply{200, Json{{"signed_out", true}}};
}

// Finds the till to use among the cloud's open sessions. Nothing comes back both when the fetch
// fails and when no till can be chosen, so a caller can't tell the two apart.
QCoro::Task<std::optional<EdgeOpenTill>> EdgeStaffApi::resolveTill()
{
    const std::unique_ptr<EdgeCloudSource> reader =
        sourceFactory_ ? sourceFactory_(branch_) : std::make_unique<EdgeCloudSource>(branch_);
    auto reading = reader->fetchOpenSessions();
    const auto open = co_await std::move(reading);
    reader->close();
    if (!open || open->isEmpty())
        co_return std::nullopt;
    const auto tillOf = [](const EdgeOpenSession& session) {
        return EdgeOpenTill{session.registerId, session.registerName, session.sessionId};
    };
    // A configured register is binding: if it has no open session the answer is nothing, even when
    // exactly one other till is open.
    if (branch_.registerId) {
        for (const EdgeOpenSession& session : *open) {
            if (session.registerId == *branch_.registerId)
                co_return tillOf(session);
        }
        co_return std::nullopt;
    }
    // With no register configured, one open till leaves no doubt. With two there is no ground to
    // pick either, so none is chosen.
    if (open->size() == 1)
        co_return tillOf(open->first());
    co_return std::nullopt;
}

namespace {

// A coroutine of its own, with its arguments by value: they and the api object live in its frame
// until handle is done, even if the route's lambda is destroyed meanwhile. The staff store is a
// bare pointer and must live longer.
QCoro::Task<EdgeReply> staffCall(EdgeStaffStore* staff, std::shared_ptr<EdgeSignInLimit> limit,
                                 EdgeCloudStaffFactory staffFactory, EdgeCloudSourceFactory sourceFactory,
                                 EdgeStaffCall call)
{
    // Built before the call is moved into handle, since it takes its branch from that call.
    EdgeStaffApi api(call.branch, *staff, *limit, std::move(staffFactory), std::move(sourceFactory));
    auto handling = api.handle(std::move(call));
    co_return co_await std::move(handling);
}

}  // namespace

EdgeStaffRoute edgeStaffRoute(EdgeStaffStore& staff, EdgeCloudStaffFactory staffFactory,
                              EdgeCloudSourceFactory sourceFactory)
{
    // The limit is made once per route and shared by its calls and copies. One made inside the
    // lambda would start each call at zero refusals, and no device would ever have to wait.
    return [staff = &staff, limit = std::make_shared<EdgeSignInLimit>(), staffFactory = std::move(staffFactory),
            sourceFactory = std::move(sourceFactory)](EdgeStaffCall call) {
        return staffCall(staff, limit, staffFactory, sourceFactory, std::move(call));
    };
}

}  // namespace tillora
