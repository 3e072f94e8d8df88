/*
 * Checks the map that an offline receipt is printed from. It is built from the stored order row
 * with its lines and payments, the register settings, and the checkout snapshot kept as JSON text
 * in the row. The helpers make one consistent sale, which the tests then alter field by field.
 * Where the snapshot has a receipt, its cashier, subtotal, taxes, charges and money format are
 * used; otherwise the row and the settings fill in. A snapshot of the wrong shape must raise an
 * error and give no map.
 */
#include "data/printing/offline_receipt_data.h"

#include <gtest/gtest.h>

#include "support/scoped_time_zone.h"

using namespace tillora;

namespace {

// The amounts agree with each other: 13 less 1 discount plus 1.95 tax is 13.95. There is no
// reference number, so the receipt makes one from the first eight characters of the uuid, in
// capitals: OFFLINE-7F3C2A10.
OrderRow storedSale()
{
    OrderRow row;
    row.uuid = QStringLiteral("7f3c2a10-5b6e-4d1a-9c2e-0a1b2c3d4e5f");
    row.type = QStringLiteral("takeaway");
    row.currency = QStringLiteral("SAR");
    row.subtotal = 13;
    row.discount = 1;
    row.taxTotal = 1.95;
    row.total = 13.95;
    row.orderDate = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 30));
    row.customerName = QStringLiteral("Sara");
    return row;
}

// The lines add up to the row's subtotal: 2 at 3.50 is 7, and half of 12 is 6. The second line is
// left without a name on purpose, to show that it stays on the receipt with an empty one.
std::vector<OrderItemRow> storedLines()
{
    OrderItemRow tea;
    tea.name = QStringLiteral("Tea");
    tea.quantity = 2.0;
    tea.unitPrice = 3.5;
    tea.total = 7;
    OrderItemRow cake;
    cake.quantity = 0.5;
    cake.unitPrice = 12;
    cake.total = 6;
    return {tea, cake};
}

std::vector<PaymentRow> storedPayments()
{
    PaymentRow cash;
    cash.method = QStringLiteral("cash");
    cash.amount = 13.95;
    return {cash};
}

OfflineRegisterSettings registerSettings()
{
    OfflineRegisterSettings settings;
    settings.currency = QStringLiteral("SAR");
    settings.precision = 2;
    settings.branchName = QStringLiteral("Olaya Branch");
    return settings;
}

// The snapshot the register stores with a sale: its own money format ("€"
// after the number, three decimals) and the offline cart's taxes and charges.
const char* kSnapshot = R"({
  "register_id": 1, "session_id": 9, "reserved_order_number": "07", "order_number_reservation": "r-1",
  "receipt": {
    "cashier_name": "Mina", "precision": 3,
    "money_examples": {"en": ["0.00 €", "-0.00 €"], "ar": ["٠٫٠٠ €", "-٠٫٠٠ €"]},
    "subtotal": 12.5,
    "taxes": [{"name": "VAT", "rate": 15, "amount": {"amount": 1.875, "formatted": "1.875 €"}}],
    "charges": [{"name": "Delivery", "amount": {"amount": 2, "formatted": "2.000 €"}}]
  }
})";

TEST(OfflineReceiptDataTest, ASaleWithItsSnapshotGivesTheWholeMapInOrder)
{
    OrderRow row = storedSale();
    row.registerCheckout = QString::fromUtf8(kSnapshot);
    // The subtotal tells the two sources apart: the snapshot says 12.5 and the row 13, and 12.5
    // must win, while the total still comes from the row. Tax and charge amounts are formatted
    // anew from their numbers, so the stored "2.000 €" comes out as "2 €".
    const Json map = buildOfflineOrderMap(row, storedLines(), storedPayments(), registerSettings(), QStringLiteral("en"));
    const Json expected = Json::parse(R"({
      "reference_no": "OFFLINE-7F3C2A10", "offline": true, "order_number": "07", "created_at": "2025-03-14 09:05",
      "type": {"name": "Takeaway"}, "cashier": {"name": "Mina"}, "customer": {"name": "Sara"},
      "branch": {"name": "Olaya Branch"},
      "products": [{"name": "Tea", "quantity": 2, "unit_price": "3.5 €", "total": "7 €"},
                   {"name": "", "quantity": 0.5, "unit_price": "12 €", "total": "6 €"}],
      "taxes": [{"name": "VAT", "rate": 15, "amount": "1.875 €"}],
      "charges": [{"name": "Delivery", "amount": "2 €"}],
      "discount": {"value": "1 €"}, "subtotal": "12.5 €", "total": "13.95 €",
      "payments": [{"method": "cash", "amount": "13.95 €"}]
    })");
    // The texts are compared because they also show the order of the keys and how numbers are
    // written: a quantity of 2.0 must appear as 2, a difference that comparing the values would
    // let pass.
    EXPECT_EQ(map.dump(), expected.dump()) << map.dump(1);
}

