/*
 * Opens the order detail dialog the way a user does and checks what it shows for full, paid,
 * failed, missing and empty orders. The tests seed an order in the test cloud, sometimes script
 * the reply to its show request, then tap the view button on its card and wait until the dialog
 * stops loading. Replies must be scripted before that tap, because opening the dialog sends the
 * request. Several tests finish by reopening the same order in Arabic to check right-to-left
 * layout and button widths. The last test calls the text helpers directly, without a dialog.
 */
#include "ui/screens/pos_orders_screen/order_detail_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/ui/screens/pos_orders_screen/orders_screen_fixture.h"
#include "data/l10n/app_localizations.h"
#include "ui/screens/pos_orders_screen/order_badge.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::waitUntil;
using Body = OrderDetailDialog::Body;

namespace {

class OrderDetailTest : public test::OrdersScreenTest {
protected:
    // A dine-in order with two lines (options, a note), a discount, a tax
    // and notes, as the cloud keeps it; `payments` already taken.
    Json seedFull(Json payments)
    {
        // The data covers the odd shapes on purpose: a name per language beside a plain one, an
        // empty option label, and an option with no values but a single value. The lines come to 2
        // × 12 + 4 = 28, less the discount of 2.
        const Json order = seed(Json::parse(R"({"type": "dine_in", "status": "preparing", "table": {"id": 3, "name": "T3"},
            "customer": {"id": 5, "name": "Huda"}, "notes": "Allergic to nuts",
            "discount": {"name": "Happy hour", "amount": {"formatted": "SAR 2.00", "amount": 2}},
            "products": [
              {"product_id": 1, "name": {"en": "Classic Burger", "ar": "برجر كلاسيك"}, "qty": 2, "unit_price": 12,
               "note": "no onions",
               "options": [{"name": "Size", "values": [{"label": "Large"}, {"label": ""}, {"label": "Extra"}]},
                           {"name": "Sauce", "values": [], "value": "BBQ"}]},
              {"product_id": 2, "name": "Cola", "qty": 1, "unit_price": 4}]})"));
        // A reference into the cloud's own copy, so the payments set here are part of what the
        // dialog later loads.
        Json& kept = stored(order);
        kept["payments"] = std::move(payments);
        // Must follow the payments, because the order's paid state and due amount depend on them.
        order_state::derive(kept);
        return kept;
    }
    static Json payment(const char* method, double amount, bool voided = false)
    {
        // The method serves as both id and name. The formatted amount has two decimals, so 10
        // becomes "SAR 10.00".
        return Json{{"method", {{"id", method}, {"name", method}}},
                    {"amount", {{"formatted", "SAR " + QString::number(amount, 'f', 2).toStdString()}, {"amount", amount}}},
                    {"is_voided", voided}};
    }
    OrderDetailDialog* open(const Json& order)
    {
        // A test that has to script replies first may already have opened the view, and then that
        // one is used.
        if (!view)
            openView();
        OrderCard* found = card(referenceOf(order));
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // with EXPECT and null is returned for the caller to assert on.
        EXPECT_TRUE(found);
        if (!found)
            return nullptr;
        tap(found->viewButton());
        auto* dialog = waitForPanel<OrderDetailDialog>();
        // Waits for any end of loading, be it detail, failed or not found; the caller checks
        // which. A missing dialog fails here without being dereferenced.
        EXPECT_TRUE(dialog && waitUntil([&] { return dialog->body() != Body::loading; }));
        QApplication::processEvents();
        return dialog;
    }
    // The dialog of `order` opened again in Arabic, and shot.
    void shootArabic(const Json& order, const QString& name)
    {
        for (OverlayPanel* panel : host->openPanels())
            panel->dismiss();
        // The old dialog has to be gone before the next one opens, or the wait in open could find
        // the panel that is still closing.
        ASSERT_TRUE(waitUntil([&] { return host->openPanels().empty(); }));
        setLanguage(QStringLiteral("ar"));
        settle();
        OrderDetailDialog* dialog = open(order);
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests call
        // it as their last step.
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
        // The longer Arabic labels fit their buttons, whatever the shares.
        for (QPushButton* button : dialog->findChild<QWidget*>(QStringLiteral("order_detail_footer"))->findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        shoot(name);
    }
    static QString textOf(QWidget* root, const char* name)
    {
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        // The marker keeps a missing label apart from one that exists with empty text.
        return label ? label->text() : QStringLiteral("<none>");
    }
    static QStringList textsOf(QWidget* root, const char* name)
    {
        // A line without the label adds nothing, so the result can be shorter than the list of
        // lines: Cola has no options and no note, and both of those lists hold one entry.
        QStringList found;
        for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
            found << label->text();
        return found;
    }
};

TEST_F(OrderDetailTest, APartlyPaidOrderShowsItsLinesMoneyBannerAndPaymentsStruckWhenVoided)
{
    const Json order = seedFull(Json::array({payment("cash", 10), payment("card", 5, true)}));
    OrderDetailDialog* dialog = open(order);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->body(), Body::detail);
    QWidget* body = dialog->bodyWidget();
    EXPECT_EQ(textOf(dialog, "order_detail_title"), referenceOf(order) + QStringLiteral(" #") + jsonText(order["order_number"]));
    EXPECT_EQ(textOf(body, "order_detail_customer_value"), QStringLiteral("Huda"));
    EXPECT_EQ(textOf(body, "order_detail_table_value"), QStringLiteral("T3"));
    // Counts lines, not pieces: two burgers and one cola are 2 lines, though 3 items.
    EXPECT_EQ(textOf(body, "order_detail_item_count"), QStringLiteral("2"));
    EXPECT_EQ(textsOf(body, "order_detail_line_name"), (QStringList{"Classic Burger", "Cola"}));
    EXPECT_EQ(textsOf(body, "order_detail_line_qty"), (QStringList{"2×", "1×"}));
    // The empty label between "Large" and "Extra" is dropped without a stray comma, Sauce falls
    // back to its single value because its list is empty, and the options are joined with a dot.
    EXPECT_EQ(textsOf(body, "order_detail_line_options"), (QStringList{"Size: Large, Extra · Sauce: BBQ"}));
    EXPECT_EQ(textsOf(body, "order_detail_line_note"), (QStringList{"no onions"}));
    EXPECT_EQ(textOf(body, "order_detail_discount_label"), QStringLiteral("Happy hour"));
    EXPECT_EQ(textOf(body, "order_detail_discount_amount"), QStringLiteral("SAR 2.00"));
    EXPECT_EQ(textOf(body, "order_detail_notes_text"), QStringLiteral("Allergic to nuts"));
    QWidget* banner = body->findChild<QWidget*>(QStringLiteral("order_detail_unpaid"));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->property("partly").toBool()) << "amber";
    EXPECT_EQ(textOf(body, "order_detail_unpaid_status"), QStringLiteral("Partially paid"));
    // The expected amount is read from the cloud's stored order, so the check does not repeat the
    // arithmetic of totals, discount and payments.
    EXPECT_EQ(textOf(body, "order_detail_due"), order_detail::money(stored(order)["due_amount"]));
    const auto payments = body->findChildren<QWidget*>(QStringLiteral("order_detail_payment"));
    ASSERT_EQ(payments.size(), 2);
    // Payments keep the order they were seeded in: cash first, then the voided card payment, which
    // is still listed.
    EXPECT_FALSE(payments[0]->property("voided").toBool());
    EXPECT_TRUE(payments[1]->property("voided").toBool());
    EXPECT_TRUE(payments[1]->findChild<QLabel*>(QStringLiteral("order_detail_payment_amount"))->font().strikeOut());
    // The footer follows the list's order: dine-in whose next step is "ready": no Pay.
    EXPECT_TRUE(dialog->actionButton(OrderDetailAction::print));
    EXPECT_TRUE(dialog->actionButton(OrderDetailAction::markServed));
    EXPECT_EQ(dialog->actionButton(OrderDetailAction::pay), nullptr);
    EXPECT_TRUE(dialog->actionButton(OrderDetailAction::refund)) << "something was paid";
    shoot(QStringLiteral("order_detail_partly_paid_en"));
    shootArabic(order, QStringLiteral("order_detail_partly_paid_ar"));
}

