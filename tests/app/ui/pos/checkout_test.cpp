// The register's checkout driven as a cashier would, against the stand-in
// over TCP and the fake OS printing: pay and fire with the pay dialog while
// the order is created, sending to the kitchen, holding an edited order,
// selling offline, the customer and zone questions, and what the flow does
// with refusals and kitchen printers that fail after the order is saved.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/ui/pos/checkout_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/cart_endpoints.h"
#include "data/pos/pos_selected_table.h"
#include "ui/cart/cart_controller.h"
#include "ui/pos/delivery_zone_dialog.h"
#include "ui/pos/pos_actions.h"
#include "ui/screens/customer_picker_dialog.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

const QString kOrders = QStringLiteral("/api/v1/orders/");

class CheckoutFlowTest : public test::CheckoutTest {
protected:
    // The register with a burger and a water rung up and in the cloud cart.
    void sellBurgerAndWater()
    {
        openScreen();
        menuShown();
        noteToken();
        ringUp(1);
        ringUp(3);
    }
    Json lastOrder() { return cloud::order_state::orders(cloud.state()).back(); }
    QString lastOrderId() { return QString::number(lastOrder()["id"].get<qint64>()); }
    static bool contains(const std::vector<QStringList>& jobs, const QString& line)
    {
        for (const QStringList& job : jobs) {
            if (job.contains(line))
                return true;
        }
        return false;
    }
    void setType(const char* type)
    {
        container->notifier(posOrderTypeProvider)->set(QString::fromLatin1(type));
        test::runTask(controller()->setOrderType(QString::fromLatin1(type)));
        sent();
    }
};

// Pay & Fire online: the dialog opens while the order is created and waits
// for it; the tickets print as soon as the cloud made the order; Enter pays
// the due in cash, the payment is posted and the receipt prints.
TEST_F(CheckoutFlowTest, PayAndFireOnlineTakesTheTenderAndPrintsTicketAndReceipt)
{
    sellBurgerAndWater();
    test::typeText(totals()->notesField(), QStringLiteral("no onions"));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/{token}"), cloud::CloudReply().after(1s).afterTheRoute());
    tap(totals()->payButton());
    ASSERT_TRUE(test::waitUntil([&] { return payDialog() != nullptr; }));
    PayDialog* dialog = payDialog();
    EXPECT_EQ(dialog->view(), PayDialog::View::loading) << "open while the order is being created";
    EXPECT_TRUE(totals()->isBusy());
    EXPECT_FALSE(totals()->payButton()->isEnabled());
    QTest::mouseClick(host->openPanels().back()->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(payDialog(), dialog) << "a tap beside it does not close the checkout's dialog";

    // The order reaches the cloud, which answers a second later.
    ASSERT_TRUE(test::waitUntil([&] { return orderPosts() == 1; }));
    EXPECT_EQ(dialog->view(), PayDialog::View::loading);
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->view() == PayDialog::View::loaded; }));
    const Json order = lastOrder();
    EXPECT_EQ(order["notes"], "no onions");
    EXPECT_EQ(dialog->entry().due(), order["grand_total"]["amount"].get<double>());
    // The tickets went beside the dialog, and the notes went with the saved order.
    ASSERT_TRUE(test::waitUntil([&] { return jobsAt(cloud::kitchens::kPastryDevice).size() == 1; }));
    const QStringList ticket = jobsAt(cloud::kitchens::kPastryDevice)[0];
    EXPECT_TRUE(ticket.contains(QStringLiteral("1 Classic Burger"))) << ticket.join(u'\n').toStdString();
    EXPECT_TRUE(ticket.contains(QStringLiteral("1 Water"))) << ticket.join(u'\n').toStdString();
    EXPECT_TRUE(totals()->notesField()->toPlainText().isEmpty());

    QTest::keyClick(dialog, Qt::Key_Return);
    const QString id = lastOrderId();
    ASSERT_TRUE(waitForNotice(QStringLiteral("Order ") + id + QStringLiteral(" paid \u2713"))) << noticeText().value_or("-").toStdString();
    const auto payments = cloud.requestsTo(QStringLiteral("POST"), kOrders + id + QStringLiteral("/payments"));
    ASSERT_EQ(payments.size(), 1);
    const Json body = Json::parse(payments[0].body.toStdString());
    EXPECT_EQ(body["payment_mode"], "full");
    EXPECT_EQ(body["with_print"], true);
    EXPECT_EQ(body["payments"][0]["method"], "cash");
    EXPECT_EQ(body["payments"][0]["amount"], order["grand_total"]["amount"]);
    EXPECT_EQ(body["change_return"], 0.0);
    EXPECT_EQ(cloud::order_state::find(cloud.state(), id.toStdString())->value("payments", Json::array()).size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return jobsAt("desk").size() == 1; }));
    // The receipt of this order as the cloud shows it, with its cash tender.
    const QStringList receipt = jobsAt("desk")[0];
    const Json paidOrder = *cloud::order_state::find(cloud.state(), id.toStdString());
    EXPECT_TRUE(receipt.contains(QStringLiteral("Reference ") + jsonText(paidOrder["reference_no"]))) << receipt.join(u'\n').toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("1 1 \u00D7 9.50 9.50"))) << receipt.join(u'\n').toStdString();
    EXPECT_TRUE(receipt.filter(QRegularExpression(QStringLiteral("^Cash \\d"))).size() == 1) << receipt.join(u'\n').toStdString();
    EXPECT_TRUE(submissionEnded());
    EXPECT_EQ(orderPosts(), 1) << "one order";
}

