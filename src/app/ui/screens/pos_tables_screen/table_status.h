#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "json/json.h"

namespace tillora::tables {

// The colour of a table status {id, name, color}: its own colour when that
// parses, else the default of its id (available green, occupied red,
// reserved amber, cleaning slate, merged blue), else grey.
QColor statusColor(const Json& status);
// The darker ink for text and icons on a status colour: the green, amber,
// red and slate tones get their darker shade, any other colour is its own.
QColor statusFg(const QColor& color);

// `status.id` of a table as text; empty without one.
QString statusId(const Json& table);
// A table or order id as an integer: a whole number, or text of digits.
std::optional<qint64> idOf(const Json& value);
// The `name` of a floor or zone object as text; empty without one.
QString placeName(const Json& place);

// A round-table glyph for the shape "circle" (as text, or an object whose
// `id` is the text), else a square-table glyph.
char16_t shapeIcon(const Json& shape);

// Someone sits at (or has claimed) the table: it has an open order, or its
// status is occupied, merged or reserved.
bool isOccupied(const Json& table);

// The table as the register keeps it selected: {id as received, name,
// floor's name or null, zone's name or null}.
Json picked(const Json& table);

}  // namespace tillora::tables
