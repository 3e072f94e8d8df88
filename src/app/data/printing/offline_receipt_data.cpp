/*
 * Turns the stored rows of an offline sale into the order map the receipt is printed from. The
 * checkout snapshot is read first, and its receipt part, when there is one, supplies the cashier,
 * taxes, charges and subtotal; the rows supply the rest and fill in for a missing tax list or
 * subtotal. Amounts pass through one money function, so they reach the map as finished text.
 * Stored data of the wrong shape throws and no partial map is returned.
 */
#include "data/printing/offline_receipt_data.h"

#include <cmath>
#include <functional>

#include "data/pos/offline_checkout.h"
#include "data/repositories/cloud_values.h"
#include "time/minute_stamp.h"

namespace tillora {

namespace {

// A quantity as the receipt prints it: 2.0 as 2, 0.5 as it is.
Json quantityOf(double quantity)
{
    // Whole numbers become integers because a real 2.0 would be written to JSON as 2.0. The limit
    // keeps the cast well inside the 64-bit range.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return static_cast<qint64>(quantity);
    return quantity;
}

// The offline cart's taxes or charges with each "amount" money value
// replaced by its text; every other key stays.
Json moneyRows(const Json& receipt, const char* key, const std::function<QString(double)>& money)
{
    Json rows = Json::array();
    const Json* given = presentValue(receipt, key);
    if (!given)
        return rows;
    if (!given->is_array())
        throw OfflineReceiptError(std::string("The sale's receipt \"") + key + "\" is not a list");
    for (const Json& entry : *given) {
        // The number sits two levels down: {"amount": {"amount": 1.5}}. Each step checks for an
        // object first, and a failure at either level ends in the same error.
        const Json* amount = entry.is_object() ? presentValue(entry, "amount") : nullptr;
        const Json* number = amount && amount->is_object() ? presentValue(*amount, "amount") : nullptr;
        if (!number || !number->is_number())
            throw OfflineReceiptError(std::string("An element of the sale's receipt \"") + key +
                                      "\" has no money amount");
        Json row = entry;
        // Replaces the whole inner object, so anything else it held is dropped from the row.
        row["amount"] = money(number->get<double>()).toStdString();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// A uuid starting a1b2c3d4 gives OFFLINE-A1B2C3D4. A shorter uuid is used as far as it goes, so
// buildOfflineOrderMap checks the length before it calls this.
QString offlineOrderReference(const OrderRow& row)
{
    if (row.referenceNo && !row.referenceNo->isEmpty())
        return *row.referenceNo;
    return QStringLiteral("OFFLINE-") + row.uuid.left(8).toUpper();
}

QString offlineOrderTypeLabel(const QString& type)
{
    // The comparisons are exact and case-sensitive, so "Dine_In" falls through and is returned
    // unchanged.
    if (type == u"dine_in")
        return QStringLiteral("Dine-In");
    if (type == u"takeaway" || type == u"take_away")
        return QStringLiteral("Takeaway");
    if (type == u"delivery")
        return QStringLiteral("Delivery");
    if (type == u"pick_up")
        return QStringLiteral("Pick-up");
    return type;
}

Json buildOfflineOrderMap(const OrderRow& row, const std::vector<OrderItemRow>& items,
                          const std::vector<PaymentRow>& payments, const OfflineRegisterSettings& settings,
                          const QString& lang)
{
    const std::optional<Json> snapshot = offlineCheckoutSnapshot(row);
    // A sale with no stored checkout is fine and is built from its rows; one whose checkout does
    // not read is refused, not printed from the rows alone.
    if (row.registerCheckout && !snapshot)
        throw OfflineReceiptError("The sale's checkout snapshot is not a JSON object");
    // Points into the snapshot, which must therefore stay alive and unchanged until the map is
    // finished.
    const Json* receipt = snapshot ? presentValue(*snapshot, "receipt") : nullptr;
    if (receipt && !receipt->is_object())
        throw OfflineReceiptError("The sale's receipt is not an object");
    // Both helpers capture by reference and must not outlive this call.
    const auto money = [&](double amount) { return offlineOrderMoney(row, settings, amount, lang); };
    const auto moneyJson = [&](double amount) { return Json(money(amount).toStdString()); };

    Json order = Json::object();
    if (row.referenceNo && !row.referenceNo->isEmpty()) {
        order["reference_no"] = row.referenceNo->toStdString();
    } else {
        if (row.uuid.size() < 8)
            throw OfflineReceiptError("The sale has neither a reference nor a uuid to name it by");
        order["reference_no"] = offlineOrderReference(row).toStdString();
    }
    order["offline"] = true;
    const Json* reserved = snapshot ? presentValue(*snapshot, "reserved_order_number") : nullptr;
    // The reserved number is copied with whatever JSON type it has. Without one the key is still
    // set, to an empty text.
    order["order_number"] = reserved ? *reserved : Json("");
    order["created_at"] = localMinuteStamp(row.orderDate).toStdString();
    order["type"] = Json{{"name", offlineOrderTypeLabel(row.type).toStdString()}};
    if (const Json* cashier = receipt ? presentValue(*receipt, "cashier_name") : nullptr) {
        if (!cashier->is_string())
            throw OfflineReceiptError("The sale's cashier name is not a text");
        // An empty name leaves the key out altogether, as with customer and branch below.
        if (!cashier->get<std::string>().empty())
            order["cashier"] = Json{{"name", *cashier}};
    }
    if (row.customerName && !row.customerName->isEmpty())
        order["customer"] = Json{{"name", row.customerName->toStdString()}};
    if (settings.branchName && !settings.branchName->isEmpty())
        order["branch"] = Json{{"name", settings.branchName->toStdString()}};

    Json products = Json::array();
    for (const OrderItemRow& item : items) {
        // A line without a name is kept with an empty text, so its amounts still show on the
        // receipt.
        products.push_back(Json{{"name", item.name.value_or(QString()).toStdString()},
                                {"quantity", quantityOf(item.quantity)},
                                {"unit_price", moneyJson(item.unitPrice)},
                                {"total", moneyJson(item.total)}});
    }
    order["products"] = std::move(products);

    // Once there is a receipt, its lists decide alone: a missing "taxes" gives no tax rows even if
    // the row's taxTotal is above zero.
    if (receipt) {
        order["taxes"] = moneyRows(*receipt, "taxes", money);
        order["charges"] = moneyRows(*receipt, "charges", money);
    } else {
        // The row knows only the sum, so a taxTotal of 3 becomes a single row with an amount and
        // no name, and zero gives an empty list.
        order["taxes"] = row.taxTotal > 0 ? Json::array({Json{{"amount", moneyJson(row.taxTotal)}}}) : Json::array();
        order["charges"] = Json::array();
    }
    if (row.discount > 0)
        order["discount"] = Json{{"value", moneyJson(row.discount)}};
    const Json* subtotal = receipt ? presentValue(*receipt, "subtotal") : nullptr;
    if (subtotal && !subtotal->is_number())
        throw OfflineReceiptError("The sale's receipt subtotal is not a number");
    // The receipt's subtotal wins over the row's, while the total below comes from the row in
    // either case.
    order["subtotal"] = moneyJson(subtotal ? subtotal->get<double>() : row.subtotal);
    order["total"] = moneyJson(row.total);

    Json paid = Json::array();
    // Payments stay separate and in the given order, so two by the same method give two entries.
    for (const PaymentRow& payment : payments)
        paid.push_back(Json{{"method", payment.method.toStdString()}, {"amount", moneyJson(payment.amount)}});
    order["payments"] = std::move(paid);
    return order;
}

}  // namespace tillora
