/*
 * Builds a test PDF for one printer from fixed sample data. buildPrinterTestPdf chooses the
 * document by the printer's role and fills it from printerTestItems or printerTestOrder. Both take
 * their product name from printerTestItemName, so the ticket and the receipt show the same item.
 */
#include "ui/receipt/printer_test_document.h"

#include "ui/receipt/customer_receipt.h"
#include "ui/receipt/kitchen_ticket.h"

namespace tillora {

QString printerTestItemName()
{
    Json name = Json::object();
    name["en"] = "Test item";
    name["ar"] = "صنف تجريبي";
    // The translations are returned as JSON text, so callers store a string under "name" and not a
    // nested object.
    return fromUtf8(name.dump());
}

Json printerTestOrder(const QString& reference)
{
    const Json dash = Json{{"formatted", "—"}};
    Json line = Json::object();
    line["qty"] = 1;
    line["name"] = toUtf8(printerTestItemName());
    line["total"] = dash;
    Json order = Json::object();
    order["branch"] = Json{{"name", "Corvath"}};
    order["reference_no"] = toUtf8(reference);
    order["created_at"] = "";
    order["products"] = Json::array({line});
    order["subtotal"] = dash;
    order["total"] = dash;
    return order;
}

Json printerTestItems()
{
    Json line = Json::object();
    line["qty"] = 2;
    // A kitchen line keeps its name inside "item", while the order line above has it directly
    // under "name".
    line["item"] = Json{{"name", toUtf8(printerTestItemName())}};
    line["note"] = "";
    line["is_takeaway"] = false;
    return Json::array({line});
}

// The parameters are taken by value because the coroutine may suspend: its own copies stay alive
// until the document is done.
QCoro::Task<QByteArray> buildPrinterTestPdf(ReceiptPrinter printer, ReceiptDesign design, QString lang,
                                            PrinterTestTexts texts)
{
    if (printer.role == PrinterRole::kitchen) {
        // The design's kitchen settings are left out: the defaults show the
        // printer itself.
        QCoro::Task<QByteArray> ticket = buildKitchenTicketPdf(printerTestItems(), lang, texts.orderTypeLabel,
                                                               texts.reference, printer.name, printer.widthDots);
        co_return co_await std::move(ticket);
    }
    // No logo and no tracking address: the built-in logo shows when the
    // design asks for one.
    QCoro::Task<QByteArray> receipt = buildReceiptPdf(printerTestOrder(texts.reference), std::move(design),
                                                      std::move(lang), printer.widthDots);
    co_return co_await std::move(receipt);
}

}  // namespace tillora
