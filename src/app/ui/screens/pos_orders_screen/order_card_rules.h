#pragma once

#include <QColor>
#include <QString>

#include "json/json.h"

namespace tillora {

class AppLocalizations;

// What an order card and the order detail offer for one order, read from
// the order exactly as the cloud lists it. The card tests no permission of
// its own: what the user may do reaches it through the order's flags.
struct OrderControls {
    bool edit = false;
    bool cancel = false;
    bool refund = false;
    bool markServed = false;
    bool pay = false;
    bool status = false;
    // "Mark" and the next status's name; empty without a status button.
    QString statusLabel;
    // A check mark without a next-status icon, else a forward arrow.
    char16_t statusGlyph = 0;

    // The "More actions" menu has at least one entry.
    bool hasMore() const { return edit || cancel || refund; }
};

namespace order_card {

// The text of `type`.`id` of the order; empty without a type object.
QString typeId(const Json& order);
// A server flag: only the JSON value true counts (1, "true" and absence do not).
bool flag(const Json& order, const char* key);
// Never for a paid order; a dine-in order only once its next status is
// "completed"; any other order (also one without a type) always.
bool payAllowed(const Json& order);
// The status alone decides: confirmed, preparing or ready.
bool markServedAllowed(const Json& order);
// The name of the next status, else the translated `fallback`.
QString nextStatusName(const Json& order, const AppLocalizations& l10n, const QString& fallback);

OrderControls controlsFor(const Json& order, const AppLocalizations& l10n);

// The colour of a cloud colour text, else `fallback`.
QColor colorOf(const Json& value, QRgb fallback);
// The type's colour, else the brand blue.
QColor typeColor(const Json& order);

// A customer's name as shown: as sent, but for the cloud's walk-in
// placeholders ("Walk-in", "Walk-in customer"), which are translated.
QString customerText(const QString& name, const AppLocalizations& l10n);

// The customer, "Table" and the table's name, and the
// date and time, each only when not empty, joined by " · ".
QString subtitle(const Json& order, const AppLocalizations& l10n);

// "#" and the order number when its text is not empty.
QString numberText(const Json& order);

// The glyph of an order type: dine-in, takeaway, delivery, pick-up, else a receipt.
char16_t typeGlyph(const QString& typeId);

}  // namespace order_card

}  // namespace tillora
