/*
 * Turns cloud rows into list texts. The readers look up an entry, test it for null and only then
 * call valueText, which would write null as the word "null". The title functions build on them and
 * fall back to the id.
 */
#include "data/admin/row_text.h"

#include <QStringList>

#include "data/admin/value_text.h"

namespace tillora {

namespace {

QString idTitle(const Json& row)
{
    const Json& id = jsonMember(row, "id");
    return u'#' + (id.is_null() ? QString() : valueText(id));
}

}  // namespace

QString fstr(const Json& row, const char* key)
{
    const Json& value = jsonMember(row, key);
    return value.is_null() ? QString() : valueText(value);
}

QString fnested(const Json& row, const char* key)
{
    const Json& value = jsonMember(row, key);
    if (!value.is_object())
        return {};
    return fstr(value, "name");
}

// {"formatted": "5.00 JOD", "amount": 5} gives "5.00 JOD"; with a null "formatted" it gives "5".
QString fmoney(const Json& row, const char* key)
{
    const Json& value = jsonMember(row, key);
    if (value.is_null())
        return {};
    if (!value.is_object())
        return valueText(value);
    if (const Json& formatted = jsonMember(value, "formatted"); !formatted.is_null())
        return valueText(formatted);
    return fstr(value, "amount");
}

bool fbool(const Json& row)
{
    // The type is tested first because get<bool> throws on a value that is not a boolean.
    const Json& active = jsonMember(row, "is_active");
    return active.is_boolean() && active.get<bool>();
}

QString _t(const Json& row)
{
    for (const char* key : {"name", "reference_no", "order_number", "code", "currency_name", "username"}) {
        // An empty text moves on to the next key, so "name" "" with "code" "A7" gives "A7", where
        // nameTitle would give an empty title.
        const QString text = fstr(row, key);
        if (!text.isEmpty())
            return text;
    }
    return idTitle(row);
}

QString nameTitle(const Json& row)
{
    const Json& name = jsonMember(row, "name");
    return name.is_null() ? idTitle(row) : valueText(name);
}

QString joinPresent(std::initializer_list<QString> texts)
{
    QStringList present;
    for (const QString& text : texts) {
        // Skipping empty texts avoids stray separators: "A", "" and "B" give "A · B".
        if (!text.isEmpty())
            present << text;
    }
    return present.join(QStringLiteral(" · "));
}

}  // namespace tillora
