/*
 * Asks the cloud whether a newer build exists and turns the answer into an UpdateCheckResult. A
 * check runs through fetch, which builds the URL, lets exchange do the HTTP request and hands
 * status and parsed body to interpret. Lost connections travel as TransportLost and end in fetch
 * as networkUnavailable; other standard exceptions end there as invalidResponse. The address,
 * limits and network manager sit in one shared block that each running check holds on to.
 */
#include "data/updates/http_update_repository.h"

#include <limits>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

#include "async/clock.h"
#include "data/diagnostics.h"
#include "data/remote/api_client.h"
#include "data/remote/exchange_limits.h"
#include "data/repositories/cloud_values.h"
#include "time/iso_date_time.h"

namespace tillora {

// Held by shared_ptr and passed by value into the coroutines, so a check still waiting for its
// reply keeps the network manager alive even when the repository is gone.
struct HttpUpdateRepository::Shared {
    QString baseUrl;
    ApiClientLimits limits;
    QNetworkAccessManager network;
};

namespace {

// A failure of the exchange itself: no answer to interpret.
struct TransportLost {
    TransportFailure::Kind kind;
};

struct Answer {
    int status = 0;
    QByteArray body;
};

QCoro::Task<Answer> exchange(std::shared_ptr<HttpUpdateRepository::Shared> shared, QUrl url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Tillora-Client", ApiClient::kClientKind);
    // Zero turns off Qt's own transfer timeout, leaving the time limits to ExchangeLimits.
    request.setTransferTimeout(0);
    // A redirect is not followed: its 3xx status comes back as the answer, and interpret reports
    // it as invalidResponse.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // deleteLater rather than delete, because the coroutine may be resumed from within a signal of
    // this very reply.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(shared->network.get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    // Lives outside the block so that the verdict outlasts the watch, which ends before the reply
    // is read.
    std::optional<TransportFailure::Kind> expired;
    {
        ExchangeLimits watch(reply.get(), shared->limits, 0);
        co_await reply.get();
        watch.stop();
        expired = watch.expired();
    }
    // Tested before the reply's own error, so that an expired limit is reported under its own
    // kind.
    if (expired)
        throw TransportLost{*expired};
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets an error for statuses such as 404 or 500. Those are still answers and go on to
    // interpret; only a transport error, or an error with no HTTP status at all, counts as lost.
    if (isTransportError(error) || (!status.isValid() && error != QNetworkReply::NoError))
        throw TransportLost{failureKind(error)};
    co_return Answer{status.isValid() ? status.toInt() : 0, reply->readAll()};
}

QCoro::Task<UpdateCheckResult> fetch(std::shared_ptr<HttpUpdateRepository::Shared> shared, qint64 build,
                                     QString platform)
{
    QString base = shared->baseUrl;
    // Drops every trailing slash, so a base ending in "/api//" still gives
    // "/api/app/version/check".
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + QStringLiteral("/app/version/check"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), platform);
    query.addQueryItem(QStringLiteral("build"), QString::number(build));
    url.setQuery(query);
    try {
        const Answer answer = co_await exchange(shared, url);
        // Taken before parsing, as close to the arrival as possible.
        const QDateTime receivedAt = Clock::current().now();
        // An empty or unreadable body becomes a null Json. That does no harm with a 204, and with
        // a 200 interpret rejects its shape.
        const Json reply = answer.body.isEmpty() ? Json() : parseJson(answer.body).value_or(Json());
        UpdateCheckResult result = HttpUpdateRepository::interpret(answer.status, reply, build);
        result.receivedAt = receivedAt;
        co_return result;
    } catch (const TransportLost& lost) {
        // An unreachable network gets a note only, while the handler below records its exception
        // in full.
        Diagnostics::note(QStringLiteral("update-check: network unavailable (%1)").arg(transportFailureName(lost.kind)));
        co_return UpdateCheckResult::none(UpdateCheckOutcome::networkUnavailable, build);
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("update-check"));
        co_return UpdateCheckResult::none(UpdateCheckOutcome::invalidResponse, build);
    }
}

}  // namespace

