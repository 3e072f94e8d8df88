/*
 * Prints customer receipts through the real receipt code, with a fake cloud, loopback printers, a
 * fake print dialog and a recorder for the notices a cashier would see. Cloud orders go through
 * printReceiptOnce, which loads the order unless it is handed one, tries the cashier printers and
 * remembers what was printed; force overrides that memory and sends a failed print on to the
 * dialog. Sales stored on the till go through printOfflineReceipt, which works from the database
 * row and answers with printed, refused or failed. Tests pick their printers first, since that
 * makes a new container, and then set the design or store a sale in it.
 */
#include "ui/receipt/print_receipt.h"

#include <gtest/gtest.h>

#include <QObject>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/order_endpoints.h"
#include "data/app_keys.h"
#include "data/diagnostics.h"
#include "data/local/app_database_provider.h"
#include "data/pos/offline_register.h"
#include "data/pos/printed_orders.h"
#include "data/printing/initial_printers_provider.h"
#include "data/printing/printers_provider.h"
#include "data/printing/printing_service_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "data/remote/api_exception.h"
#include "data/repositories/repository_providers.h"
#include "support/escpos_decoder.h"
#include "support/fake_os_printing.h"
#include "support/json_fixture.h"
#include "support/loopback_printer.h"
#include "support/network_printer.h"
#include "support/pdf_read_back.h"
#include "support/qr_read_back.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/test_source.h"
#include "ui/receipt/customer_receipt.h"
#include "ui/receipt/site_root.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

// Keeps only the "order" part of the fixture; language and tax invoice are set through the design
// by the tests that need them.
Json fixtureOrder(const char* folder)
{
    return test::readJsonFile(test::testSourcePath(QStringLiteral("app/ui/receipt/fixtures/receipts/%1/receipt.json")
                                                       .arg(QLatin1String(folder))))["order"];
}

// The app frame's notice area, as far as receipt printing reaches it.
class RecordedNotices final : public QObject, public NoticeArea {
public:
    // Notices are caught for as long as this object lives. The destructor takes the binding away
    // again, so the global key is not left pointing at a destroyed object.
    RecordedNotices() { tilloraMessengerKey.bind(this, this); }
    ~RecordedNotices() override { tilloraMessengerKey.unbind(this); }
    void showNotice(Notice notice) override { shown.push_back(std::move(notice)); }
    // Does nothing, so `shown` keeps growing and its size counts every notice since the test
    // began.
    void clearNotices() override {}
    std::vector<Notice> shown;
};

class PrintReceiptTest : public test::CloudClientTest {
protected:
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
        CloudClientTest::SetUp();
    }
    void TearDown() override
    {
        // Reading the provider in a test that never stored a sale would bring up a database just
        // to close it, hence the flag. The pointer is taken before the container goes, and the
        // container goes before the close, so nothing in it can still use the database by then.
        if (usedDatabase) {
            auto database = container->read(appDatabaseProvider);
            container.reset();
            test::runTask(database->sql().close());
        }
        Diagnostics::resetForTesting();
    }

    // Read when a container is made, so both members must hold their values before makeContainer
    // is called.
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides;
        overrides.push_back(initialPrintersProvider.overrideWithValue(printers));
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        return overrides;
    }
    void usePrinters(std::vector<ReceiptPrinter> list)
    {
        printers = std::move(list);
        makeContainer(cloud.apiBaseUrl());
    }
    // The order as the cloud keeps it (its id is the cloud's), shown whole.
    void keepOrder(const Json& order) { orderId = order_state::addOrder(cloud.state(), order)["id"]; }
    QString orderPath() const { return QStringLiteral("orders/%1/show").arg(orderId.get<qint64>()); }
    // An exception from the print task comes out of runTask, which is what lets tests expect one
    // from a forced print.
    void printOnce(ReceiptPrintOptions options = {})
    {
        test::runTask(printReceiptOnce(container->weak(), orderId, std::move(options)));
    }
    // Counts only requests for the current orderId, failed ones included.
    qsizetype orderReads() const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + orderPath()).size();
    }
    // The printed set is keyed by the id's decimal text, so 301 is looked up as "301".
    bool printed() { return container->notifier(printedOrdersProvider)->has(QString::number(orderId.get<qint64>())); }
    QByteArray log() const { return folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()); }
    // Changes the design in the current container, so it comes after usePrinters, which replaces
    // the container.
    void setDesign(ReceiptDesign design) { container->notifier(receiptDesignProvider)->update(std::move(design)); }

    std::vector<ReceiptPrinter> printers;
    std::shared_ptr<test::FakeOsPrinting> os = std::make_shared<test::FakeOsPrinting>();
    RecordedNotices notices;
    // Set by storeSale; tells TearDown there is a database to close.
    bool usedDatabase = false;
    // Tests that pass the order in hand use this id without the cloud knowing it. It is Json
    // because an order id may arrive as a number or as text.
    Json orderId = 301;
};

