// The back office's printer list as a till's import reads it (the records as
// stored: names as translation objects, the rows of every branch), and the
// device lists tills push back.
#include "cloud/cloud_endpoints.h"
#include "cloud/printer_store.h"

#include <algorithm>

namespace tillora::cloud {

namespace {

qint64 queryNumber(const CloudRequest& request, const char* name, qint64 fallback)
{
    bool ok = false;
    const auto value = request.queryValue(QString::fromLatin1(name)).value_or(QString()).toLongLong(&ok);
    return ok ? value : fallback;
}

// Paged like the other lists, up to 200 a page. The "branch_id" asked for is
// kept in the request record but not applied: a back office that ignores it
// is what shows the till's own branch filter at work.
CloudReply printers(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json& records = printer_state::printers(call.state);
    const qint64 page = std::max<qint64>(1, queryNumber(call.request, "page", 1));
    const qint64 perPage = std::clamp<qint64>(queryNumber(call.request, "per_page", 15), 1, 200);
    const qint64 total = qint64(records.size());
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    Json items = Json::array();
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(records[size_t(i)]);
    return CloudReply::json(200, Json{{"data", items},
                                      {"pagination", {{"current_page", page}, {"last_page", lastPage}, {"total", total},
                                                      {"per_page", perPage}}}});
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
