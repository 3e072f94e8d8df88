/*
 * Builds the JSON body that reports the till's printers to the back office, one row per printer
 * under the branch's id.
 */
#include "data/printing/printer_sync.h"

namespace tillora {

Json printerSyncBody(qint64 branchId, const std::vector<ReceiptPrinter>& printers)
{
    Json list = Json::array();
    for (const ReceiptPrinter& printer : printers) {
        Json row = Json::object();
        // The till's own id goes out as device_id, the field the import later matches on.
        row["device_id"] = toUtf8(printer.id);
        row["name"] = toUtf8(printer.name);
        row["connection"] = toUtf8(printerConnectionName(printer.connection));
        // Without a host the key is still sent, as an explicit null.
        row["host"] = printer.host ? Json(toUtf8(*printer.host)) : Json(nullptr);
        row["port"] = printer.port;
        row["width_dots"] = printer.widthDots;
        row["role"] = toUtf8(printerRoleName(printer.role));
        row["active"] = printer.active;
        list.push_back(std::move(row));
    }
    Json body = Json::object();
    body["branch_id"] = branchId;
    body["printers"] = std::move(list);
    return body;
}

}  // namespace tillora