TEST_F(PrintReceiptTest, PrintsOncePerOrderUnlessForced)
{
    test::LoopbackPrinter desk;
    usePrinters({test::networkPrinter("Desk", desk.port())});
    keepOrder(fixtureOrder("plain_en"));
    printOnce();
    ASSERT_TRUE(desk.waitForJobs(1));
    EXPECT_EQ(orderReads(), 1);
    EXPECT_TRUE(printed());
    // The order the cloud showed, with its own uuid: the tracking link.
    EXPECT_EQ(test::readQrCodes(test::EscPosJob::decode(desk.jobs()[0]).image),
              (siteRoot(*container) + QStringLiteral("/track/7f3c2a10-5b6e-4d1a-9c2e-0a1b2c3d4e5f")).toUtf8());

    // Printed already: nothing is loaded, nothing printed, whatever form
    // the id comes in.
    printOnce();
    const qint64 id = orderId.get<qint64>();
    // The same id as text and as a floating-point number: 301 would come as "301" and 301.0. Both
    // have to find the entry made under the integer, or the customer would get a second receipt.
    test::runTask(printReceiptOnce(container->weak(), Json(std::to_string(id))));
    test::runTask(printReceiptOnce(container->weak(), Json(static_cast<double>(id))));
    // Still the counts from the first print, so none of the three calls reached the cloud or the
    // printer.
    EXPECT_EQ(orderReads(), 1);
    EXPECT_EQ(desk.connectionsAccepted(), 1);

    // A reprint with the order in hand prints without loading it.
    printOnce({.force = true, .order = fixtureOrder("plain_en")});
    ASSERT_TRUE(desk.waitForJobs(2));
    EXPECT_EQ(orderReads(), 1);
    EXPECT_TRUE(notices.shown.empty());
}

TEST_F(PrintReceiptTest, WhenNoPrinterAnswersTheCashierIsToldAndTheNextCallTriesAgain)
{
    usePrinters({test::networkPrinter("Desk", test::LoopbackPrinter::closedPort())});
    keepOrder(fixtureOrder("plain_en"));
    printOnce();
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].text, QStringLiteral("Receipt did not print — no printer answered (127.0.0.1)"));
    EXPECT_EQ(notices.shown[0].tone, NoticeTone::error);
    EXPECT_EQ(notices.shown[0].duration, std::chrono::seconds(6));
    // A failed print leaves no mark; with one, the next call would return early and the receipt
    // would never come out.
    EXPECT_FALSE(printed());
    EXPECT_TRUE(log().contains(" print to Desk (127.0.0.1)\n")) << log().toStdString();

    // The printer is back: the next call loads and prints.
    test::LoopbackPrinter desk;
    // Changes the printer in the running container. Going through usePrinters would start a new
    // one, and the retry would not meet the state the failure left behind.
    container->notifier(printersProvider)->upsert(test::networkPrinter("Desk", desk.port()));
    printOnce();
    ASSERT_TRUE(desk.waitForJobs(1));
    // The order is loaded again for the second try rather than kept from the first.
    EXPECT_EQ(orderReads(), 2);
    EXPECT_TRUE(printed());
    EXPECT_EQ(notices.shown.size(), 1u);
    // Without force a failed print ends in a notice and not in a dialog.
    EXPECT_EQ(os->dialogsShown, 0);
}

