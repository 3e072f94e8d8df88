// The register's keyboard shortcuts as the restaurant publishes them, one
// set per platform.
#include "cloud/shortcut_endpoints.h"

#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

CloudReply shortcuts(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // A request without a platform is looked up under the empty name and normally ends in the
    // empty list below, not in an error.
    const QString platform = call.request.queryValue(QStringLiteral("platform")).value_or(QString());
    const Json& published = jsonMember(call.state.data, "shortcut_sets");
    const Json& set = jsonMember(published, toUtf8(platform).c_str());
    // Covers both a platform that was never published and one published as null.
    if (set.is_null())
        return CloudReply::json(200, Json{{"platform", toUtf8(platform)}, {"shortcuts", Json::array()}});
    return CloudReply::json(200, set);
}

}  // namespace

void publishShortcuts(CloudState& state, const QString& platform, Json reply)
{
    auto& published = state.data["shortcut_sets"];
    if (!published.is_object())
        published = Json::object();
    // Publishing again for the same platform replaces the whole set; other platforms keep theirs.
    published[toUtf8(platform)] = std::move(reply);
}

void registerShortcutEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/shortcuts"), shortcuts);
}

}  // namespace tillora::cloud