HttpUpdateRepository::HttpUpdateRepository(QString baseUrl, ApiClientLimits limits) : shared_(std::make_shared<Shared>())
{
    shared_->baseUrl = std::move(baseUrl);
    shared_->limits = limits;
    shared_->network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpUpdateRepository::~HttpUpdateRepository() = default;

ApiClientLimits HttpUpdateRepository::checkLimits()
{
    ApiClientLimits limits;
    limits.connect = std::chrono::seconds(8);
    limits.send = std::chrono::seconds(8);
    limits.receive = std::chrono::seconds(8);
    return limits;
}

QCoro::Task<UpdateCheckResult> HttpUpdateRepository::check(qint64 build, QString platform)
{
    return fetch(shared_, build, std::move(platform));
}

// Decides from status, body and running build alone, without network or clock; fetch adds the time
// of receipt afterwards.
UpdateCheckResult HttpUpdateRepository::interpret(int status, const Json& reply, qint64 runningBuild)
{
    using Outcome = UpdateCheckOutcome;
    // Must come before the test for 200, which would otherwise turn "no releases" into
    // invalidResponse.
    if (status == 204) {
        Diagnostics::note(QStringLiteral("update-check: no releases published for this platform"));
        return UpdateCheckResult::none(Outcome::unsupportedPlatform, runningBuild);
    }
    if (status != 200) {
        Diagnostics::note(QStringLiteral("update-check: server returned %1").arg(status));
        return UpdateCheckResult::none(Outcome::invalidResponse, runningBuild);
    }
    const auto wrapped = reply.is_object() ? reply.find("body") : reply.end();
    if (!reply.is_object() || wrapped == reply.end() || !wrapped->is_object()) {
        Diagnostics::note(QStringLiteral("update-check: unrecognised response shape"));
        return UpdateCheckResult::none(Outcome::invalidResponse, runningBuild);
    }
    const Json& body = *wrapped;
    const Json& available = jsonMember(body, "update_available");
    const std::optional<ReleaseInfo> latest = ReleaseInfo::tryParse(jsonMember(body, "latest"));
    // The build named in the reply takes precedence over the caller's, but only as a whole number
    // that fits qint64. Text, fractions and 9223372036854775808 (one above the maximum) leave the
    // caller's build in place.
    qint64 current = runningBuild;
    const Json& currentBuild = jsonMember(body, "current_build");
    if (currentBuild.is_number_integer() &&
        !(currentBuild.is_number_unsigned() &&
          currentBuild.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())))
        current = currentBuild.get<qint64>();
    std::optional<QDateTime> checkedAt;
    if (const Json* value = presentValue(body, "checked_at"))
        checkedAt = parseIsoDateTime(plainText(*value));

    // Only a real boolean true counts; the text "true" or the number 1 is taken as no update.
    if (available.is_boolean() && available.get<bool>()) {
        if (!latest) {
            Diagnostics::note(QStringLiteral("update-check: update_available with no usable release"));
            return UpdateCheckResult::none(Outcome::invalidResponse, current);
        }
        // The offer must be strictly newer: with build 120 running, 121 is an update, while 120 or
        // 119 is noted and falls through to upToDate.
        if (latest->buildNumber > current) {
            Diagnostics::note(QStringLiteral("update-check: build %1 available (running %2)")
                                  .arg(latest->buildNumber)
                                  .arg(current));
            UpdateCheckResult result;
            result.outcome = Outcome::updateAvailable;
            result.currentBuild = current;
            result.latest = latest;
            const Json& mandatory = jsonMember(body, "mandatory");
            // Anything but a boolean true leaves the update optional.
            result.mandatory = mandatory.is_boolean() && mandatory.get<bool>();
            result.serverCheckedAt = checkedAt;
            return result;
        }
        Diagnostics::note(QStringLiteral("update-check: server offered build %1 to a build %2 till \u2014 ignored")
                              .arg(latest->buildNumber)
                              .arg(current));
    }
    // Reached without an offer as well as after an ignored one.
    UpdateCheckResult result = UpdateCheckResult::none(Outcome::upToDate, current);
    result.serverCheckedAt = checkedAt;
    return result;
}

}  // namespace tillora