// Without a snapshot receipt the rows and the register settings are all
// there is: one tax line of the row's tax total, no charges, no cashier.
TEST(OfflineReceiptDataTest, WhatEachRowGivesWithAndWithoutASnapshotReceipt)
{
    struct Case {
        const char* name;
        // Without a value the row keeps no snapshot at all, which is a different case from a
        // snapshot that has no receipt.
        std::optional<const char*> checkout;
        std::optional<QString> reference;
        QString type;
        double discount;
        double taxTotal;
        const char* expected;  // these keys of the map, as given
        std::vector<const char*> absent;
    };
    // A receipt, even one without lists, replaces the row as the source of taxes: with
    // "precision": 0 the row's 1.95 tax is not shown and taxes is empty, while 13.95 is rounded to
    // "SAR 14". A null receipt counts as none and brings the row's tax line back. An order type
    // without a name of its own, such as drive_thru, is shown as stored.
    const Case cases[] = {
        {"no snapshot", std::nullopt, std::nullopt, QStringLiteral("dine_in"), 0, 1.95,
         R"({"reference_no": "OFFLINE-7F3C2A10", "order_number": "", "type": {"name": "Dine-In"},
             "taxes": [{"amount": "SAR 1.95"}], "charges": [], "subtotal": "SAR 13"})",
         {"cashier", "discount"}},
        {"no snapshot, no tax", std::nullopt, QStringLiteral("ORD-1301"), QStringLiteral("take_away"), 0, 0,
         R"({"reference_no": "ORD-1301", "type": {"name": "Takeaway"}, "taxes": [], "charges": []})", {"discount"}},
        {"an empty reference is none", std::nullopt, QString(), QStringLiteral("delivery"), 2, 0,
         R"({"reference_no": "OFFLINE-7F3C2A10", "type": {"name": "Delivery"}, "discount": {"value": "SAR 2"}})", {}},
        {"a snapshot without a receipt", R"({"register_id": 1, "reserved_order_number": "12"})", std::nullopt,
         QStringLiteral("pick_up"), 0, 1.95,
         R"({"order_number": "12", "type": {"name": "Pick-up"}, "taxes": [{"amount": "SAR 1.95"}], "subtotal": "SAR 13"})",
         {"cashier"}},
        {"a null receipt", R"({"register_id": 1, "receipt": null})", std::nullopt, QStringLiteral("drive_thru"), 0, 1.95,
         R"({"order_number": "", "type": {"name": "drive_thru"}, "taxes": [{"amount": "SAR 1.95"}]})", {"cashier"}},
        {"a receipt without lists, an empty cashier", R"({"receipt": {"cashier_name": "", "precision": 0}})",
         std::nullopt, QStringLiteral("takeaway"), 0, 1.95,
         R"({"taxes": [], "charges": [], "subtotal": "SAR 13", "total": "SAR 14"})", {"cashier"}},
        {"a receipt whose subtotal is null", R"({"receipt": {"subtotal": null}})", std::nullopt,
         QStringLiteral("takeaway"), 0, 0, R"({"subtotal": "SAR 13"})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderRow row = storedSale();
        if (c.checkout)
            row.registerCheckout = QString::fromUtf8(*c.checkout);
        row.referenceNo = c.reference;
        row.type = c.type;
        row.discount = c.discount;
        row.taxTotal = c.taxTotal;
        const Json map = buildOfflineOrderMap(row, storedLines(), storedPayments(), registerSettings(),
                                              QStringLiteral("en"));
        const Json expected = Json::parse(c.expected);
        // A key missing from the map reads as null here, so it fails the comparison under its own
        // name and the remaining keys are still checked.
        for (const auto& [key, value] : expected.items())
            EXPECT_EQ(map.value(key, Json()), value) << key;
        for (const char* key : c.absent)
            EXPECT_FALSE(map.contains(key)) << key;
        EXPECT_EQ(map["offline"], true);
    }
}

