/*
 * Shapes form values into the JSON that is sent: dotted keys become nested objects, a pair of
 * texts becomes a language map, and a chosen id becomes a number where it can.
 */
#include "ui/admin/form_payload.h"

#include <QStringList>

#include "ui/admin/form_number.h"

namespace tillora {

Json nestDottedKeys(const Json& flat)
{
    Json result = Json::object();
    for (const auto& [key, value] : flat.items()) {
        const QStringList parts = fromUtf8(key).split(u'.');
        if (parts.size() == 1) {
            result[key] = value;
            continue;
        }
        Json* level = &result;
        // Walks down all parts but the last. For "options.paper_size" it runs once, creates
        // "options" if missing, and leaves level there for "paper_size" to be written.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            Json& next = (*level)[toUtf8(parts[i])];
            // A definition never gives a plain key equal to another's first
            // part; should one anyway, the sub-object wins over the value.
            if (!next.is_object())
                next = Json::object();
            level = &next;
        }
        (*level)[toUtf8(parts.last())] = value;
    }
    return result;
}

Json translatablePayload(const Json& localeMap, const QString& arabic, const QString& english)
{
    Json map = localeMap.is_object() ? localeMap : Json::object();
    const QString ar = arabic.trimmed();
    const QString en = english.trimmed();
    // The fallback goes one way: with just "Tea" in English both keys get "Tea", but with just
    // Arabic text "en" is removed.
    if (!ar.isEmpty())
        map["ar"] = toUtf8(ar);
    else if (!en.isEmpty())
        map["ar"] = toUtf8(en);
    else
        map.erase("ar");
    if (!en.isEmpty())
        map["en"] = toUtf8(en);
    else
        map.erase("en");
    return map;
}

Json relationPayload(const QString& chosen)
{
    if (const std::optional<qint64> id = readFormInteger(chosen))
        return *id;
    return toUtf8(chosen);
}

}  // namespace tillora
