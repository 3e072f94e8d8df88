/*
 * Reads, checks and writes the settings that tie this edge to a restaurant's branch in the cloud.
 * load goes through fromJson, which gives a config only when restaurant code, branch and cloud
 * token are all there; the other fields may be absent. The cloud address is not stored but worked
 * out from the code and the template on request, and is refused with a reason when it can't be
 * used. toJson carries the tokens, toPublicJson does not.
 */
#include "edge/edge_branch_config.h"

#include <limits>

#include "data/diagnostics.h"
#include "data/remote/api_client.h"
#include "data/tenant_slug.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"

namespace tillora {

namespace {

// A JSON integer that fits; a number with a fraction (1.0 included) is none.
std::optional<qint64> integerOf(const Json& value)
{
    // Asked first, because an unsigned value also passes is_number_integer and would reach the
    // signed conversion without the range test.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

std::optional<QString> textOf(const Json& object, const char* key)
{
    const Json& member = jsonMember(object, key);
    if (!member.is_string())
        return std::nullopt;
    return fromUtf8(member.get<std::string>());
}

}  // namespace

std::optional<EdgeBranchConfig> EdgeBranchConfig::load()
{
    const auto file = EdgeJsonFile::read(EdgePaths::branchConfigFile());
    // A missing file is the plain unconfigured state and leaves no note; one that is there but
    // can't be read does, though the caller gets nothing either way.
    if (!file.exists)
        return std::nullopt;
    if (!file.value) {
        Diagnostics::note(QStringLiteral("edge: branch config unreadable — treating as unconfigured"));
        return std::nullopt;
    }
    return fromJson(*file.value);
}

std::optional<EdgeBranchConfig> EdgeBranchConfig::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    EdgeBranchConfig config;
    const auto tenant = textOf(value, "tenant_slug");
    const auto branch = integerOf(jsonMember(value, "branch_id"));
    const auto cloudToken = textOf(value, "cloud_token");
    // One unusable field refuses the whole config: a "branch_id" of 0, "7" or 7.0 does, as does an
    // empty token.
    if (!tenant || tenant->isEmpty() || !branch || *branch <= 0 || !cloudToken || cloudToken->isEmpty())
        return std::nullopt;
    config.tenantSlug = *tenant;
    config.branchId = *branch;
    config.cloudToken = *cloudToken;
    // From here on an unusable value is dropped as if absent: a "register_id" of 0 leaves the
    // register unset and the config still loads.
    if (auto edgeToken = textOf(value, "edge_token"); edgeToken && !edgeToken->isEmpty())
        config.edgeToken = std::move(edgeToken);
    if (auto registerId = integerOf(jsonMember(value, "register_id")); registerId && *registerId >= 1)
        config.registerId = registerId;
    // Kept even when empty; cloudBaseUrlText then falls back to the default template.
    config.baseUrlTemplate = textOf(value, "base_url_template");
    return config;
}

bool EdgeBranchConfig::isUsable() const
{
    // Repeats the rule of fromJson for a config whose fields were filled in directly.
    return !tenantSlug.isEmpty() && branchId > 0 && !cloudToken.isEmpty();
}

bool EdgeBranchConfig::canPushOrders() const
{
    // Orders need the edge token on top of the cloud token, so a config can be usable and still
    // not push.
    return isUsable() && edgeToken && !edgeToken->isEmpty();
}

QString EdgeBranchConfig::cloudBaseUrlText() const
{
    // One rule for both templates: a code that is not a restaurant code
    // could otherwise move the host ("acme.evil.example/x").
    if (baseUrlTemplate && !baseUrlTemplate->isEmpty())
        return tenantUrlFor(tenantSlug, *baseUrlTemplate);
    return tenantUrlFor(tenantSlug);
}

QString EdgeBranchConfig::cloudBaseUrlRefusal() const
{
    const QString url = cloudBaseUrlText();
    // Empty text from tenantUrlFor means a refused code; it gets a message of its own that names
    // the code, before the general address test.
    if (url.isEmpty())
        return QStringLiteral("the restaurant code \"%1\" is not a valid one, so there is no cloud address")
            .arg(tenantSlug);
    return baseUrlRefusal(url);
}

std::optional<QString> EdgeBranchConfig::cloudBaseUrl() const
{
    // An empty refusal means the address is accepted, so this and the reason shown can't disagree.
    if (!cloudBaseUrlRefusal().isEmpty())
        return std::nullopt;
    return cloudBaseUrlText();
}

Json EdgeBranchConfig::toPublicJson() const
{
    Json json{{"tenant_slug", toUtf8(tenantSlug)}, {"branch_id", branchId}};
    if (registerId)
        json["register_id"] = *registerId;
    // Tells whether orders can be pushed without giving out the edge token it depends on.
    json["can_push_orders"] = canPushOrders();
    return json;
}

Json EdgeBranchConfig::toJson() const
{
    // Holds the tokens in plain text, so it must not stand in for toPublicJson. The keys are those
    // fromJson reads, and unset fields are left out instead of written as null.
    Json json{{"tenant_slug", toUtf8(tenantSlug)}, {"branch_id", branchId}, {"cloud_token", toUtf8(cloudToken)}};
    if (edgeToken)
        json["edge_token"] = toUtf8(*edgeToken);
    if (registerId)
        json["register_id"] = *registerId;
    if (baseUrlTemplate)
        json["base_url_template"] = toUtf8(*baseUrlTemplate);
    return json;
}

}  // namespace tillora
