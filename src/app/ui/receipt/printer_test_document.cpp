#include "ui/receipt/printer_test_document.h"

#include "ui/receipt/kitchen_ticket.h"

namespace tillora {

namespace {

// The seam of the customer receipt document: a cashier test print goes
// through here to it.
QCoro::Task<QByteArray> testReceiptPdf(Json order, ReceiptDesign design, QString lang, qint64 widthDots)
{
    (void)order;
    (void)design;
    (void)lang;
    (void)widthDots;
    throw ReceiptDocumentUnavailable();
    co_return QByteArray();
}

}  // namespace

ReceiptDocumentUnavailable::ReceiptDocumentUnavailable()
    : std::runtime_error("The customer receipt is not part of this build yet")
{
}

QString printerTestItemName()
{
    Json name = Json::object();
    name["en"] = "Test item";
    name["ar"] = "صنف تجريبي";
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
    line["item"] = Json{{"name", toUtf8(printerTestItemName())}};
    line["note"] = "";
    line["is_takeaway"] = false;
    return Json::array({line});
}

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
    QCoro::Task<QByteArray> receipt = testReceiptPdf(printerTestOrder(texts.reference), std::move(design),
                                                     std::move(lang), printer.widthDots);
    co_return co_await std::move(receipt);
}

}  // namespace tillora
