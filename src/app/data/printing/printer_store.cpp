#include "data/printing/printer_store.h"

#include <QFile>

#include "data/support_folder.h"
#include "data/expected_failure.h"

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
    } catch (const PrinterFormatError&) {
        // A damaged file starts the till with no printers rather than some.
        co_return {};
    } catch (...) {
        // As above; anything but a damaged entry or no folder is logged.
        recordUnexpected(std::current_exception(), QStringLiteral("printers"));
        co_return {};
    }
}

}  // namespace tillora
