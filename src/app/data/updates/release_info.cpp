/*
 * Turns the JSON of a published release into a ReleaseInfo, or into nothing. tryParse takes the
 * version and then the build number, and gives up at the first that is missing or unusable. The
 * notes come last, and leaving them out does not cost the release.
 */
#include "data/updates/release_info.h"

#include <cmath>
#include <limits>

#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

std::optional<qint64> buildNumberOf(const Json& value)
{
    if (value.is_number_integer()) {
        // An unsigned value counts as an integer too, so one above 9223372036854775807 is refused
        // before the conversion could wrap it to a negative build.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // 15.9 gives 15, while 0.9 gives 0, which tryParse then refuses.
        const double number = std::trunc(value.get<double>());
        // Beyond 64 bits the cast is undefined, and no build gets there.
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_string()) {
        bool ok = false;
        // " 15 " gives 15; "15.0" and "1e3" are no decimal integers and give nothing.
        const qint64 number = fromUtf8(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        if (ok)
            return number;
    }
    return std::nullopt;
}

}  // namespace

QString ReleaseInfo::full() const
{
    return version + u'+' + QString::number(buildNumber);
}

std::optional<ReleaseInfo> ReleaseInfo::tryParse(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto version = value.find("version");
    if (version == value.end() || !version->is_string())
        return std::nullopt;
    ReleaseInfo release;
    release.version = fromUtf8(version->get<std::string>()).trimmed();
    if (release.version.isEmpty())
        return std::nullopt;
    const auto build = value.find("build_number");
    if (build == value.end())
        return std::nullopt;
    const std::optional<qint64> number = buildNumberOf(*build);
    if (!number || *number <= 0)
        return std::nullopt;
    release.buildNumber = *number;
    const auto notes = value.find("release_notes");
    if (notes != value.end() && notes->is_object()) {
        for (const auto& [language, text] : notes->items()) {
            if (!text.is_null())
                release.releaseNotes[fromUtf8(language)] = plainText(text);
        }
    }
    return release;
}

}  // namespace tillora
