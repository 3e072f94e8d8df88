#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_design.h"
#include "data/printing/receipt_printer.h"
#include "json/json.h"

namespace tillora {

// The name of the test line in both interface languages, as product names
// carry their translations.
QString printerTestItemName();

// The order a cashier printer's test receipt shows: the branch "Corvath",
// `reference`, one test line and "—" for every amount.
Json printerTestOrder(const QString& reference);

// The one line of a kitchen printer's test ticket, twice.
Json printerTestItems();

// Texts the test documents print, already translated.
struct PrinterTestTexts {
    QString reference;       // "Test print"
    QString orderTypeLabel;  // "Dine-in"
};

// The test document for `printer` as it is filled in, at its width and in
// `lang`: a kitchen ticket with the default ticket settings for a kitchen
// printer, the customer receipt in `design` for a cashier one.
QCoro::Task<QByteArray> buildPrinterTestPdf(ReceiptPrinter printer, ReceiptDesign design, QString lang,
                                            PrinterTestTexts texts);

}  // namespace tillora
