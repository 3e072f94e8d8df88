/*
 * Turns a stored translatable value, in whichever form it was saved, into a language map and reads
 * single entries from it.
 */
#include "ui/admin/locale_map.h"

#include "data/admin/value_text.h"

namespace tillora {

Json readLocaleMap(const Json& value)
{
    if (value.is_object())
        return value;
    const QString text = value.is_null() ? QString() : valueText(value).trimmed();
    if (text.startsWith(u'{')) {
        // A text such as {abc that does not parse to an object falls through and is kept whole
        // under "en".
        if (const std::optional<Json> decoded = parseJson(text.toUtf8()); decoded && decoded->is_object())
            return *decoded;
    }
    if (text.isEmpty())
        return Json::object();
    return Json{{"en", toUtf8(text)}};
}

QString localeEntry(const Json& localeMap, const char* code)
{
    const Json& entry = jsonMember(localeMap, code);
    return entry.is_null() ? QString() : valueText(entry);
}

}  // namespace tillora
