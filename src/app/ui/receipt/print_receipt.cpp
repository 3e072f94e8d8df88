/*
 * Prints customer receipts for a cloud order, given or fetched, and for a sale stored on this
 * till. Both paths gather the design, language and logo, wrap them with the order in a builder
 * that makes a PDF for a requested roll width, and hand it to the cashier printers, or to the
 * print dialog when there are none. The cloud path skips orders already marked as printed and sets
 * the mark after the receipt went out. The offline path keeps no such mark and reports its ending
 * as a value.
 */
#include "ui/receipt/print_receipt.h"

#include <chrono>

#include <QStringList>

#include "data/app_keys.h"
#include "data/diagnostics.h"
#include "data/expected_failure.h"
#include "data/locale_store.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_api.h"
#include "data/pos/printed_orders.h"
#include "data/printing/offline_receipt_data.h"
#include "data/printing/print_service.h"
#include "data/printing/printers_provider.h"
#include "data/printing/printing_service_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/api_client_provider.h"
#include "ui/receipt/customer_receipt.h"
#include "ui/receipt/receipt_logo.h"
#include "ui/receipt/site_root.h"

namespace tillora {

namespace {

constexpr qint64 kDialogDots = 576;
const QString kJobName = QStringLiteral("Receipt");
const QString kLogTag = QStringLiteral("receipt");

// What every receipt of one print is built from besides its order.
struct ReceiptLook {
    ReceiptDesign design;
    QString lang;
    ReceiptExtras extras;
};

// The restaurant's logo, waited for when it is still loading.
QCoro::Task<std::optional<QImage>> logoOf(state::WeakContainer container)
{
    // Listened to while waited for, so the holder is not collected meanwhile.
    auto keep = container->listen(receiptLogoProvider, [](const auto*, const auto&) {});
    auto node = container->nodeFor(receiptLogoProvider);
    // Checked again after each wait, since the logo may be loading anew by then. The loop also
    // ends when the container is gone or the node was disposed.
    while (container && node->peek() && node->peek()->isLoading() && !node->isDisposed())
        co_await node->settled();
    // Two levels of absence meet here: no data at all, as after a failed load, and data saying
    // that there is no logo. Both give nullopt, and the receipt is built without one.
    const auto* logo = container->read(receiptLogoProvider).dataOrNull();
    co_return logo ? *logo : std::nullopt;
}

QCoro::Task<ReceiptLook> lookOf(state::WeakContainer container)
{
    ReceiptLook look;
    look.design = container->read(receiptDesignProvider).design;
    look.lang = look.design.resolveLang(container->read(localeProvider));
    look.extras.logo = co_await logoOf(container);
    look.extras.trackBaseUrl = siteRoot(*container);
    co_return look;
}

// The builder holds its own order and look, so it outlives the caller's variables and can be run
// more than once, for printers and then for the dialog, with a fresh layout for the width asked
// for.
DocumentBuilder builderFor(Json order, ReceiptLook look)
{
    return [order = std::move(order), look = std::move(look)](qint64 widthDots) {
        return buildReceiptPdf(order, look.design, look.lang, widthDots, look.extras);
    };
}

// The print dialog with the receipt laid out for the 80 mm roll; done once
// it closes, printed or not.
QCoro::Task<> printWithDialog(state::WeakContainer container, DocumentBuilder build)
{
    // Read before the build is waited for, so the container is not needed afterwards.
    const auto osPrinting = container->read(printingServiceProvider);
    const QByteArray pdf = co_await build(kDialogDots);
    (void)co_await osPrinting->printWithDialog(pdf, kJobName);
}

void notifyPrintFailed(const std::vector<ReceiptPrinter>& printers)
{
    // Shown only while the app frame is there to show it.
    (void)showAppNotice(Notice{receiptPrintFailedMessage(printers), NoticeTone::error, std::chrono::seconds(6)});
}

}  // namespace

QString receiptPrintFailedMessage(const std::vector<ReceiptPrinter>& printers)
{
    QStringList where;
    for (const ReceiptPrinter& printer : printers) {
        // The host comes before the name. Two printers, one with the host "till-1" and one with
        // just the name "Bar", end the message with "(till-1, Bar)"; a printer whose chosen text
        // is empty adds nothing.
        const QString place = printer.host ? *printer.host : printer.name;
        if (!place.isEmpty())
            where << place;
    }
    QString message = QStringLiteral("Receipt did not print — no printer answered");
    if (!where.isEmpty())
        message += QStringLiteral(" (") + where.join(QStringLiteral(", ")) + u')';
    return message;
}

QCoro::Task<> printReceiptOnce(state::WeakContainer container, Json orderId, ReceiptPrintOptions options)
{
    const ApiId id = apiIdOf(orderId);
    const QString key = id.text;
    // The check comes before any loading, so a repeated call for a printed order costs no request.
    // `force` goes past it.
    if (!options.force && container->notifier(printedOrdersProvider)->has(key))
        co_return;
    try {
        Json order;
        if (options.order) {
            // `options` is this call's own copy, so moving the order out does not touch the
            // caller's.
            order = std::move(*options.order);
        } else {
            const PosApi api(container->read(apiClientProvider));
            order = co_await api.showOrder(id);
        }
        const ReceiptLook look = co_await lookOf(container);
        const DocumentBuilder build = builderFor(std::move(order), look);
        const auto cashiers = printersForRole(container->read(printersProvider), PrinterRole::cashier);
        if (cashiers.empty()) {
            // The dialog's answer is not looked at: once it closes without an exception the order
            // counts as printed, even if the user cancelled.
            co_await printWithDialog(container, build);
            container->notifier(printedOrdersProvider)->markPrinted(key);
            co_return;
        }
        const auto printService = container->read(printServiceProvider);
        // Counts the printers that took the receipt. One is enough: with three printers and one
        // acceptance the order is marked and no notice appears.
        const int accepted = co_await printService->printBuiltPdfToAll(build, cashiers);
        if (accepted == 0) {
            if (!options.force) {
                // Left unmarked: the next call tries again.
                notifyPrintFailed(cashiers);
                co_return;
            }
            // A forced print that no printer took gets the dialog instead of a notice, and is then
            // marked below like an accepted one.
            co_await printWithDialog(container, build);
        }
        container->notifier(printedOrdersProvider)->markPrinted(key);
    } catch (...) {
        // Covers everything above, from loading the order to the dialog: a forced call hands the
        // original exception to its caller.
        if (options.force)
            throw;
        // Not marked, so the next call tries again; only a fault of the
        // program is worth a log entry.
        recordUnexpected(std::current_exception(), kLogTag);
    }
}

QCoro::Task<OfflineReceiptPrint> printOfflineReceipt(state::WeakContainer container, OrderRow row, bool dialogFallback)
{
    try {
        const auto orders = container->read(orderRepositoryProvider);
        const std::vector<OrderItemRow> items = co_await orders->itemsOf(row.uuid);
        const std::vector<PaymentRow> payments = co_await orders->paymentsOf(row.uuid);
        // The handle is weak and the container may have gone while the rows were loading, so it is
        // tested before it is used again.
        if (!container)
            co_return OfflineReceiptPrint::failed;
        const OfflineRegisterSettings settings = container->read(offlineRegisterSettingsProvider);
        ReceiptLook look = co_await lookOf(container);
        if (!container)
            co_return OfflineReceiptPrint::failed;
        // The language is read from the look here, before the next line moves the look into the
        // builder; the two lines cannot change places.
        Json order = buildOfflineOrderMap(row, items, payments, settings, look.lang);
        const DocumentBuilder build = builderFor(std::move(order), std::move(look));
        const auto cashiers = printersForRole(container->read(printersProvider), PrinterRole::cashier);
        if (!cashiers.empty()) {
            const auto printService = container->read(printServiceProvider);
            // The sale is the customer's only proof of payment until it
            // syncs: the cashier hears when no printer took it.
            if (co_await printService->printBuiltPdfToAll(build, cashiers) == 0) {
                // A refusal by all printers ends here without opening the dialog, whatever
                // `dialogFallback` says; that flag matters on a till with no cashier printer.
                notifyPrintFailed(cashiers);
                co_return OfflineReceiptPrint::refused;
            }
            co_return OfflineReceiptPrint::printed;
        }
        if (dialogFallback) {
            co_await printWithDialog(container, build);
            co_return OfflineReceiptPrint::printed;
        }
    } catch (...) {
        Diagnostics::record(std::current_exception(), std::nullopt, kLogTag);
    }
    // Reached after a logged exception, and also when there is neither a printer nor leave to open
    // the dialog; the latter logs nothing.
    co_return OfflineReceiptPrint::failed;
}

}  // namespace tillora
