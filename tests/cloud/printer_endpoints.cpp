// The back office's printer list as a till's import reads it (the records as
// stored: names as translation objects, the rows of every branch), and the
// device lists tills push back.
#include "cloud/cloud_endpoints.h"
#include "cloud/printer_store.h"

namespace tillora::cloud {

namespace {

// Paged like the other lists, up to 200 a page. The "branch_id" asked for is
// kept in the request record but not applied: a back office that ignores it
// is what shows the till's own branch filter at work.
CloudReply printers(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return CloudReply::page(call.request, printer_state::printers(call.state), 200);
}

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
    routes.api(QStringLiteral("GET"), QStringLiteral("printers"), printers);
    routes.api(QStringLiteral("POST"), QStringLiteral("printers/sync"), sync);
}

}  // namespace tillora::cloud