TEST_F(PrintReceiptTest, AForcedReprintThatNoPrinterTakesGoesToTheDialog)
{
    usePrinters({test::networkPrinter("Desk", test::LoopbackPrinter::closedPort())});
    // The dialog opens but reports that nothing was printed.
    os->dialogPrints = false;
    // The order was never put in the cloud; having it in hand is enough, because nothing needs
    // loading.
    printOnce({.force = true, .order = fixtureOrder("plain_en")});
    EXPECT_EQ(os->dialogsShown, 1);
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_TRUE(printed()) << "a dialog marks the order printed, whatever the user did in it";
}

TEST_F(PrintReceiptTest, FailuresAreDroppedUnlessForced)
{
    test::LoopbackPrinter desk;
    usePrinters({test::networkPrinter("Desk", desk.port())});
    keepOrder(fixtureOrder("plain_en"));
    // Two failing replies, one for each of the two prints that follow: the first is dropped in
    // silence, the second is forced and throws.
    cloud.scriptApi(QStringLiteral("GET"), orderPath(), CloudReply::json(500, Json{{"message", "Server Error"}}), 2);
    printOnce();
    EXPECT_FALSE(printed());
    // Failing to load the order is not a printer failure, so the cashier sees nothing.
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_THROW(printOnce({.force = true}), ApiException);

    // An order map the receipt can't read fails at each printer (each one
    // logged): the cashier is told, and a reprint's dialog fails to the caller.
    const Json broken = Json{{"products", "none"}};
    printOnce({.order = broken});
    EXPECT_FALSE(printed());
    EXPECT_EQ(notices.shown.size(), 1u);
    // The log entry names the printer on its first line and gives the error's own text on the
    // next.
    EXPECT_TRUE(log().contains(" print to Desk (127.0.0.1)\nThe order's \"products\" is not a list")) << log().toStdString();
    // The printer fails first, then the dialog needs the same receipt and fails the same way, this
    // time to the caller. That happens before the dialog is shown, so dialogsShown stays at 0
    // below.
    EXPECT_THROW(printOnce({.force = true, .order = broken}), ReceiptOrderError);
    EXPECT_EQ(desk.connectionsAccepted(), 0);
    EXPECT_EQ(os->dialogsShown, 0);
}

