#include "ui/receipt/customer_receipt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "support/json_fixture.h"
#include "support/pdf_read_back.h"
#include "support/qr_read_back.h"
#include "support/run_task.h"
#include "support/test_source.h"

using namespace tillora;

namespace {

QString fixturesRoot()
{
    return test::testSourcePath(QStringLiteral("app/ui/receipt/fixtures/receipts"));
}

QString text(const Json& value)
{
    return value.is_string() ? fromUtf8(value.get<std::string>()) : QString();
}

// A logo the restaurant could have uploaded: wider than high, two colours.
QImage uploadedLogo()
{
    QImage logo(240, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.fillRect(QRect(20, 10, 200, 60), Qt::black);
    return logo;
}

// A receipt as a fixture's "receipt.json" describes it: the order map, the
// design's stored keys, the language, the printer's dots, the site root and
// whether the restaurant uploaded a logo.
QByteArray buildFromFixture(const Json& receipt)
{
    ReceiptExtras extras;
    extras.trackBaseUrl = text(receipt["track_base_url"]);
    if (receipt.value("uploaded_logo", false))
        extras.logo = uploadedLogo();
    return test::runTask(buildReceiptPdf(receipt["order"], ReceiptDesign::fromJson(receipt["design"]),
                                         text(receipt["lang"]), receipt["width_dots"].get<qint64>(), extras));
}

QByteArray minimalReceipt(Json order, ReceiptDesign design = {}, QString lang = QStringLiteral("en"),
                          qint64 widthDots = 576)
{
    design.showLogo = false;
    return test::runTask(buildReceiptPdf(std::move(order), design, lang, widthDots));
}

// Each folder holds "receipt.json" and "expected.json": the page size in
// points, the text read back line by line, the height of the box round
// chosen texts (which tells their sizes apart), and what the QR code on the
// page reads (null: none).
TEST(CustomerReceiptTest, ReceiptsFromFixtureFolders)
{
    const QDir root(fixturesRoot());
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(cases.isEmpty()) << root.path().toStdString();
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const Json expected = test::readJsonFile(root.filePath(name + QStringLiteral("/expected.json")));
        const test::PdfReadBack receipt(buildFromFixture(test::readJsonFile(root.filePath(name + QStringLiteral("/receipt.json")))));
        ASSERT_TRUE(receipt.loaded());
        EXPECT_EQ(receipt.pages(), 1);
        EXPECT_NEAR(receipt.pageSize().width(), expected["page_width"].get<double>(), 0.5);
        EXPECT_NEAR(receipt.pageSize().height(), expected["page_height"].get<double>(), 1.0);
        EXPECT_EQ(receipt.linesJson(), expected["lines"]) << receipt.linesJson().dump(1);
        const Json heights = expected.value("heights", Json::object());
        for (const auto& [needle, height] : heights.items()) {
            const auto measured = receipt.heightOf(fromUtf8(needle));
            ASSERT_TRUE(measured.has_value()) << needle;
            EXPECT_NEAR(*measured, height.get<double>(), 0.3) << needle;
        }
        // Read as a phone reads it off paper of the printer's resolution.
        const QByteArray qr = test::readQrCodes(receipt.page(203));
        EXPECT_EQ(qr.toStdString(), expected["qr"].is_string() ? expected["qr"].get<std::string>() : std::string());
    }
}

TEST(CustomerReceiptTest, ThePageIsTheRollOfThePrintersWidth)
{
    const std::pair<qint64, double> widths[] = {{420, 162}, {421, 227}, {576, 227}, {384, 162}, {0, 162}};
    for (const auto& [dots, points] : widths) {
        const test::PdfReadBack receipt(minimalReceipt(Json::object(), {}, QStringLiteral("en"), dots));
        EXPECT_NEAR(receipt.pageSize().width(), points, 0.5) << dots;
    }
}

// The stamp is split at every single blank: the date, then the rest.
TEST(CustomerReceiptTest, CreatedAtGivesTheDateAndTheTime)
{
    struct Case {
        Json createdAt;
        const char* date;
        const char* time;  // nullptr: no Time line
    };
    const Case cases[] = {
        {"2025-03-14 18:05", "2025-03-14", "18:05"},
        {"2025-03-14 06:05 PM", "2025-03-14", "06:05 PM"},
        {"2025-03-14T18:05:00Z", "2025-03-14T18:05:00Z", nullptr},
        {"2025-03-14", "2025-03-14", nullptr},
        {"2025-03-14  18:05", "2025-03-14", "18:05"},  // two blanks: an empty piece, then the time
        {20250314, "20250314", nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createdAt.dump());
        // Read without blanks and line ends: a long stamp wraps in its column.
        const QString page = test::PdfReadBack(minimalReceipt(Json{{"created_at", c.createdAt}}))
                                 .lines()
                                 .join(QString())
                                 .remove(u' ');
        const QString date = c.date ? QStringLiteral("Date:") + QString::fromLatin1(c.date).remove(u' ') : QString();
        const QString time = c.time ? QStringLiteral("Time:") + QString::fromLatin1(c.time).remove(u' ') : QString();
        EXPECT_EQ(page.contains(QStringLiteral("Date:")), c.date != nullptr) << page.toStdString();
        EXPECT_EQ(page.contains(QStringLiteral("Time:")), c.time != nullptr) << page.toStdString();
        if (c.date)
            EXPECT_TRUE(page.contains(date + (c.time ? time : QStringLiteral("Qty")))) << page.toStdString();
    }
}

// A value of the wrong kind fails the whole document with an error that
// says which.
TEST(CustomerReceiptTest, AValueOfTheWrongKindFailsTheReceipt)
{
    const Json product = Json::parse(R"({"name": "Tea", "quantity": 1, "total": "SAR 3"})");
    struct Case {
        const char* order;
        const char* error;
    };
    const Case cases[] = {
        {R"({"products": {"name": "Tea"}})", R"(The order's "products" is not a list)"},
        {R"({"products": [{"name": "Tea"}, "Cake"]})", R"(Element 2 of the order's "products" is not an object)"},
        {R"({"taxes": "VAT"})", R"(The order's "taxes" is not a list)"},
        {R"({"charges": [3]})", R"(Element 1 of the order's "charges" is not an object)"},
        {R"({"payments": {"cash": 3}})", R"(The order's "payments" is not a list)"},
        {R"({"payments": [null]})", R"(Element 1 of the order's "payments" is not an object)"},
        {R"({"invoices": "INV-1"})", R"(The order's "invoices" is not a list)"},
        {R"({"invoices": [{"invoice_number": "INV-1"}, 2]})", R"(Element 2 of the order's "invoices" is not an object)"},
        {R"({"discount": "SAR 5"})", R"(The order's "discount" is not an object)"},
        {R"({"discount": []})", R"(The order's "discount" is not an object)"},
        {R"({"products": [{"name": "Tea", "note": 5}]})", R"(The "note" of product 1 is not a text)"},
        {R"({"products": [{"name": "Tea"}, {"note": ["x"]}]})", R"(The "note" of product 2 is not a text)"},
        {R"({"products": [{"tax_total": {"amount": "1.50"}}]})", "The tax amount of product 1 is not a number"},
        {R"({"products": [{"tax_total": {"original": {"amount": true}, "amount": 1}}]})",
         "The tax amount of product 1 is not a number"},
        {R"({"products": [{"options": {"a": {"values": {"label": "Large"}}}}]})",
         R"(The "values" of option 1 of product 1 are not a list)"},
        {R"({"products": [{"options": [{"values": []}, {"values": "Hot"}]}]})",
         R"(The "values" of option 2 of product 1 are not a list)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Json order = Json::parse(c.order);
        try {
            minimalReceipt(order);
            ADD_FAILURE() << "the receipt was built";
        } catch (const ReceiptOrderError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
    // The same keys with null, or of the kinds they should be, print.
    for (const char* fine : {R"({"products": null, "taxes": null, "discount": null, "invoices": []})",
                             R"({"products": [{"note": null, "tax_total": {"amount": null}, "options": "none"}]})",
                             R"({"products": [{"tax_total": "SAR 1", "options": [{"values": null}]}]})"}) {
        EXPECT_FALSE(minimalReceipt(Json::parse(fine)).isEmpty()) << fine;
    }
    EXPECT_FALSE(minimalReceipt(Json{{"products", Json::array({product})}}).isEmpty());
}

}  // namespace
