#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace tillora {

class TiloStatusChip;

// The status colours of the back office's purchases and expenses.
inline constexpr QRgb kStatusGreen = 0xFF187A4C;
inline constexpr QRgb kStatusAmber = 0xFF8A5300;
inline constexpr QRgb kStatusRed = 0xFFB42A2A;
inline constexpr QRgb kStatusSlate = 0xFF3E4766;

// A payment status code's colour: "paid" green, "partially_paid" amber,
// any other code (or none) red.
QColor _payStatusColor(const QString& code);

// The light tint behind a pill of one of the four status colours; any other
// colour at 12 % opacity.
QColor _tintFor(const QColor& color);

// A small pill with a dot and the label, both in `color`, on its tint.
TiloStatusChip* statusChip(const QString& label, const QColor& color, QWidget* parent = nullptr);

}  // namespace tillora
