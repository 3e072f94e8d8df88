/*
 * Supplies made-up orders and kitchen lines, and turns them into preview PDFs of a receipt design.
 * Details of the real branch replace the sample ones where they are known: branchField reads them,
 * orSample puts the sample text in place of an empty one, and pick chooses the language of the
 * built-in texts. buildDesignPreview feeds the result to the bill or the kitchen ticket builder,
 * with the fonts and sizes taken from the design.
 */
#include "ui/receipt/receipt_design_sample.h"

#include "ui/receipt/customer_receipt.h"
#include "ui/receipt/kitchen_ticket.h"
#include "ui/receipt/print_text.h"

namespace tillora {

namespace {

// The English text, or the Arabic one for an Arabic document.
struct Both {
    const char* en;
    const char* ar;
};

// Only the exact code "ar" selects Arabic; any other value, an empty one included, gives English.
// The returned pointer is one of the two given in `texts`, here string literals, so it outlives
// the temporary pair.
const char* pick(const QString& lang, Both texts)
{
    return lang == u"ar" ? texts.ar : texts.en;
}

// The text and the number are independent: `formatted` goes into both "original" and "converted",
// while `amount` goes into "original" alone and stays 0 unless it is passed. money("IQD 525", 525)
// therefore carries 525 beside its text.
Json money(const char* formatted, double amount = 0)
{
    return Json{{"original", {{"formatted", formatted}, {"amount", amount}}}, {"converted", {{"formatted", formatted}}}};
}

// A field of the branch record as text, trimmed; empty when missing. Names
// and addresses may come as translations.
QString branchField(const SampleBusiness& business, const char* key, const QString& lang)
{
    // An unknown branch and a record that is not an object both count as a missing field, so
    // callers need only one test for emptiness.
    if (!business.branch || !business.branch->is_object())
        return {};
    // Trimming here makes a field of nothing but spaces empty, which lets the sample text take
    // over in orSample and sampleBusinessName.
    return printedName(jsonMember(*business.branch, key), lang).trimmed();
}

std::string orSample(const QString& value, const char* sample)
{
    return value.isEmpty() ? std::string(sample) : toUtf8(value);
}

}  // namespace

QString sampleBusinessName(const QString& lang, const SampleBusiness& business)
{
    const QString branchName = branchField(business, "name", lang);
    if (!branchName.isEmpty())
        return branchName;
    // An unset app name is treated like a blank one, and both lead on to the built-in name.
    const QString appName = business.restaurantName.value_or(QString()).trimmed();
    if (!appName.isEmpty())
        return appName;
    return QString::fromUtf8(pick(lang, {"Acme Diner", "مطعم أكمي"}));
}

Json receiptSampleOrder(const QString& lang, const SampleBusiness& business)
{
    const QString name = sampleBusinessName(lang, business);
    // Looks a seller field up in the branch record first and uses `sample` when it is blank. It
    // captures the arguments by reference, so it must not outlive this call.
    const auto field = [&](const char* key, const char* sample) {
        return orSample(branchField(business, key, lang), sample);
    };

    Json seller = Json::object();
    seller["name"] = toUtf8(name);
    seller["legal_name"] = field("legal_name", pick(lang, {"Acme Restaurants Co.", "شركة أكمي للمطاعم"}));
    seller["vat_tin"] = field("vat_tin", "IQ-12928291");
    // The source key differs from the target here: the branch's "registration_number" becomes the
    // seller's "cr_number".
    seller["cr_number"] = field("registration_number", "TILO-13272232");
    seller["email"] = field("email", "hello@acme-diner.example");
    seller["phone"] = field("phone", "+964 770 123 4567");
    seller["address_line1"] = field("address_line1", pick(lang, {"Al-Rasheed St.", "شارع الرشيد"}));
    seller["city"] = field("city", pick(lang, {"Baghdad", "بغداد"}));
    seller["country_code"] = field("country_code", "IQ");

    Json latte = Json::object();
    latte["quantity"] = 2;
    latte["product"] = Json{{"name", pick(lang, {"Latte", "لاتيه"})}};
    latte["unit_price"] = money("IQD 3,500");
    latte["tax_total"] = money("IQD 525", 525);
    latte["total"] = money("IQD 7,000");
    latte["is_takeaway"] = true;
    latte["note"] = pick(lang, {"No sugar", "بدون سكر"});
    // The chosen option is in the "values" list and "value" is null. The kitchen sample below
    // holds its options differently, in an object keyed by "1".
    latte["options"] = Json::array({Json{{"name", pick(lang, {"Size", "الحجم"})},
                                         {"value", nullptr},
                                         {"values", Json::array({Json{{"label", pick(lang, {"Large", "كبير"})}}})}}});
    // The second line has no options and no takeaway flag, so the preview shows a plain line
    // beside a full one.
    Json burger = Json::object();
    burger["quantity"] = 1;
    burger["product"] = Json{{"name", pick(lang, {"Grilled chicken burger", "برجر دجاج مشوي"})}};
    burger["unit_price"] = money("IQD 9,000");
    burger["tax_total"] = money("IQD 0");
    burger["total"] = money("IQD 9,000");
    burger["note"] = pick(lang, {"Extra spicy", "حار جداً"});

    Json order = Json::object();
    order["id"] = 49;
    order["order_number"] = "08";
    order["reference_no"] = "ORD-2026-0049";
    order["created_at"] = "2026-06-22 05:10 PM";
    order["branch"] = Json{{"name", toUtf8(name)}};
    order["type"] = Json{{"name", pick(lang, {"Dine-in", "تناول بالمطعم"})}};
    order["table"] = Json{{"name", "5"}};
    order["floor"] = Json{{"name", pick(lang, {"Ground floor", "الطابق الأول"})}};
    order["zone"] = Json{{"name", pick(lang, {"Indoor", "القسم الداخلي"})}};
    order["cashier"] = Json{{"name", pick(lang, {"Sara", "سارة"})}};
    order["waiter"] = Json{{"name", pick(lang, {"Omar", "عمر"})}};
    order["customer"] = Json{{"name", pick(lang, {"Walk-in", "زبون عابر"})}, {"phone", "+9647701234567"}};
    order["seller"] = seller;
    order["invoices"] = Json::array(
        {Json{{"invoice_number", "INV-01-00018"}, {"pdf_url", "https://acme-diner.example/invoices/INV-01-00018.pdf"}}});
    order["products"] = Json::array({latte, burger});
    // The amounts are fixed texts that nothing adds up, so a change to one must be carried through
    // by hand: 7,000 + 9,000 = 16,000, 15% of that is 2,400, and together they make 18,400.
    order["subtotal"] = money("IQD 16,000");
    order["taxes"] = Json::array({Json{{"name", pick(lang, {"VAT 15%", "ضريبة 15%"})}, {"amount", money("IQD 2,400")}}});
    order["total"] = money("IQD 18,400");
    // The cash handed over is more than the total: 20,000 against 18,400, a difference of 1,600.
    order["payments"] =
        Json::array({Json{{"method", {{"name", pick(lang, {"Cash", "نقداً"})}}}, {"amount", money("IQD 20,000")}}});
    return order;
}

Json sampleKitchenItems(const QString& lang)
{
    Json shawarma = Json::object();
    // Kitchen lines use "qty" and "item" where the bill lines above use "quantity" and "product";
    // the two shapes are not interchangeable.
    shawarma["qty"] = 2;
    shawarma["item"] = Json{{"name", pick(lang, {"Chicken Shawarma", "شاورما دجاج"})}};
    Json size = Json::object();
    size["name"] = pick(lang, {"Size", "الحجم"});
    size["values"] = Json::array({Json{{"label", pick(lang, {"Large", "كبير"})}}});
    shawarma["options"] = Json{{"1", size}};
    shawarma["note"] = pick(lang, {"No onion", "بدون بصل"});
    shawarma["is_takeaway"] = true;
    Json fries = Json::object();
    fries["qty"] = 1;
    fries["item"] = Json{{"name", pick(lang, {"French Fries", "بطاطا مقلية"})}};
    return Json::array({shawarma, fries});
}

Json sampleOtherKitchenItems(const QString& lang)
{
    Json juice = Json::object();
    juice["qty"] = 1;
    juice["item"] = Json{{"name", pick(lang, {"Orange Juice", "عصير برتقال"})}};
    return Json::array({juice});
}

QCoro::Task<QByteArray> buildDesignPreview(ReceiptDesign design, QString lang, qint64 widthDots, bool kitchenView,
                                           SampleBusiness business)
{
    if (!kitchenView) {
        // No logo image and no tracking address: the built-in logo stands in.
        QCoro::Task<QByteArray> bill = buildReceiptPdf(receiptSampleOrder(lang, business), design, lang, widthDots);
        co_return co_await std::move(bill);
    }
    // Only the branch's own name is tried here. Unlike in sampleBusinessName, the app name is not
    // a substitute, and a blank branch name gives the generic kitchen label.
    QString station = branchField(business, "name", lang);
    if (station.isEmpty())
        station = QString::fromUtf8(pick(lang, {"Kitchen", "المطبخ"}));
    KitchenTicketOptions options;
    options.orderNo = QStringLiteral("07");
    // Handed over apart from the ticket's own lines, as what another station prepares for the same
    // order.
    options.otherItems = sampleOtherKitchenItems(lang);
    // A design without a kitchen font of its own uses the receipt font. Weight and text scale have
    // no such fallback and come straight from the kitchen settings.
    options.font = design.kitchenFont.value_or(design.font);
    options.bold = design.kitchenBold;
    options.textScale = design.kitchenTextScale;
    QCoro::Task<QByteArray> ticket =
        buildKitchenTicketPdf(sampleKitchenItems(lang), lang, QString::fromUtf8(pick(lang, {"Dine-in", "محلي"})),
                              QStringLiteral("ORD-SAMPLE"), station, widthDots, std::move(options));
    co_return co_await std::move(ticket);
}

}  // namespace tillora