// Only kitchen printers, or none active: the dialog opens with the 80 mm
// receipt. A dialog printer is a cashier printer like any other; a system
// printer without its identifier is not reachable and is passed over.
TEST_F(PrintReceiptTest, WithoutAReachableCashierPrinterTheDialogOpens)
{
    test::LoopbackPrinter kitchen;
    // Both printers share the one port, so picking either by mistake would be seen as a
    // connection.
    auto grill = test::networkPrinter("Grill", kitchen.port());
    grill.role = PrinterRole::kitchen;
    // The narrow width on the inactive printer must not carry over: the dialog's page is checked
    // against 80 mm paper further down.
    auto off = test::networkPrinter("Desk", kitchen.port(), 384);
    off.active = false;
    usePrinters({grill, off});
    // A tax invoice of the order as the cloud shows it: seller, invoice, buyer.
    keepOrder(fixtureOrder("tax_invoice_en"));
    ReceiptDesign invoice;
    invoice.taxInvoice = true;
    setDesign(invoice);
    printOnce();
    ASSERT_EQ(os->jobs.size(), 1u);
    EXPECT_TRUE(os->jobs[0].viaDialog);
    EXPECT_EQ(os->jobs[0].jobName, QStringLiteral("Receipt"));
    const QStringList lines = test::PdfReadBack(os->jobs[0].pdf).lines();
    // Each text has to match a whole line. The tax shown is that of the line: 2 × 25.00 is 50.00
    // and carries 7.50, 1 × 12.00 carries 1.80, which is 15 percent in both.
    for (const char* expected : {"Olaya Foods LLC", "TAX INVOICE", "INV-2025-0042", "VAT/TIN 300123456700003",
                                 "Customer: Sara Ali", "2 × 25.00 · +7.50", "1 1 × 12.00 · +1.80 12.00"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << lines.join(u'\n').toStdString();
    }
    // 80 mm is 80 / 25.4 × 72, about 226.8 points.
    EXPECT_NEAR(test::PdfReadBack(os->jobs[0].pdf).pageSize().width(), 227, 0.5);
    EXPECT_TRUE(printed());
    EXPECT_EQ(kitchen.connectionsAccepted(), 0);

    ReceiptPrinter dialog = test::networkPrinter("Dialog", 0, 384);
    dialog.connection = PrinterConnection::dialog;
    dialog.host.reset();
    // The printer that can't be reached stands first in the list, so the dialog printer is used
    // only if this one is passed over rather than ending the print.
    ReceiptPrinter usb = test::networkPrinter("USB", 0);
    usb.connection = PrinterConnection::system;
    usb.host.reset();
    usePrinters({usb, dialog});
    printOnce({.order = fixtureOrder("plain_en")});
    ASSERT_EQ(os->jobs.size(), 2u);
    EXPECT_TRUE(os->jobs[1].viaDialog);
    // 162 points is 57 mm paper: 57 / 25.4 × 72 is about 161.6.
    EXPECT_NEAR(test::PdfReadBack(os->jobs[1].pdf).pageSize().width(), 162, 0.5) << "the dialog printer's own width";
    EXPECT_EQ(os->dialogsShown, 2);
}

// Two widths, each receipt laid out for its own paper, and what the printer
// draws, for a person to look at: English, Arabic and a tax invoice. The QR
// code reads off the printed bitmap.
TEST_F(PrintReceiptTest, EachPrinterGetsTheReceiptForItsWidth)
{
    test::LoopbackPrinter wide;
    test::LoopbackPrinter narrow;
    usePrinters({test::networkPrinter("Wide", wide.port(), 576), test::networkPrinter("Narrow", narrow.port(), 384)});
    struct Case {
        const char* fixture;
        const char* lang;
        bool taxInvoice;
        const char* picture;
    };
    const Case cases[] = {{"plain_en", "en", false, "receipt_en"},
                          {"plain_ar", "ar", false, "receipt_ar"},
                          {"tax_invoice_en", "en", true, "receipt_tax_invoice_en"},
                          {"tax_invoice_ar", "ar", true, "receipt_tax_invoice_ar"}};
    std::size_t jobs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A fresh design for each case, so the tax invoice setting of one does not leak into the
        // next.
        ReceiptDesign design;
        design.language = QString::fromLatin1(c.lang);
        design.taxInvoice = c.taxInvoice;
        setDesign(design);
        // All four cases print under the same order id, so without force only the first would come
        // out.
        printOnce({.force = true, .order = fixtureOrder(c.fixture)});
        ++jobs;
        // Jobs add up over the cases, and waiting for the running total makes sure back() is this
        // case's receipt and not the previous one.
        ASSERT_TRUE(wide.waitForJobs(jobs));
        ASSERT_TRUE(narrow.waitForJobs(jobs));
        const auto wideJob = test::EscPosJob::decode(wide.jobs().back());
        const auto narrowJob = test::EscPosJob::decode(narrow.jobs().back());
        EXPECT_EQ(wideJob.image.width(), 576);
        EXPECT_EQ(narrowJob.image.width(), 384);
        // A loose lower bound: 576 dots hold more on a line than 384, so the wide receipt may be
        // shorter, but not half the height or less.
        EXPECT_GT(wideJob.image.height(), narrowJob.image.height() / 2);
        // The order's tracking link on the restaurant's site.
        EXPECT_EQ(test::readQrCodes(wideJob.image),
                  (siteRoot(*container) + QStringLiteral("/track/7f3c2a10-5b6e-4d1a-9c2e-0a1b2c3d4e5f")).toUtf8());
        test::saveImage(wideJob.image, QString::fromLatin1(c.picture));
        test::saveImage(narrowJob.image, QString::fromLatin1(c.picture) + QStringLiteral("_57mm"));
    }
}

