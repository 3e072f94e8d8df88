#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/orders_table.h"
#include "data/printing/receipt_printer.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

struct ReceiptPrintOptions {
    // Print again although this order's receipt already printed; failures
    // then reach the caller, and when no printer takes it the print dialog opens.
    bool force = false;
    // The order map when the caller holds it; otherwise it is loaded.
    std::optional<Json> order;
};

// Prints the receipt of the cloud order `orderId` on every cashier printer,
// once per order and run of the app: a printer took it, or the print dialog
// opened (no cashier printer). When every printer refuses, the cashier is
// told and the order stays unprinted, so the next call tries again. Without
// `force` a failure is dropped (a fault of the program is logged).
QCoro::Task<> printReceiptOnce(state::WeakContainer container, Json orderId, ReceiptPrintOptions options = {});

// How printing a stored sale's receipt ended.
enum class OfflineReceiptPrint {
    printed,  // a printer took it, or the print dialog opened
    refused,  // every cashier printer refused; the cashier was told
    failed,   // nothing printed and nothing said: built wrong, or no printer and no dialog
};

// Prints the receipt of a sale stored only on this till, from its local rows,
// on every cashier printer; with none, the print dialog opens when
// `dialogFallback`. When every printer refuses, the cashier is told. Never
// fails: what goes wrong is logged, and the answer says how it ended.
QCoro::Task<OfflineReceiptPrint> printOfflineReceipt(state::WeakContainer container, OrderRow row,
                                                     bool dialogFallback = true);

// "Receipt did not print — no printer answered", with the printers' hosts
// (or names) in brackets.
QString receiptPrintFailedMessage(const std::vector<ReceiptPrinter>& printers);

}  // namespace tillora
