#pragma once

#include <QString>

#include "data/printing/receipt_printer.h"

namespace tillora::test {

// An active network cashier printer on this machine (a LoopbackPrinter's
// port, or a closed one), named and identified by `name`.
inline ReceiptPrinter networkPrinter(const char* name, quint16 port, qint64 widthDots = 576)
{
    ReceiptPrinter printer;
    printer.id = QString::fromLatin1(name);
    printer.name = QString::fromLatin1(name);
    printer.host = QStringLiteral("127.0.0.1");
    printer.port = port;
    printer.widthDots = widthDots;
    return printer;
}

}  // namespace tillora::test
