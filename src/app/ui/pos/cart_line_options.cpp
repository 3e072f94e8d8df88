/*
 * Reads a cart line's option map in two ways: as display texts and as the ids needed to add the
 * same choice again. Both walk the map alike, pass over entries of the wrong shape, and drop an
 * option that yields no label or no id.
 */
#include "ui/pos/cart_line_options.h"

#include "data/l10n/app_localizations.h"

namespace tillora {

namespace {

const Json& valuesOf(const Json& option)
{
    // The function returns a reference, so the empty fallback has to outlive the call; a local
    // array would dangle.
    static const Json none = Json::array();
    const Json& values = jsonMember(option, "values");
    return values.is_array() ? values : none;
}

}  // namespace

QStringList itemOptionLines(const Json& options, const AppLocalizations& l10n)
{
    QStringList lines;
    if (!options.is_object())
        return lines;
    for (const auto& [key, option] : options.items()) {
        if (!option.is_object())
            continue;
        QStringList labels;
        for (const Json& value : valuesOf(option)) {
            const QString label = value.is_object() ? l10n.name(jsonText(jsonMember(value, "label"))) : QString();
            if (!label.isEmpty())
                labels << label;
        }
        if (labels.isEmpty())
            continue;
        const QString name = l10n.name(jsonText(jsonMember(option, "name")));
        const QString joined = labels.join(QStringLiteral(", "));
        lines << (name.isEmpty() ? joined : name + QStringLiteral(": ") + joined);
    }
    return lines;
}

std::optional<Json> selectedOptionValues(const Json& options)
{
    if (!options.is_object())
        return std::nullopt;
    Json choice = Json::object();
    for (const auto& [key, option] : options.items()) {
        if (!option.is_object())
            continue;
        Json ids = Json::array();
        for (const Json& value : valuesOf(option)) {
            const Json& id = jsonMember(value, "id");
            if (value.is_object() && !id.is_null())
                ids.push_back(id);
        }
        if (ids.empty())
            continue;
        const Json& optionId = jsonMember(option, "id");
        const std::string name = optionId.is_null() ? key : toUtf8(jsonText(optionId));
        // Option 7 with the one value id 3 gives "7": 3, and with ids 3 and 5 it gives "7": [3,
        // 5]. If two options share an id, the later one replaces the earlier.
        choice[name] = ids.size() == 1 ? ids.front() : ids;
    }
    if (choice.empty())
        return std::nullopt;
    return choice;
}

}  // namespace tillora