TEST(OfflineReceiptDataTest, NamesTheBranchAndCustomerOnlyWhenKnown)
{
    OrderRow row = storedSale();
    row.customerName = QString();
    OfflineRegisterSettings settings = registerSettings();
    settings.branchName = std::nullopt;
    // Empty lines and payments keep their keys with empty lists, whereas an unknown customer or
    // branch has no key at all. An empty name counts as unknown, just like an unset one.
    const Json map = buildOfflineOrderMap(row, {}, {}, settings, QStringLiteral("en"));
    EXPECT_FALSE(map.contains("customer"));
    EXPECT_FALSE(map.contains("branch"));
    EXPECT_EQ(map["products"], Json::array());
    EXPECT_EQ(map["payments"], Json::array());
    settings.branchName = QString();
    EXPECT_FALSE(buildOfflineOrderMap(row, {}, {}, settings, QStringLiteral("en")).contains("branch"));
}

// The sale was made at 09:05 on this till's clock, whatever zone the row
// keeps its time in.
TEST(OfflineReceiptDataTest, TheTimeIsTheTillsLocalTime)
{
    // The sign in Etc zone names is reversed, so Etc/GMT-3 is three hours ahead of UTC. It has to
    // be in force before the dates below are made, because the last one is given in local time.
    const test::ScopedTimeZone riyadh("Etc/GMT-3");
    OrderRow row = storedSale();
    // The same minute in three forms: 06:05 UTC is 09:05 here, 08:05 at an offset of 7200 seconds
    // is 06:05 UTC and so again 09:05, and the local 09:05:59 shows that seconds are cut off and
    // not rounded up.
    for (const QDateTime& stored : {QDateTime(QDate(2025, 3, 14), QTime(6, 5), Qt::UTC),
                                    QDateTime(QDate(2025, 3, 14), QTime(8, 5), Qt::OffsetFromUTC, 7200),
                                    QDateTime(QDate(2025, 3, 14), QTime(9, 5, 59))}) {
        row.orderDate = stored;
        EXPECT_EQ(buildOfflineOrderMap(row, {}, {}, registerSettings(), QStringLiteral("en"))["created_at"],
                  "2025-03-14 09:05")
            << stored.toString(Qt::ISODate).toStdString();
    }
}

TEST(OfflineReceiptDataTest, ASnapshotOfTheWrongKindFailsWithItsReason)
{
    // Text that cannot be parsed and JSON that is not an object share one message. For taxes and
    // charges the number inside amount is what is required: a formatted text alone, a bare number
    // or a number written as text is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "The sale's checkout snapshot is not a JSON object"},
        {"[1, 2]", "The sale's checkout snapshot is not a JSON object"},
        {R"({"receipt": "Mina"})", "The sale's receipt is not an object"},
        {R"({"receipt": {"cashier_name": 5}})", "The sale's cashier name is not a text"},
        {R"({"receipt": {"subtotal": "12.5"}})", "The sale's receipt subtotal is not a number"},
        {R"({"receipt": {"taxes": {"name": "VAT"}}})", R"(The sale's receipt "taxes" is not a list)"},
        {R"({"receipt": {"taxes": ["VAT"]}})", R"(An element of the sale's receipt "taxes" has no money amount)"},
        {R"({"receipt": {"taxes": [{"name": "VAT", "amount": 1.5}]}})",
         R"(An element of the sale's receipt "taxes" has no money amount)"},
        {R"({"receipt": {"charges": [{"amount": {"amount": "2"}}]}})",
         R"(An element of the sale's receipt "charges" has no money amount)"},
        {R"({"receipt": {"charges": [{"amount": {"formatted": "2 €"}}]}})",
         R"(An element of the sale's receipt "charges" has no money amount)"},
    };
    for (const auto& [checkout, error] : cases) {
        SCOPED_TRACE(checkout);
        OrderRow row = storedSale();
        row.registerCheckout = QString::fromUtf8(checkout);
        try {
            buildOfflineOrderMap(row, storedLines(), storedPayments(), registerSettings(), QStringLiteral("en"));
            ADD_FAILURE() << "the map was built";
        } catch (const OfflineReceiptError& failure) {
            EXPECT_EQ(std::string(failure.what()), error);
        }
    }
    OrderRow unnamed = storedSale();
    // Four characters are too few for the eight that an offline reference takes from the uuid, so
    // building fails. Once the sale has a reference of its own, as below, the same short uuid does
    // no harm.
    unnamed.uuid = QStringLiteral("7f3c");
    EXPECT_THROW(buildOfflineOrderMap(unnamed, {}, {}, registerSettings(), QStringLiteral("en")), OfflineReceiptError);
    unnamed.referenceNo = QStringLiteral("ORD-1");
    EXPECT_EQ(buildOfflineOrderMap(unnamed, {}, {}, registerSettings(), QStringLiteral("en"))["reference_no"], "ORD-1");
}

}  // namespace
