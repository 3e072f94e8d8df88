/*
 * Picks a display name out of a record's text by trying to parse it as JSON.
 */
#include "data/product_display_name.h"

#include "json/json.h"

namespace tillora {

QString productDisplayName(const QString& text, const QString& lang)
{
    const auto decoded = parseJson(text.toUtf8());
    if (!decoded || !decoded->is_object() || decoded->empty())
        return text;
    const Json& names = *decoded;
    for (const std::string& key : {toUtf8(lang), std::string("en")}) {
        const auto found = names.find(key);
        // A null translation counts as missing: {"ar": null, "en": "Tea"} asked for "ar" gives
        // "Tea".
        if (found != names.end() && !found->is_null())
            return jsonText(*found);
    }
    return jsonText(names.begin().value());
}

}  // namespace tillora