// Closing the checkout's dialog leaves the order created and unpaid.
TEST_F(CheckoutFlowTest, ClosingThePayDialogLeavesThePaymentPending)
{
    sellBurgerAndWater();
    tap(totals()->payButton());
    ASSERT_TRUE(test::waitUntil([&] { return payDialog() && payDialog()->view() == PayDialog::View::loaded; }));
    tap(payDialog()->closeButton());
    const QString expected = QStringLiteral("Order ") + lastOrderId() + QStringLiteral(" created \u2014 payment pending");
    ASSERT_TRUE(waitForNotice(expected)) << noticeText().value_or("-").toStdString();
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::pending);
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), kOrders + lastOrderId() + QStringLiteral("/payments")).isEmpty());
    EXPECT_TRUE(jobsAt("desk").empty()) << "no receipt";
    EXPECT_TRUE(submissionEnded());
}

// A refused payment is told with "Payment"; the order stays, nothing prints.
TEST_F(CheckoutFlowTest, AFailedPaymentIsToldAndNotTriedAgain)
{
    sellBurgerAndWater();
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/{order}/payments"),
                    cloud::CloudReply::invalid("payments", "The card was declined."));
    tap(totals()->payButton());
    ASSERT_TRUE(test::waitUntil([&] { return payDialog() && payDialog()->view() == PayDialog::View::loaded; }));
    QTest::keyClick(payDialog(), Qt::Key_Return);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Payment(http, 422): The card was declined.")))
        << noticeText().value_or("-").toStdString();
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), kOrders + lastOrderId() + QStringLiteral("/payments")).size(), 1);
    EXPECT_TRUE(jobsAt("desk").empty());
    EXPECT_TRUE(submissionEnded());
}

TEST_F(CheckoutFlowTest, SendToKitchenSavesPrintsAndClearsTheNotesAndTable)
{
    sellBurgerAndWater();
    setType("dine_in");
    container->notifier(posSelectedTableProvider)->select(Json{{"id", 1}, {"name", "T1"}});
    test::typeText(totals()->notesField(), QStringLiteral("birthday"));
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    const QString id = lastOrderId();
    EXPECT_EQ(noticeText(), QStringLiteral("Order ") + id + QStringLiteral(" sent to kitchen \u2713"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::success);
    EXPECT_EQ(lastOrder()["table"]["id"], 1) << "the dine-in table goes with the order";
    ASSERT_EQ(jobsAt(cloud::kitchens::kPastryDevice).size(), 1u);
    const QStringList ticket = jobsAt(cloud::kitchens::kPastryDevice)[0];
    EXPECT_TRUE(ticket.contains(QStringLiteral("Dine-In \u00B7 Table T1"))) << ticket.join(u'\n').toStdString();
    EXPECT_TRUE(totals()->notesField()->toPlainText().isEmpty());
    EXPECT_FALSE(container->read(posSelectedTableProvider));
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in")) << "the order type stays";
    EXPECT_TRUE(jobsAt("desk").empty()) << "no receipt without payment";
}

// The mend: a station that refuses after the save is a printing problem told
// beside the saved order, and the order is not sent again.
TEST_F(CheckoutFlowTest, AKitchenThatFailsAfterTheSaveIsToldBesideTheSavedOrder)
{
    struct Case {
        const char* name;
        std::vector<ReceiptPrinter> stations;
        const char* problem;
    };
    const Case cases[] = {
        {"a station refuses",
         {test::networkPrinter(cloud::kitchens::kPastryDevice, test::LoopbackPrinter::closedPort())},
         "The kitchen ticket did not print at: kitchen-pastry"},
        {"no station prints the items",
         {[] {
             auto grill = test::networkPrinter(cloud::kitchens::kGrillDevice, test::LoopbackPrinter::closedPort());
             grill.role = PrinterRole::kitchen;
             return grill;
         }()},
         "No kitchen printer prints: 1 \u00D7 Classic Burger, 1 \u00D7 Water"},
    };
    sellBurgerAndWater();
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ReceiptPrinter> list = c.stations;
        for (ReceiptPrinter& station : list)
            station.role = PrinterRole::kitchen;
        list.push_back(test::systemPrinter("desk", "Desk", PrinterRole::cashier));
        usePrinters(list);
        if (!first) {
            ringUp(1);
            ringUp(3);
        }
        first = false;
        noteToken();
        const qsizetype before = orderPosts();
        tap(totals()->sendButton());
        ASSERT_TRUE(submissionEnded());
        const QString expected = QStringLiteral("Order ") + lastOrderId() + QStringLiteral(" sent to kitchen \u2713\n") +
                                 QString::fromUtf8(c.problem);
        EXPECT_EQ(noticeText(), expected);
        EXPECT_EQ(host->notices()->current()->tone, NoticeTone::pending);
        EXPECT_EQ(orderPosts(), before + 1) << "sent once";
        ASSERT_TRUE(test::waitUntil([&] { return !state().cartMap().hasLines(); }))
            << "the order is saved: the register starts a new one";
        EXPECT_FALSE(totals()->sendButton()->isEnabled()) << "nothing left to send again";
    }
}