// Adds a sale stored in the till's own database to the printers, notices and dialog of the base
// fixture. There is no cloud order here, so the print works from the returned row.
class PrintOfflineReceiptTest : public PrintReceiptTest {
protected:
    // Call it after usePrinters: the sale goes into the current container's database, and that is
    // the one TearDown closes.
    OrderRow storeSale(Json checkout)
    {
        // Set before anything touches the database, so TearDown closes it even if a step below
        // throws.
        usedDatabase = true;
        OfflineRegisterSettings settings;
        settings.currency = QStringLiteral("SAR");
        settings.branchName = QStringLiteral("Olaya Branch");
        // The receipt takes its branch name from these saved settings; the sale carries only a
        // branch id.
        RegisterCacheStore().save(settings);
        NewSale sale;
        sale.type = QStringLiteral("take_away");
        sale.status = QStringLiteral("completed");
        sale.branchId = 1;
        sale.currency = QStringLiteral("SAR");
        // The figures agree with each other: 2 × 3.5 is 7, plus 1.05 tax makes 8.05, which the
        // cash tender pays exactly.
        sale.taxTotal = 1.05;
        sale.total = 8.05;
        sale.lines = {NewSaleLine{std::nullopt, QStringLiteral("Tea"), 2, 3.5, 1.05}};
        sale.tenders = {NewSaleTender{QStringLiteral("cash"), 8.05, QStringLiteral("SAR")}};
        sale.checkout = std::move(checkout);
        return test::runTask(container->read(orderRepositoryProvider)->createSale(std::move(sale)));
    }
};

TEST_F(PrintOfflineReceiptTest, PrintsTheStoredSaleFromItsRows)
{
    // No printers at all, so the default dialog fallback is the only way for the receipt to come
    // out.
    usePrinters({});
    const OrderRow row = storeSale(Json::parse(R"({"register_id": 1, "receipt": {"cashier_name": "Mina", "subtotal": 7,
        "taxes": [{"name": "VAT", "amount": {"amount": 1.05}}]}})"));
    EXPECT_EQ(test::runTask(printOfflineReceipt(container->weak(), row)), OfflineReceiptPrint::printed)
        << "the print dialog opened";
    ASSERT_EQ(os->jobs.size(), 1u);
    const QStringList lines = test::PdfReadBack(os->jobs[0].pdf).lines();
    // The reference is built from the first eight characters of the row's uuid in capitals: one
    // starting 7f3c2a10 would read OFFLINE-7F3C2A10.
    const QString reference = QStringLiteral("Reference OFFLINE-") + row.uuid.left(8).toUpper();
    // The stored "take_away" is shown as Takeaway. Cashier, subtotal and VAT come from the
    // "receipt" part of the checkout, the total and the tender from the sale itself. Amounts drop
    // their trailing zeros here, so 7 stays "7" and 3.5 stays "3.5".
    for (const QString& expected : {QStringLiteral("Olaya Branch"), reference, QStringLiteral("Type: Takeaway"),
                                    QStringLiteral("Cashier: Mina"), QStringLiteral("2 Tea"),
                                    QStringLiteral("2 × 3.5"), QStringLiteral("Subtotal 7"),
                                    QStringLiteral("VAT 1.05"), QStringLiteral("TOTAL SAR 8.05"),
                                    QStringLiteral("cash 8.05")}) {
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << lines.join(u'\n').toStdString();
    }
    EXPECT_TRUE(test::readQrCodes(test::PdfReadBack(os->jobs[0].pdf).page(203)).isEmpty())
        << "a sale the cloud does not know yet has no QR code";
    EXPECT_TRUE(container->read(printedOrdersProvider).empty()) << "the print-once set is for cloud orders";

    // Without the dialog to fall back on (after a sale at the register),
    // nothing at all.
    EXPECT_EQ(test::runTask(printOfflineReceipt(container->weak(), row, /*dialogFallback=*/false)),
              OfflineReceiptPrint::failed);
    // The one dialog is from the first print; the second call added none.
    EXPECT_EQ(os->dialogsShown, 1);
    EXPECT_TRUE(notices.shown.empty());
}

