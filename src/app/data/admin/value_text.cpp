#include "data/admin/value_text.h"

#include <QStringList>

namespace tillora {

QString valueText(const Json& value)
{
    if (value.is_string())
        return fromUtf8(value.get<std::string>());
    if (value.is_object()) {
        QStringList entries;
        for (const auto& [key, entry] : value.items())
            entries << fromUtf8(key) + QStringLiteral(": ") + valueText(entry);
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    if (value.is_array()) {
        QStringList elements;
        for (const auto& element : value)
            elements << valueText(element);
        return u'[' + elements.join(QStringLiteral(", ")) + u']';
    }
    // Numbers keep their JSON form (integers without a point, reals with
    // one), as do true, false and null.
    return fromUtf8(value.dump());
}

}  // namespace tillora
