// The order numbers the cloud sets aside for a till to use offline: each
// request reserves the next block of serials of that register, valid for a
// day from now (on the current clock).
#include <string>

#include <QDateTime>

#include "async/clock.h"
#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

constexpr qint64 kBlock = 50;

std::string isoUtc(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate).toStdString();
}

CloudReply reserve(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json body = call.body();
    const Json branch = body.value("branch_id", Json());
    if (!branch.is_number_integer())
        return CloudReply::invalid("branch_id", "The branch id field is required.");
    const Json registerId = body.value("register_id", Json());
    if (!registerId.is_number_integer())
        return CloudReply::invalid("register_id", "The register id field is required.");
    const Json device = body.value("device_id", Json());
    if (!device.is_string() || device.get<std::string>().empty())
        return CloudReply::invalid("device_id", "The device id field is required.");

    // Serials run on per register, whichever device asks.
    auto& area = call.state.data["offline_numbers"];
    if (!area.is_object())
        area = Json::object();
    auto& used = area[std::to_string(registerId.get<qint64>())];
    const qint64 first = (used.is_number_integer() ? used.get<qint64>() : 0) + 1;
    used = first + kBlock - 1;

    const QDateTime now = Clock::current().now();
    const Json range{{"id", "R" + std::to_string(call.state.nextId("offline_number_ranges"))},
                     {"branch_id", branch},
                     {"register_id", registerId},
                     {"from", isoUtc(now)},
                     {"until", isoUtc(now.addDays(1))},
                     {"first_serial", first},
                     {"last_serial", first + kBlock - 1}};
    return CloudReply::json(200, Json{{"ranges", Json::array({range})}});
}

}  // namespace

void registerOfflineNumberEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/offline-numbers"), reserve);
}

}  // namespace tillora::cloud
