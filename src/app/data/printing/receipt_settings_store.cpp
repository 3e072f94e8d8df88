#include "data/printing/receipt_settings_store.h"

#include "data/diagnostics.h"
#include "data/settings_file.h"

namespace tillora {

QCoro::Task<ReceiptDesign> ReceiptSettingsStore::load() const
{
    const auto stored = SettingsFile(QLatin1String(fileName)).readJson();
    if (!stored)
        co_return ReceiptDesign{};
    try {
        co_return ReceiptDesign::fromJson(*stored);
    } catch (const ReceiptDesignFormatError&) {
        // A damaged or foreign file prints with the defaults and stays as it
        // is until the next change overwrites it.
        co_return ReceiptDesign{};
    }
}

QCoro::Task<> ReceiptSettingsStore::save(ReceiptDesign design) const
{
    if (!SettingsFile(QLatin1String(fileName)).writeJson(design.toJson()))
        Diagnostics::note(QStringLiteral("receipt design could not be saved; the change holds until the till closes"));
    co_return;
}

}  // namespace tillora
