#pragma once

#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_printer.h"

namespace tillora {

// The device's printer list in "tillora_printers.json".
class PrinterStore {
public:
    static constexpr auto fileName = "tillora_printers.json";

    // The stored list; a missing or damaged file (or any bad entry) gives the
    // empty list, never part of one. Never fails.
    QCoro::Task<std::vector<ReceiptPrinter>> load() const;
};

}  // namespace tillora