TEST_F(OrderDetailTest, APaidOrderHasNoBanner)
{
    // One payment of 30 that is not voided covers the order, so the unpaid banner must be absent,
    // not merely hidden.
    const Json order = seedFull(Json::array({payment("cash", 30)}));
    OrderDetailDialog* dialog = open(order);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->bodyWidget()->findChild<QWidget*>(QStringLiteral("order_detail_unpaid")), nullptr);
    shoot(QStringLiteral("order_detail_paid_en"));
    shootArabic(order, QStringLiteral("order_detail_paid_ar"));
}

TEST_F(OrderDetailTest, AFailedLoadKeepsTheHeaderAndFooterAndRetries)
{
    const Json order = seed({{"status", "confirmed"}, {"date", "2026-12-27"}});
    openView();
    const QString show = QStringLiteral("orders/%1/show").arg(order["id"].get<qint64>());
    // Two failures are scripted, for the first load and the first retry. The second retry gets the
    // seeded order.
    cloud.scriptApi(QStringLiteral("GET"), show, CloudReply::json(500, Json{{"message", "Server Error"}}), 2);
    OrderDetailDialog* dialog = open(order);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->body(), Body::failed);
    EXPECT_EQ(textOf(dialog->bodyWidget(), "order_detail_error_text"), QStringLiteral("Order(server, 500): Server Error"));
    // The detail never arrived, so the title and status can only come from what the list already
    // knew.
    EXPECT_EQ(textOf(dialog, "order_detail_title"), referenceOf(order) + QStringLiteral(" #") + jsonText(order["order_number"]));
    EXPECT_EQ(textOf(dialog, "order_detail_status"), QStringLiteral("Confirmed"));
    EXPECT_TRUE(dialog->actionButton(OrderDetailAction::print) && dialog->actionButton(OrderDetailAction::pay));
    shoot(QStringLiteral("order_detail_failed_en"));
    // Retry fails again: the pane stays; then it loads.
    tap(dialog->retryButton());
    // The pane already reads failed before the retry, so waiting for that state would prove
    // nothing. The count of requests shows that the second one was really sent.
    ASSERT_TRUE(waitUntil([&] { return gets(show.toLatin1().constData()) == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(dialog->body(), Body::failed);
    tap(dialog->retryButton());
    ASSERT_TRUE(waitUntil([&] { return dialog->body() == Body::detail; }));
    dialog->dismiss();
    ASSERT_TRUE(waitUntil([&] { return host->openPanels().empty(); }));
    // The two earlier failures are used up, so the reopened Arabic dialog needs one of its own to
    // show the error pane.
    cloud.scriptApi(QStringLiteral("GET"), show, CloudReply::json(500, Json{{"message", "Server Error"}}));
    shootArabic(order, QStringLiteral("order_detail_failed_ar"));
}

TEST_F(OrderDetailTest, AnEmptyAnswerIsNotFoundAndAnOrderWithoutLinesShowsADash)
{
    const Json missing = seed({{"status", "confirmed"}});
    const Json bare = seed({{"status", "confirmed"}});
    openView();
    // The request succeeds with status 200 but carries an empty array, which must lead to not
    // found and not to the failed pane with its retry.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/%1/show").arg(missing["id"].get<qint64>()),
                    CloudReply::json(200, Json::array()));
    OrderDetailDialog* gone = open(missing);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->body(), Body::notFound);
    gone->dismiss();
    // Lets the first dialog close fully, so that open finds the one for the second order.
    ASSERT_TRUE(waitUntil([&] { return host->openPanels().empty(); }));
    OrderDetailDialog* empty = open(bare);
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->body(), Body::detail);
    EXPECT_EQ(textOf(empty->bodyWidget(), "order_detail_item_count"), QStringLiteral("0"));
    EXPECT_NE(empty->bodyWidget()->findChild<QLabel*>(QStringLiteral("order_detail_no_items")), nullptr);
    // With no payments at all the banner says "Unpaid", in contrast to "Partially paid" once some
    // money has been taken.
    EXPECT_EQ(textOf(empty->bodyWidget(), "order_detail_unpaid_status"), QStringLiteral("Unpaid"));
}

