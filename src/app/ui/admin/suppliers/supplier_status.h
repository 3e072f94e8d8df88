#pragma once

#include <QColor>
#include <QString>

#include "json/json.h"

class QWidget;

namespace tillora {

class ErrorView;
class TiloStatusChip;

namespace suppliers {

// Grey, for a purchase not yet ordered.
inline constexpr QRgb kStatusGrey = 0xFF5B5D75;

// A receiving status code's colour: "received" green, "partially_received"
// slate, "cancelled" red, "draft" grey, any other code slate.
QColor _receivingColor(const QString& code);

// The chips of a purchase: its receiving status and its payment status.
TiloStatusChip* receivingChip(const Json& status, QWidget* parent = nullptr);
TiloStatusChip* paymentChip(const Json& paymentStatus, QWidget* parent = nullptr);

// The failure pane of the supplier pages: a lost link reads "Suppliers are
// online-only — connect to view them."; its parts are "<name>_error" and
// "<name>_retry".
ErrorView* supplierErrorView(const QString& name, QWidget* parent = nullptr);

}  // namespace suppliers

}  // namespace tillora
