/*
 * Prepares order texts for print: san cleans a single text, and deepSan carries it through a whole
 * JSON tree, so a caller can clean an order once before laying it out. Names and amounts are
 * handled separately, and neither of those helpers cleans its input.
 */
#include "ui/receipt/print_text.h"

#include "data/product_display_name.h"

namespace tillora {

namespace {

bool isInvisibleMark(char16_t c)
{
    // All these marks fit in one UTF-16 unit, so testing unit by unit is enough, and halves of
    // surrogate pairs do not match.
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

bool isSpecialSpace(char16_t c)
{
    return c == 0x00A0 || c == 0x202F || c == 0x2009;
}

}  // namespace

QString san(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (isInvisibleMark(unit))
            continue;
        clean.append(isSpecialSpace(unit) ? QChar(u' ') : c);
    }
    return clean;
}

Json deepSan(const Json& value)
{
    if (value.is_string())
        return san(fromUtf8(value.get<std::string>())).toStdString();
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, inner] : value.items())
            map[key] = deepSan(inner);  // JSON keys are texts already
        return map;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& inner : value)
            list.push_back(deepSan(inner));
        return list;
    }
    return value;
}

const QRegularExpression& amountPattern()
{
    // Compiled on first use and then shared. The match must start with a digit but may end with a
    // separator: "1,234.50" matches whole, and "12." keeps its full stop.
    static const QRegularExpression pattern(QStringLiteral("[0-9\u0660-\u0669][0-9\u0660-\u0669.,\u066C\u066B]*"));
    return pattern;
}

QString printedName(const Json& name, const QString& lang)
{
    if (name.is_null())
        return {};
    return productDisplayName(name.is_object() ? fromUtf8(name.dump()) : jsonText(name), lang);
}

}  // namespace tillora
