// The device lists tills push back. The till's import reads "printers"
// through the generic collection, which serves the rows of every branch
// whatever "branch_id" asks, so the till's own branch filter shows.
#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

// Takes the device's list as sent; the request record is what tests read.
CloudReply sync(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto body = call.request.json();
    if (!body || !body->is_object() || !jsonMember(*body, "printers").is_array())
        return CloudReply::json(422, Json{{"message", "The printers field is required."}});
    return CloudReply::json(200, Json{{"synced", jsonMember(*body, "printers").size()}});
}

}  // namespace

void registerPrinterEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("POST"), QStringLiteral("printers/sync"), sync);
}

}  // namespace tillora::cloud
