/*
 * Maps each field kind to a fixed name with a switch that has no default, so a compiler that warns
 * about unhandled enumerators points at a newly added kind.
 */
#include "data/admin/field_type.h"

namespace tillora {

QString toString(FieldType type)
{
    switch (type) {
    case FieldType::text:
        return QStringLiteral("text");
    case FieldType::translatable:
        return QStringLiteral("translatable");
    case FieldType::number:
        return QStringLiteral("number");
    case FieldType::boolean:
        return QStringLiteral("bool");
    case FieldType::select:
        return QStringLiteral("select");
    case FieldType::relation:
        return QStringLiteral("relation");
    case FieldType::multiselect:
        return QStringLiteral("multiselect");
    case FieldType::repeater:
        break;
    }
    // The repeater case breaks out to here, which leaves a return on every path.
    return QStringLiteral("repeater");
}

}  // namespace tillora
