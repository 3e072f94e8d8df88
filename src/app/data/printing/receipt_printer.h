#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "json/json.h"

namespace tillora {

enum class PrinterRole { cashier, kitchen };
enum class PrinterConnection { network, system, dialog };

// The member whose name equals `value` exactly; nothing for any other value,
// also for one that is not text.
std::optional<PrinterRole> tryParsePrinterRole(const Json& value);

// The member names, as the printer file stores them.
QString printerRoleName(PrinterRole role);
QString printerConnectionName(PrinterConnection connection);

// The values a printer was last imported with from the back office.
struct BackOfficeLink {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<PrinterRole> role;
    std::optional<QString> host;
    std::optional<qint64> port;
    std::optional<qint64> widthDots;
    std::optional<QString> kitchenId;
    bool active = true;

    static BackOfficeLink fromJson(const Json& map);
    // All eight keys in field order, nulls included.
    Json toJson() const;
    friend bool operator==(const BackOfficeLink&, const BackOfficeLink&) = default;
};

// One entry of the device's printer list.
struct ReceiptPrinter {
    QString id;
    QString name;
    PrinterRole role = PrinterRole::cashier;
    PrinterConnection connection = PrinterConnection::network;
    std::optional<QString> host;
    qint64 port = 9100;
    std::optional<QString> printerUrl;
    std::optional<QString> printerName;
    std::optional<QString> kitchenId;
    std::vector<qint64> categoryIds;
    qint64 widthDots = 576;
    bool active = true;
    std::optional<BackOfficeLink> backOffice;

    // Throws PrinterFormatError for a field of the wrong kind.
    static ReceiptPrinter fromJson(const Json& map);
    // All thirteen keys in field order, nulls included.
    Json toJson() const;

    // A dialog printer always; a network printer with a host, an OS printer
    // with its identifier (neither trimmed: one blank counts as present).
    bool isReachable() const;

    friend bool operator==(const ReceiptPrinter&, const ReceiptPrinter&) = default;
};

// The active, reachable printers of exactly `role`, in list order: the
// printers every print path sends to.
std::vector<ReceiptPrinter> printersForRole(const std::vector<ReceiptPrinter>& printers, PrinterRole role);

class PrinterFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tillora