// Holding an order being edited goes through the submission: the cloud keeps
// it, no ticket prints.
TEST_F(CheckoutFlowTest, HoldingAnEditedOrderSavesItWithoutTickets)
{
    openScreen();
    menuShown();
    const Json order = cloud::order_state::addOrder(
        cloud.state(), {{"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}}})}});
    test::runTask(controller()->beginEdit(order["id"]));
    QApplication::processEvents();
    ASSERT_FALSE(state().editOrderId.is_null());
    ringUp(3);
    tap(totals()->holdButton());
    ASSERT_TRUE(submissionEnded());
    const QString id = QString::number(order["id"].get<qint64>());
    EXPECT_EQ(noticeText(), QStringLiteral("Order ") + id + QStringLiteral(" held (pending)"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::neutral);
    EXPECT_TRUE(jobsAt(cloud::kitchens::kPastryDevice).empty());
    EXPECT_TRUE(container->read(heldCartsProvider).empty()) << "held in the cloud, not parked on the till";
}

// An edit prints only what it added: line 5 from 2 to 3 prints 1, an
// unchanged line nothing, a new line its full quantity, as an addition.
TEST_F(CheckoutFlowTest, AnEditedOrderSendsTheKitchenOnlyWhatWasAdded)
{
    openScreen();
    menuShown();
    const Json order = cloud::order_state::addOrder(
        cloud.state(), {{"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}},
                                                  {{"product_id", 3}, {"name", "Water"}, {"qty", 1}, {"unit_price", 1.0}}})}});
    test::runTask(controller()->beginEdit(order["id"]));
    QApplication::processEvents();
    ASSERT_EQ(state().items().size(), 2u);
    const QString burgerLine = jsonText(state().items()[0]["id"]);
    test::runTask(controller()->setQty(burgerLine, 3));
    ringUp(2, 2, Json{{"100", 1001}});
    sent();
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    ASSERT_EQ(jobsAt(cloud::kitchens::kPastryDevice).size(), 1u);
    const QStringList ticket = jobsAt(cloud::kitchens::kPastryDevice)[0];
    EXPECT_TRUE(ticket.contains(QStringLiteral("** ADDITION **"))) << ticket.join(u'\n').toStdString();
    EXPECT_TRUE(ticket.contains(QStringLiteral("1 Classic Burger"))) << ticket.join(u'\n').toStdString();
    EXPECT_TRUE(ticket.contains(QStringLiteral("2 Lemonade"))) << ticket.join(u'\n').toStdString();
    EXPECT_FALSE(ticket.join(u'\n').contains(QStringLiteral("Water"))) << "unchanged lines do not print again";

    // With nothing added, no ticket. The register rebuilds after a submit:
    // an edit begun before that lands would be replaced by it.
    ASSERT_TRUE(test::waitUntil([&] { return state().editOrderId.is_null(); }));
    os->jobs.clear();
    test::runTask(controller()->beginEdit(order["id"]));
    QApplication::processEvents();
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_TRUE(jobsAt(cloud::kitchens::kPastryDevice).empty());
}

// Offline, Pay & Fire stores the sale as paid and prints its receipt from the
// local rows; no pay dialog.
TEST_F(CheckoutFlowTest, OfflinePayAndFireStoresTheSaleAndPrintsItsReceipt)
{
    openScreen();
    menuShown();
    goOffline();
    ringUp(1);
    ASSERT_TRUE(totals()->payButton()->isEnabled()) << "the cached register has its session";
    tap(totals()->payButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_FALSE(payDialog());
    const std::optional<QString> uuid = controller()->offlineOrderUuid();
    ASSERT_TRUE(uuid);
    const std::optional<OrderRow> row = test::runTask(container->read(orderRepositoryProvider)->getByUuid(*uuid));
    ASSERT_TRUE(row);
    const std::optional<QString> number = controller()->orderNumber();
    const QString orderText = number ? QStringLiteral("Order ") + *number : row->referenceNo.value_or(QString());
    EXPECT_EQ(noticeText(), orderText + QStringLiteral(" paid offline \u2014 awaiting sync"));
    ASSERT_EQ(jobsAt("desk").size(), 1u) << "the receipt from the local rows";
    EXPECT_TRUE(jobsAt("desk")[0].join(u'\n').contains(QStringLiteral("Classic Burger")));
    ASSERT_EQ(jobsAt(cloud::kitchens::kPastryDevice).size(), 1u);
    EXPECT_EQ(os->dialogsShown, 0);

    // Without a receipt printer nothing prints, and no dialog opens.
    usePrinters({});
    ringUp(3);
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_TRUE(noticeText()->endsWith(QStringLiteral(" saved offline \u2014 awaiting sync")));
    EXPECT_EQ(os->dialogsShown, 0);
}

// A delivery or pick-up needs a customer; the picker is asked for one, and
// without one nothing is sent. Takeaway and holding never ask.
TEST_F(CheckoutFlowTest, DeliveryAndPickUpWithoutACustomerSubmitNothing)
{
    sellBurgerAndWater();
    int pickers = 0;
    host->setScript([&](OverlayPanel& panel) {
        if (!qobject_cast<CustomerPickerDialog*>(&panel))
            return OverlayAnswer::show();
        ++pickers;
        return OverlayAnswer::dismiss();
    });
    for (const char* type : {"delivery", "pick_up"}) {
        SCOPED_TRACE(type);
        setType(type);
        host->notices()->clearNotices();
        tap(totals()->sendButton());
        ASSERT_TRUE(waitForNotice(QStringLiteral("This order needs a customer. Select one or add a new customer.")));
        EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
        EXPECT_FALSE(totals()->isBusy()) << "busy is never set";
        EXPECT_EQ(orderPosts(), 0);
    }
    EXPECT_EQ(pickers, 2) << "the picker was asked each time";
    setType("takeaway");
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_EQ(orderPosts(), 1);
    EXPECT_EQ(pickers, 2) << "takeaway never asks";
}

// Branch 1 has two zones of its own and one of branch 2: the dialog asks,
// with the customer's zone marked; the choice sets the fee before the submit.
TEST_F(CheckoutFlowTest, TheZoneDialogAsksOnlyWhenTheBranchHasAChoice)
{
    sellBurgerAndWater();
    test::runTask(controller()->addCustomer(2));  // Rana Haddad, zone 1
    setType("delivery");
    std::vector<DeliveryZoneDialog*> asked;
    QObject::connect(host.get(), &OverlayHost::opened, host.get(), [&](OverlayPanel* panel) {
        if (auto* dialog = qobject_cast<DeliveryZoneDialog*>(panel))
            asked.push_back(dialog);
    });

    // Two zones: asked; Cancel submits nothing and leaves busy unset.
    tap(totals()->sendButton());
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 1 && asked[0]->cancelButton()->isVisible(); }));
    QApplication::processEvents();
    ASSERT_EQ(asked[0]->cards().size(), 2u);
    EXPECT_EQ(asked[0]->cards()[0]->name(), QStringLiteral("Old Quarter"));
    EXPECT_TRUE(asked[0]->cards()[0]->isSelected()) << "the customer's zone";
    EXPECT_FALSE(asked[0]->cards()[1]->isSelected());
    EXPECT_EQ(asked[0]->cards()[1]->fee(), QStringLiteral("5"));
    tap(asked[0]->cancelButton());
    QApplication::processEvents();
    EXPECT_FALSE(totals()->isBusy());
    EXPECT_EQ(orderPosts(), 0);

    // Riverside chosen: the zone goes to the cart, then the order.
    tap(totals()->sendButton());
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 2 && asked[1]->cards()[1]->isVisible(); }));
    QApplication::processEvents();
    tap(asked[1]->cards()[1]);
    // The choice comes back on the next turn; the submission follows it.
    ASSERT_TRUE(test::waitUntil([&] { return orderPosts() == 1; }));
    ASSERT_TRUE(submissionEnded());
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/cart/") + controllerToken +
                                                           QStringLiteral("/delivery-zones/2"))
                  .size(),
              1);
    ASSERT_EQ(orderPosts(), 1);
    EXPECT_EQ(lastOrder()["type"]["id"], "delivery");

    // The branch's zones as the configuration gives them, read again.
    const auto serveZones = [&](Json zones) {
        cloud::viewer_state::viewer(cloud.state())["branch_settings"]["1"]["delivery_zones"] = std::move(zones);
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
        container->invalidate(posControllerProvider);
        ASSERT_TRUE(test::waitUntil([&] { return container->read(posControllerProvider).isData(); }));
        QApplication::processEvents();
    };
    // One zone of this branch (and one of another): nothing asked.
    serveZones(Json::array({{{"id", 1}, {"name", "Old Quarter"}, {"branch_id", 1}},
                            {{"id", 3}, {"name", "Docks"}, {"branch_id", 2}}}));
    ASSERT_EQ(branchDeliveryZones(*state().config).size(), 1u);
    noteToken();
    ringUp(3);
    test::runTask(controller()->addCustomer(2));
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(orderPosts(), 2);

    // No zones at all: nothing asked either.
    serveZones(Json::array());
    noteToken();
    ringUp(3);
    test::runTask(controller()->addCustomer(2));
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(orderPosts(), 3);
}

