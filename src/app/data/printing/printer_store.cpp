#include "data/printing/printer_store.h"

#include <QFile>

#include "data/support_folder.h"

namespace tillora {

QCoro::Task<std::vector<ReceiptPrinter>> PrinterStore::load() const
{
    try {
        QFile file(supportFilePath(QLatin1String(fileName)));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            co_return {};
        auto decoded = parseJson(file.readAll());
        if (!decoded || !decoded->is_array())
            co_return {};
        std::vector<ReceiptPrinter> printers;
        for (const auto& entry : *decoded)
            printers.push_back(ReceiptPrinter::fromJson(entry));
        co_return printers;
    } catch (...) {
        // A damaged file starts the till with no printers rather than some.
        co_return {};
    }
}

}  // namespace tillora