TEST_F(PrintOfflineReceiptTest, WhenEveryPrinterRefusesTheCashierIsTold)
{
    test::LoopbackPrinter desk;
    // Both refuse from the same address. The notice lists it twice, because printers are named one
    // by one and equal hosts are not merged.
    usePrinters({test::networkPrinter("Desk", test::LoopbackPrinter::closedPort()),
                 test::networkPrinter("Bar", test::LoopbackPrinter::closedPort())});
    const OrderRow row = storeSale(Json{{"register_id", 1}});
    // Refused means there were printers and none took the receipt; the cashier gets the notice
    // even though the dialog fallback is off.
    EXPECT_EQ(test::runTask(printOfflineReceipt(container->weak(), row, false)), OfflineReceiptPrint::refused);
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].text,
              QStringLiteral("Receipt did not print — no printer answered (127.0.0.1, 127.0.0.1)"));
    EXPECT_EQ(os->dialogsShown, 0);

    // Desk still refuses after this. One printer taking the receipt is enough for the answer to be
    // printed and for no further notice.
    container->notifier(printersProvider)->upsert(test::networkPrinter("Bar", desk.port()));
    EXPECT_EQ(test::runTask(printOfflineReceipt(container->weak(), row, false)), OfflineReceiptPrint::printed);
    ASSERT_TRUE(desk.waitForJobs(1));
    EXPECT_EQ(notices.shown.size(), 1u) << "one printer took it";
    test::saveImage(test::EscPosJob::decode(desk.jobs()[0]).image, QStringLiteral("receipt_offline"));
}

// The rows can't give a receipt: nothing is printed or shown, and the log
// says why.
TEST_F(PrintOfflineReceiptTest, ASaleThatCantBeReadIsLogged)
{
    test::LoopbackPrinter desk;
    usePrinters({test::networkPrinter("Desk", desk.port())});
    // A number where the cashier's name belongs. Storing the sale does not check it, so the error
    // appears only when the receipt is made from the row.
    const OrderRow row = storeSale(Json::parse(R"({"register_id": 1, "receipt": {"cashier_name": 7}})"));
    // The dialog fallback is on here and still does not open, because without a readable sale
    // there is no receipt to show in it.
    EXPECT_EQ(test::runTask(printOfflineReceipt(container->weak(), row)), OfflineReceiptPrint::failed);
    EXPECT_EQ(desk.connectionsAccepted(), 0);
    EXPECT_EQ(os->dialogsShown, 0);
    EXPECT_TRUE(notices.shown.empty());
    // The entry's first line ends in "receipt" and names no printer: the failure comes before any
    // printer is tried, unlike the " print to Desk" entries for cloud orders.
    EXPECT_TRUE(log().contains(" receipt\n")) << log().toStdString();
    EXPECT_TRUE(log().contains("The sale's cashier name is not a text")) << log().toStdString();
}

TEST(ReceiptPrintFailedMessageTest, NamesEachPrinterByHostElseName)
{
    ReceiptPrinter network = test::networkPrinter("Desk", 9100);
    network.host = QStringLiteral("192.168.1.50");
    ReceiptPrinter dialog = test::networkPrinter("Office dialog", 0);
    dialog.host.reset();
    // Neither host nor name, so there is nothing to call this printer by and it is left out of the
    // list.
    ReceiptPrinter blank = test::networkPrinter("", 0);
    blank.host.reset();
    EXPECT_EQ(receiptPrintFailedMessage({network, dialog, blank}),
              QStringLiteral("Receipt did not print — no printer answered (192.168.1.50, Office dialog)"));
    // When no printer can be named the brackets go as well, and the text is the same as for an
    // empty list.
    EXPECT_EQ(receiptPrintFailedMessage({blank}), QStringLiteral("Receipt did not print — no printer answered"));
    EXPECT_EQ(receiptPrintFailedMessage({}), QStringLiteral("Receipt did not print — no printer answered"));
}

}  // namespace
