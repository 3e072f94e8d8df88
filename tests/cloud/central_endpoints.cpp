// The update check of the maker's central API.
#include "cloud/central_endpoints.h"

#include "async/clock.h"
#include "time/iso_date_time.h"

namespace tillora::cloud {

namespace {

// Platform -> its latest release. Created on first use, so publishing, withdrawing and checking
// can come in any order.
Json& releases(CloudState& state)
{
    auto& published = state.data["central_releases"];
    if (!published.is_object())
        published = Json::object();
    return published;
}

CloudReply versionCheck(CloudCall& call)
{
    const QString platform = call.request.queryValue(QStringLiteral("platform")).value_or(QString());
    // A missing "build" reads as an empty text, which fails to parse, so it gets the same 422 as
    // "abc" or a negative number.
    bool buildOk = false;
    const qint64 build = call.request.queryValue(QStringLiteral("build")).value_or(QString()).toLongLong(&buildOk);
    if (platform.isEmpty())
        return CloudReply::invalid("platform", "The platform field is required.");
    if (!buildOk || build < 0)
        return CloudReply::invalid("build", "The build must be a whole number.");
    // A platform with no entry reads as null here, which is how the 204 is chosen.
    const Json& release = jsonMember(releases(call.state), toUtf8(platform).c_str());
    if (release.is_null())
        return CloudReply::empty(204);
    // Strictly newer: with release 42 published, build 41 has an update, while 42 and 43 have
    // none.
    const bool available = release.at("build_number").get<qint64>() > build;
    Json body = Json::object();
    body["platform"] = toUtf8(platform);
    body["current_build"] = build;
    body["update_available"] = available;
    // A mandatory release binds older builds only; a client already on it is told false.
    body["mandatory"] = available && release.at("mandatory").get<bool>();
    body["latest"] = Json{{"version", release.at("version")},
                          {"build_number", release.at("build_number")},
                          {"release_notes", release.at("release_notes")}};
    // Taken from the current clock rather than the system's, so a replaced clock decides this time
    // too.
    body["checked_at"] = toUtf8(utcIsoText(Clock::current().now()));
    return CloudReply::json(200, Json{{"body", std::move(body)}});
}

}  // namespace

void publishRelease(CloudState& state, const QString& platform, const CentralRelease& release)
{
    // Replaces the platform's whole entry. versionCheck reads these keys with at(), which throws
    // on a missing one, so both must keep the same names.
    releases(state)[toUtf8(platform)] = Json{{"version", toUtf8(release.version)},
                                             {"build_number", release.buildNumber},
                                             {"mandatory", release.mandatory},
                                             {"release_notes", release.releaseNotes}};
}

void withdrawRelease(CloudState& state, const QString& platform)
{
    releases(state).erase(toUtf8(platform));
}

void registerCentralEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("app/version/check"), versionCheck);
}

}  // namespace tillora::cloud
