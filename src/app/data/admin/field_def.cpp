#include "data/admin/field_def.h"

namespace tillora {

FieldRead readInside(const char* object, const char* key)
{
    return [object, key](const Json& row) -> std::optional<Json> {
        if (!row.is_object())
            return std::nullopt;
        const auto outer = row.find(object);
        if (outer == row.end() || !outer->is_object())
            return std::nullopt;
        const auto inner = outer->find(key);
        if (inner == outer->end())
            return std::nullopt;
        return *inner;
    };
}

FieldRead readEntry(const char* key)
{
    return [key](const Json& row) -> std::optional<Json> {
        if (!row.is_object())
            return std::nullopt;
        const auto found = row.find(key);
        if (found == row.end())
            return std::nullopt;
        return *found;
    };
}

FieldRead readFirstOf(FieldRead first, FieldRead second)
{
    return [first = std::move(first), second = std::move(second)](const Json& row) -> std::optional<Json> {
        if (auto value = first(row); value && !value->is_null())
            return value;
        return second(row);
    };
}

FieldDef FieldDef::translatable(QString key, QString label)
{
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

FieldDef FieldDef::repeater(std::vector<FieldDef> subfields)
{
    return {.key = QStringLiteral("values"),
            .label = QStringLiteral("Values (for select/checkbox/radio types)"),
            .type = FieldType::repeater,
            .required = false,
            .subfields = std::move(subfields)};
}

}  // namespace tillora
