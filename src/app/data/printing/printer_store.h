#pragma once

#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_printer.h"

namespace tillora {

// The device's printer list in "tillora_printers.json": one compact JSON
// array of printers in list order.
class PrinterStore {
public:
    static constexpr auto fileName = "tillora_printers.json";
    // Where a file that could not be read is kept, so the next save (which
    // writes the whole list) never wipes a set-up nobody has seen.
    static constexpr auto unreadableFileName = "tillora_printers.json.unreadable";

    // The stored list; a missing file gives the empty list. A damaged file
    // (or any bad entry) gives the empty list too, never part of one, and is
    // first copied to unreadableFileName and logged. Never fails.
    QCoro::Task<std::vector<ReceiptPrinter>> load() const;

    // Replaces the file with the whole list, atomically. Writes happen in the
    // order of the calls, so the file ends with the last list saved. A failed
    // write is swallowed (memory stays the truth) and noted in the log.
    QCoro::Task<> save(std::vector<ReceiptPrinter> printers) const;

    // The bytes save writes for `printers`.
    static QByteArray encode(const std::vector<ReceiptPrinter>& printers);
};

}  // namespace tillora
