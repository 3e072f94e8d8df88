// The back office's kitchens, read by the till when it routes kitchen tickets.
#include "cloud/kitchen_endpoints.h"

#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

Json seededKitchens()
{
    // Ids are numbers except for the string "pastry", and a device or printer a kitchen lacks is
    // null, not a missing key. A reader of this list therefore meets both id types and both kinds
    // of gap.
    return Json::array({
        {{"id", 1}, {"name", "Grill"}, {"category_ids", {1, 2}}, {"printer_device_id", kitchens::kGrillDevice},
         {"printer_id", 11}},
        {{"id", 2}, {"name", "Cold kitchen"}, {"category_ids", {3}}, {"printer_device_id", kitchens::kGrillDevice},
         {"printer_id", nullptr}},
        {{"id", 3}, {"name", "Bar"}, {"category_ids", {4, 5}}, {"printer_device_id", nullptr},
         {"printer_id", kitchens::kBarPrinterId}},
        {{"id", "pastry"}, {"name", "Pastry"}, {"category_ids", Json::array()},
         {"printer_device_id", kitchens::kPastryDevice}, {"printer_id", kitchens::kPastryPrinterId}},
    });
}

CloudReply list(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return CloudReply::json(200, Json{{"body", kitchenRecords(call.state)}});
}

}  // namespace

Json& kitchenRecords(CloudState& state)
{
    auto& kitchens = state.data["kitchens"];
    // Only null, which the first access creates, is seeded. A test that sets an empty array keeps
    // it empty, and edits made through the returned reference show in the next reply.
    if (kitchens.is_null())
        kitchens = seededKitchens();
    return kitchens;
}

void registerKitchenEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/kitchens"), list);
}

}  // namespace tillora::cloud
