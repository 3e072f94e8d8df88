#pragma once

#include <vector>

#include <QtGlobal>

#include "data/printing/receipt_printer.h"
#include "json/json.h"

namespace tillora {

// The body of "printers/sync", which tells the back office which printers
// this device has: every printer in list order, inactive ones included. The
// OS printer, kitchen, categories and link stay on the device.
Json printerSyncBody(qint64 branchId, const std::vector<ReceiptPrinter>& printers);

}  // namespace tillora
