#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// The branch this edge serves, as branch.json gives it. A provisioning step
// outside the edge writes the file; the edge only reads it, once at start-up.
struct EdgeBranchConfig {
    QString tenantSlug;
    qint64 branchId = 0;
    // Bearer token for the cloud's regular API on behalf of the branch.
    QString cloudToken;
    // The edge credential, sent as "X-Edge-Token".
    std::optional<QString> edgeToken;
    std::optional<qint64> registerId;
    // Cloud base URL template holding "{tenant}".
    std::optional<QString> baseUrlTemplate;

    // No file, or one that breaks a reading rule: nothing (an unreadable file
    // with a note).
    static std::optional<EdgeBranchConfig> load();
    // The reading rules: an object with a non-empty `tenant_slug` and
    // `cloud_token` and an integer `branch_id` above 0 (a number with a
    // fraction is refused); the optional members are dropped when they break
    // their own rules.
    static std::optional<EdgeBranchConfig> fromJson(const Json& value);

    bool isUsable() const;
    // Usable and an edge token present: only then does the queue push.
    bool canPushOrders() const;

    // The template of its own (when non-empty) or the build's, with the
    // restaurant code for "{tenant}": empty when the code is not a valid one.
    QString cloudBaseUrlText() const;
    // The address every cloud call of the edge goes to; nothing when it may
    // not carry the tokens (see cloudBaseUrlRefusal), in which case each call
    // answers as unreachable without sending anything.
    std::optional<QString> cloudBaseUrl() const;
    // Why cloudBaseUrl gives nothing (not https, or http to a host other than
    // this machine; or no address at all); empty when it gives one.
    QString cloudBaseUrlRefusal() const;

    // {tenant_slug, branch_id, register_id (when set), can_push_orders}: the
    // only form a tablet sees; no token ever leaves towards a tablet.
    Json toPublicJson() const;
    // The file form.
    Json toJson() const;

    friend bool operator==(const EdgeBranchConfig&, const EdgeBranchConfig&) = default;
};

}  // namespace tillora
