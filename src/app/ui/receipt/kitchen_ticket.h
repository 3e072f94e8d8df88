#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_font.h"
#include "json/json.h"

namespace tillora {

// What a kitchen ticket may carry besides its items.
struct KitchenTicketOptions {
    std::optional<QString> orderNo;
    std::optional<QString> table;
    // The order's items another station prepares, listed under "Other kitchens".
    Json otherItems = Json::array();
    // Items added to an order the kitchen already has.
    bool addition = false;
    ReceiptFont font = ReceiptFont::plex;
    bool bold = true;
    double textScale = 1.0;
};

// The ticket of one kitchen station, without prices, on the roll page of
// `widthDots`: the station, order number, reference, order type and table,
// the time, then each item (a list of cart lines: "qty", "item" with its
// "id" and "name", "options", "is_takeaway", "note") with its options,
// takeaway mark and note. The clock gives the time stamp.
QCoro::Task<QByteArray> buildKitchenTicketPdf(Json items, QString lang, QString orderTypeLabel, QString orderRef,
                                              QString stationName, qint64 widthDots, KitchenTicketOptions options = {});

// "2025-03-03  9:05 PM" in local time: the 12-hour clock, two blanks after
// the date.
QString kitchenTicketStamp(const QDateTime& time, const QString& am, const QString& pm);

// One line per option group with chosen values: "Size: Large" ("Large"
// alone for a group without a name); groups whose labels are all empty give
// none.
QStringList optionLines(const Json& item);

// An item's "qty" as printed: 1 when missing, a whole number without
// decimals, any other in its shortest decimal form.
QString kitchenQuantityText(const Json& item);

}  // namespace tillora
