#pragma once

#include <utility>
#include <vector>

#include <QtGlobal>

#include "data/printing/printer_directory.h"
#include "data/printing/receipt_printer.h"

namespace tillora {

// Counters of one import of the back-office printers.
struct PrinterImportReport {
    qint64 total = 0;
    qint64 added = 0;
    qint64 updated = 0;
    qint64 unchanged = 0;
    qint64 withoutRole = 0;
    qint64 keptLocal = 0;
    qint64 otherBranch = 0;
    qint64 localOnly = 0;

    // Whether the staff should read the whole report rather than a count:
    // nothing came, something was left out or kept, or nothing changed.
    bool hasCaveats() const;

    friend bool operator==(const PrinterImportReport&, const PrinterImportReport&) = default;
};

struct MergedPrinters {
    std::vector<ReceiptPrinter> printers;
    PrinterImportReport report;
};

// Merges the back office's printers into the till's list, field by field:
// a value the staff changed on the till since the last import stays. No
// printer is ever removed. Changes neither input.
MergedPrinters mergeBackOfficePrinters(const std::vector<ReceiptPrinter>& till,
                                       const std::vector<BackOfficePrinter>& backOffice, qint64 otherBranch);

}  // namespace tillora
