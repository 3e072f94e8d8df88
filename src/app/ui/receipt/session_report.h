#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_font.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

// A session map whose "pos_register", "opened_by", "closed_by" or
// "cash_over_short" is there but not an object.
class SessionReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The closing report of one cash session, the cloud's session object as the
// close flow hands it over ("id", "pos_register" → "name", "opened_by" and
// "closed_by" → "name", "opened_at", "closed_at", the money objects
// "opening_float", "system_cash_sales", "system_card_sales",
// "system_other_sales", "total_sales", "total_refunds", "expected_cash",
// "declared_cash", "cash_over_short", "carry_forward_amount",
// "cash_removed", then "orders_count" and "discrepancy_reason"). A row
// whose value is missing is left out; a money value that is not an object
// too. Regular and upright in `font`, right to left for "ar"; the clock
// gives the printed time. Throws SessionReportError.
QCoro::Task<QByteArray> buildSessionReportPdf(Json session, ReceiptFont font, QString lang, qint64 widthDots);

// Prints the report on the device's cashier printers, in the receipt
// design's font and language. With no cashier printer, or none that took
// it, the print dialog opens with the 80 mm report; the call ends when the
// dialog closes, printed or cancelled. A failure on the dialog's path (the
// build included) reaches the caller.
QCoro::Task<> printSessionReport(state::WeakContainer container, Json session);

}  // namespace tillora
