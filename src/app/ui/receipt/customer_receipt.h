#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_design.h"
#include "json/json.h"

namespace tillora {

// An order map with a value of the wrong kind where the receipt reads a
// list, an object, a text or a number. Nothing is printed from such a map.
class ReceiptOrderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a receipt shows besides the order and its design.
struct ReceiptExtras {
    // The restaurant's uploaded logo; without one the app's own logo stands
    // in when the design shows a logo.
    std::optional<QImage> logo;
    // The restaurant's web root: with it, an order's uuid gives the QR
    // code's tracking link.
    QString trackBaseUrl;
};

// The customer's receipt (or tax invoice, as the design says) of one order,
// on the roll page of `widthDots` (576 for the print dialog), in Arabic for
// "ar" and English otherwise. `order` is the cloud's order map (or the one a
// sale stored offline gives); every key may be missing. Amounts print as
// their number parts, a negative one with "-" in front; the TOTAL row prints
// its money text whole. Throws ReceiptOrderError.
QCoro::Task<QByteArray> buildReceiptPdf(Json order, ReceiptDesign design, QString lang, qint64 widthDots,
                                        ReceiptExtras extras = {});

}  // namespace tillora
