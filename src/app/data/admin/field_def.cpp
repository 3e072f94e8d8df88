/*
 * Builds field descriptions and the rules that read a field's value out of a row. Each reader
 * returns a closure that runs later on the row it is handed and answers nothing for an absent or
 * null value, so a caller can fall back. Rules combine through readFirstOf, and relationTo stores
 * one in the description, while the other shortcuts leave the read rule empty.
 */
#include "data/admin/field_def.h"

namespace tillora {

// The closure keeps the two pointers and not the characters, so both texts must outlive it, as
// string literals do.
FieldRead readInside(const char* object, const char* key)
{
    return [object, key](const Json& row) -> std::optional<Json> {
        const Json& outer = jsonMember(row, object);
        if (!outer.is_object())
            return std::nullopt;
        const Json& inner = jsonMember(outer, key);
        return inner.is_null() ? std::nullopt : std::optional<Json>(inner);
    };
}

FieldRead readEntry(const char* key)
{
    return [key](const Json& row) -> std::optional<Json> {
        const Json& entry = jsonMember(row, key);
        return entry.is_null() ? std::nullopt : std::optional<Json>(entry);
    };
}

FieldRead readFirstOf(FieldRead first, FieldRead second)
{
    return [first = std::move(first), second = std::move(second)](const Json& row) -> std::optional<Json> {
        // The test is on the optional and not on its content: false, 0 or "" from the first rule
        // still wins, and the second is not run.
        if (auto value = first(row))
            return value;
        return second(row);
    };
}

FieldDef FieldDef::translatable(QString key, QString label)
{
    // Designated initializers must follow the order in which FieldDef declares its members, here
    // and in the shortcuts below.
    return {.key = std::move(key), .label = std::move(label), .type = FieldType::translatable};
}

FieldDef FieldDef::relationTo(QString key, QString label, QString path, FieldRead read)
{
    return {.key = std::move(key),
            .label = std::move(label),
            .type = FieldType::relation,
            .relation = std::move(path),
            .read = std::move(read)};
}

FieldDef FieldDef::select(QString key, QString label, std::vector<FieldOption> options, Json defaultValue)
{
    return {.key = std::move(key),
            .label = std::move(label),
            .type = FieldType::select,
            .options = std::move(options),
            .defaultValue = std::move(defaultValue)};
}

FieldDef FieldDef::multiselect(QString key, QString label, std::vector<FieldOption> options)
{
    return {.key = std::move(key), .label = std::move(label), .type = FieldType::multiselect, .options = std::move(options)};
}

// The key is fixed, so two of these in one form would share the entry "values".
FieldDef FieldDef::repeater(std::vector<FieldDef> subfields)
{
    return {.key = QStringLiteral("values"),
            .label = QStringLiteral("Values (for select/checkbox/radio types)"),
            .type = FieldType::repeater,
            .required = false,
            .subfields = std::move(subfields)};
}

}  // namespace tillora
