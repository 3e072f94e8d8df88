/*
 * Reads the loosely typed JSON of tables, statuses, floors and zones into colours, ids, glyphs and
 * names. The functions keep no state, and input of the wrong shape leads to a fallback such as
 * grey, an empty text or nullopt. isOccupied builds on statusId and picked on placeName, so they
 * share the same reading of missing objects.
 */
#include "ui/screens/pos_tables_screen/table_status.h"

#include <cmath>

#include "ui/formatting.h"
#include "ui/widgets/material_icon.h"

namespace tillora::tables {

namespace {

constexpr QRgb kGreen = 0xFF178252;
constexpr QRgb kRed = 0xFFD03B3B;
constexpr QRgb kAmber = 0xFFF5A800;
constexpr QRgb kSlate = 0xFF3E4766;
constexpr QRgb kBlue = 0xFF3D4EF5;
constexpr QRgb kGrey = 0xFF6B6C82;

QRgb defaultColor(const QString& id)
{
    if (id == QLatin1String("available"))
        return kGreen;
    if (id == QLatin1String("occupied"))
        return kRed;
    if (id == QLatin1String("reserved"))
        return kAmber;
    if (id == QLatin1String("cleaning"))
        return kSlate;
    if (id == QLatin1String("merged"))
        return kBlue;
    return kGrey;
}

}  // namespace

QColor statusColor(const Json& status)
{
    if (!status.is_object())
        return QColor::fromRgba(kGrey);
    if (const std::optional<QColor> own = hexColor(jsonMember(status, "color")))
        return *own;
    return QColor::fromRgba(defaultColor(jsonText(jsonMember(status, "id"))));
}

QColor statusFg(const QColor& color)
{
    // Compares the exact ARGB value, wherever the colour came from: a status whose own colour is
    // 0xFF178252 gets the dark green ink, while 0xFF178253 comes back unchanged.
    switch (color.rgba()) {
    case kGreen:
        return QColor::fromRgba(0xFF187A4C);
    case kAmber:
        return QColor::fromRgba(0xFF8A5300);
    case kRed:
        return QColor::fromRgba(0xFFB42A2A);
    default:
        return color;  // slate is its own ink
    }
}

QString statusId(const Json& table)
{
    const Json& status = jsonMember(table, "status");
    return status.is_object() ? jsonText(jsonMember(status, "id")) : QString();
}

std::optional<qint64> idOf(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Doubles hold whole numbers exactly up to about 9.007e15, so the limit keeps ids exact
        // and the cast in range. 12.0 gives 12; 12.5 gives nullopt.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15)
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole trimmed text must be a number: " 42 " gives 42, "42a" gives nullopt.
        const qint64 number = fromUtf8(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QString placeName(const Json& place)
{
    return place.is_object() ? jsonText(jsonMember(place, "name")) : QString();
}

char16_t shapeIcon(const Json& shape)
{
    const Json& text = shape.is_object() ? jsonMember(shape, "id") : shape;
    return jsonText(text) == QLatin1String("circle") ? glyphs::tableBar : glyphs::tableRestaurant;
}

bool isOccupied(const Json& table)
{
    // An order object outweighs the status: a table marked "available" with one counts as taken,
    // while "cleaning" without one does not.
    if (jsonMember(table, "order").is_object())
        return true;
    const QString id = statusId(table);
    return id == QLatin1String("occupied") || id == QLatin1String("merged") || id == QLatin1String("reserved");
}

Json picked(const Json& table)
{
    const auto nameOrNull = [](const Json& place) {
        const QString name = placeName(place);
        return name.isEmpty() ? Json(nullptr) : Json(toUtf8(name));
    };
    // The id keeps its received type, so "7" stays text; an empty floor or zone name becomes null.
    return Json{{"id", jsonMember(table, "id")},
                {"name", toUtf8(jsonText(jsonMember(table, "name")))},
                {"floor", nameOrNull(jsonMember(table, "floor"))},
                {"zone", nameOrNull(jsonMember(table, "zone"))}};
}

}  // namespace tillora::tables