TEST(OrderDetailTextsTest, OptionLinesAndMoney)
{
    const AppLocalizations en(QStringLiteral("en"));
    // Parses a JSON option and formats it in English, so names and labels given per language
    // resolve to their "en" text.
    const auto line = [&](const char* json) { return order_detail::optionLine(Json::parse(json), en); };
    EXPECT_EQ(line(R"({"name": "Size", "values": [{"label": "Large"}]})"), QStringLiteral("Size: Large"));
    EXPECT_EQ(line(R"({"name": "Sauce", "values": [], "value": "BBQ"})"), QStringLiteral("Sauce: BBQ"));
    EXPECT_EQ(line(R"({"name": "Plain"})"), QStringLiteral("Plain"));
    // An empty name drops the colon as well, leaving just the labels.
    EXPECT_EQ(line(R"({"name": "", "values": [{"label": "Hot"}, {"label": {"en": "Mild", "ar": "خفيف"}}]})"),
              QStringLiteral("Hot, Mild"));
    // A value may be a number and is written as text, so 3 gives "Side: 3".
    EXPECT_EQ(line(R"({"name": {"en": "Side"}, "value": 3})"), QStringLiteral("Side: 3"));
    EXPECT_EQ(order_detail::money(Json::parse(R"({"formatted": "SAR 1.00", "amount": 1})")), QStringLiteral("SAR 1.00"));
    // A bare number has no formatted text to show, so it is printed as it is, without a currency;
    // null gives an empty string.
    EXPECT_EQ(order_detail::money(Json(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(order_detail::money(Json()), QString());
}

}  // namespace