TEST_F(CheckoutFlowTest, ZoneDialogScreenshots)
{
    openScreen();
    const std::vector<Json> zones{Json{{"id", 1}, {"name", "Old Quarter"}, {"fee", {{"formatted", "$3.00"}}}},
                                  Json{{"id", 2}, {"name", "Riverside"}, {"fee", 5}}};
    for (const char* lang : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(lang));
        auto* dialog = new DeliveryZoneDialog(zones, 1, host.get());
        dialog->setParent(nullptr);
        runDetached(host->showDialog(dialog), QStringLiteral("test"));
        QApplication::processEvents();
        EXPECT_EQ(dialog->cards()[0]->fee(), QStringLiteral("$3.00"));
        EXPECT_FALSE(shoot(QStringLiteral("delivery_zone_dialog_") + QString::fromLatin1(lang)).isEmpty());
        dialog->dismiss();
        ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));
    }
}

// A 422 that names the table clears it so the cashier picks another; one that
// does not keeps it. Both are told with "Order".
TEST_F(CheckoutFlowTest, ARefusalNamingTheTableClearsIt)
{
    sellBurgerAndWater();
    setType("dine_in");
    const Json table{{"id", 1}, {"name", "T1"}};
    struct Case {
        const char* field;
        const char* message;
        bool cleared;
    };
    for (const Case& c : {Case{"notes", "The notes are too long.", false}, Case{"table_id", "The table is taken.", true}}) {
        SCOPED_TRACE(c.field);
        container->notifier(posSelectedTableProvider)->select(table);
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/{token}"), cloud::CloudReply::invalid(c.field, c.message));
        tap(totals()->sendButton());
        ASSERT_TRUE(submissionEnded());
        EXPECT_EQ(noticeText(), QStringLiteral("Order(http, 422): ") + QString::fromLatin1(c.message));
        EXPECT_EQ(container->read(posSelectedTableProvider).has_value(), !c.cleared);
        EXPECT_TRUE(state().cartMap().hasLines()) << "the cart stays for another try";
    }
}

// Lines removed in the cloud before the sale (the last change's answer is an
// empty cart): nothing is sent, nothing shown.
TEST_F(CheckoutFlowTest, ACartEmptiedBySettlingSubmitsNothing)
{
    sellBurgerAndWater();
    const std::string token = controllerToken.toStdString();
    cloud.state().data["carts"][token]["lines"] = Json::array();
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"),
                    cloud::CloudReply::json(200, cloud::cart_state::cartView(cloud.state(), token)));
    runDetached(controller()->addItem(2, 1, Json{{"100", 1001}}), QStringLiteral("test"));
    QApplication::processEvents();
    host->notices()->clearNotices();
    tap(totals()->sendButton());
    ASSERT_TRUE(submissionEnded());
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/cart/") + controllerToken + QStringLiteral("/items")).size(), 3)
        << "the last change was sent before the sale";
    EXPECT_EQ(orderPosts(), 0);
    EXPECT_FALSE(noticeText());
    EXPECT_TRUE(jobsAt(cloud::kitchens::kPastryDevice).empty());
}

}  // namespace
