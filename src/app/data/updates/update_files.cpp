/*
 * Builds and reads the stamped object the update stores keep. The build and the time are checked
 * separately, so a caller must ask isOfRunningBuild before it relies on stampedTime.
 */
#include "data/updates/update_files.h"

#include "data/app_version.h"
#include "data/repositories/cloud_values.h"
#include "time/iso_date_time.h"

namespace tillora {

Json buildStampedTime(const char* key, const QDateTime& time)
{
    Json object = Json::object();
    object[key] = toUtf8(utcIsoText(time));
    object["for_build"] = appBuildNumber();
    return object;
}

bool isOfRunningBuild(const Json& object)
{
    const Json& build = jsonMember(object, "for_build");
    // JSON numbers compare by value, so without the type test 15.0 would pass for build 15.
    return build.is_number_integer() && build == Json(appBuildNumber());
}

std::optional<QDateTime> stampedTime(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    const auto parsed = parseIsoDateTime(value ? plainText(*value) : QString());
    if (!parsed)
        return std::nullopt;
    return parsed->toUTC();
}

}  // namespace tillora
