#pragma once

#include <vector>

#include "app/ui/pos/register_cart_fixture.h"
#include "cloud/kitchen_endpoints.h"
#include "cloud/order_endpoints.h"
#include "data/diagnostics.h"
#include "data/sync/manual_offline.h"
#include "data/printing/initial_printers_provider.h"
#include "data/printing/printers_provider.h"
#include "data/printing/printing_service_provider.h"
#include "support/fake_os_printing.h"
#include "support/loopback_printer.h"
#include "support/network_printer.h"
#include "support/pdf_read_back.h"
#include "ui/screens/pos_orders_screen/pay_dialog.h"

namespace tillora::test {

// A printer the operating system drives: its jobs land in FakeOsPrinting as PDF.
inline ReceiptPrinter systemPrinter(const char* id, const char* name, PrinterRole role)
{
    ReceiptPrinter printer;
    printer.id = QString::fromLatin1(id);
    printer.name = QString::fromLatin1(name);
    printer.role = role;
    printer.connection = PrinterConnection::system;
    printer.host.reset();
    printer.printerUrl = QString::fromLatin1(id) + QStringLiteral("-usb");
    return printer;
}

// The register with a cashier printer ("Desk") and a kitchen station
// ("Kitchen", the back office's kitchen that lists no categories, so it takes
// every item), both printing through the operating system.
class CheckoutTest : public RegisterCartTest {
protected:
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
        RegisterCartTest::SetUp();
    }
    void TearDown() override
    {
        RegisterCartTest::TearDown();
        Diagnostics::resetForTesting();
    }
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides = RegisterCartTest::extraOverrides();
        overrides.push_back(initialPrintersProvider.overrideWithValue(printers));
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        return overrides;
    }
    void usePrinters(std::vector<ReceiptPrinter> list)
    {
        runTask(container->notifier(printersProvider)->commit(std::move(list)));
    }

    // The PDF lines of every job that reached the printer `id` ("desk", "kitchen").
    std::vector<QStringList> jobsAt(const char* id) const
    {
        std::vector<QStringList> found;
        for (const auto& job : os->jobs) {
            if (job.printerId == QString::fromLatin1(id) + QStringLiteral("-usb"))
                found.push_back(PdfReadBack(job.pdf).lines());
        }
        return found;
    }
    PayDialog* payDialog() const { return qobject_cast<PayDialog*>(host->topPanel()); }
    std::optional<QString> noticeText() const
    {
        const auto& shown = host->notices()->current();
        return shown ? std::optional<QString>(shown->text) : std::nullopt;
    }
    bool waitForNotice(const QString& text)
    {
        return waitUntil([&] { return noticeText() == text; });
    }
    qsizetype orderPosts() const
    {
        return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/") + controllerToken).size();
    }
    // Remembers the cart token orders go out under.
    void noteToken() { controllerToken = controller()->cartToken(); }
    // Waits until the panel's submission has ended.
    bool submissionEnded()
    {
        return waitUntil([&] { return !totals()->isBusy(); });
    }
    // Switches working offline on and waits for the register built from its caches.
    void goOffline()
    {
        container->notifier(manualOfflineProvider)->toggle();
        ASSERT_TRUE(waitUntil([&] {
            const auto& value = container->read(posControllerProvider);
            return value.isData() && value.valueOrNull()->offline && screen->view() == PosScreen::View::selling;
        }));
        menuShown();
    }

    std::vector<ReceiptPrinter> printers{systemPrinter("desk", "Desk", PrinterRole::cashier),
                                         systemPrinter(cloud::kitchens::kPastryDevice, "Kitchen", PrinterRole::kitchen)};
    std::shared_ptr<FakeOsPrinting> os = std::make_shared<FakeOsPrinting>();
    QString controllerToken;
};

}  // namespace tillora::test
