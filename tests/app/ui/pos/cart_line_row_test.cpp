// The cart's line rows on the register, driven as a cashier would against
// the stand-in's cart over TCP: what a row shows, its steppers, and a swipe
// away with Undo.
#include "ui/pos/cart_line_row.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>

#include "app/ui/pos/register_cart_fixture.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class CartLineRowTest : public test::RegisterCartTest {
protected:
    // A sideways drag over the row by `dx` pixels. The events are delivered
    // at once; the event loop is left alone so what the release did can be
    // read before anything queued runs.
    void swipe(CartLineRow* row, double dx)
    {
        // Starting in the middle leaves half a row's width on either side, enough for the
        // half-width swipe to the left.
        const QPointF start(row->width() / 2.0, row->height() / 2.0);
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, row->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(row, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The distance is covered in two moves: on a row 400 wide, a dx of -200 passes -100 and
        // then -200. Moves name no changed button but keep the left one among the held, as Qt
        // reports a drag.
        send(QEvent::MouseMove, start + QPointF(dx / 2, 2), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPointF(dx, 2), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(dx, 2), Qt::LeftButton, Qt::NoButton);
    }
    QString cartPath() { return QStringLiteral("/api/v1/cart/") + controller()->cartToken(); }
    // Searches by product and not by line id, so the same call finds the line that Undo makes,
    // whatever id it gets. The line comes back as a copy, and nullopt means the product is not in
    // the cart.
    std::optional<Json> cloudLine(qint64 productId)
    {
        const Json cart = cloud::cart_state::cartView(cloud.state(), controller()->cartToken().toStdString());
        for (const Json& line : cart["items"]) {
            if (line["item"]["id"] == productId)
                return line;
        }
        return std::nullopt;
    }
};

TEST_F(CartLineRowTest, ARowShowsTheLineItsMoneyAndItsMarks)
{
    openScreen();
    // Line "a" leaves out qty, options and flags to show the defaults. Line "b" sets them all, and
    // its "Ice" group has labels without ids, so the options text has to manage with names and
    // labels.
    const Json items = Json::parse(R"([
        {"id": "a", "item": {"id": 3, "name": "Water"}, "unitPrice": {"formatted": "$1.00"},
         "total": {"formatted": "$1.00"}},
        {"id": "b", "qty": 2.7, "item": {"id": 2, "name": "{\"en\":\"Lemonade\",\"ar\":\"ليموناضة\"}"},
         "unitPrice": {"formatted": "$4.50"}, "total": {"formatted": "$9.00"}, "quantity_pending": true,
         "options": {"100": {"id": 100, "name": "Size", "values": [{"id": 1002, "label": "Large"}]},
                     "7": {"name": "Ice", "values": [{"label": "No ice"}, {"label": "Lemon"}]}},
         "is_takeaway": true, "is_price_overridden": true, "note": "  ring the bell  "}
    ])");
    publishChanged([&](PosState& next) { next.cart = PosState::share(Json{{"items", items}}); });
    ASSERT_EQ(rows().size(), 2u);
    CartLineRow* plain = rows()[0];
    CartLineRow* marked = rows()[1];
    EXPECT_EQ(plain->objectName(), QStringLiteral("cart-line-a"));
    EXPECT_EQ(plain->quantityText(), QStringLiteral("1")) << "no qty reads 1";
    EXPECT_EQ(plain->totalText(), QStringLiteral("$1.00"));
    EXPECT_TRUE(plain->marks().isEmpty());
    EXPECT_TRUE(plain->optionsText().isEmpty());

    EXPECT_EQ(marked->nameText(), QStringLiteral("Lemonade"));
    EXPECT_EQ(marked->quantityText(), QStringLiteral("2")) << "a fraction is cut";
    EXPECT_EQ(marked->totalText(), QStringLiteral("\u2026")) << "the unsent quantity's total waits";
    EXPECT_EQ(marked->unitPriceText(), QStringLiteral("$4.50"));
    EXPECT_EQ(marked->optionsText(), QStringLiteral("Size: Large  \u00B7  Ice: No ice, Lemon"));
    // The marks keep a fixed order, takeaway, price, then note, and the note loses its outer
    // spaces.
    EXPECT_EQ(marked->marks(), QStringList({QStringLiteral("Takeaway"), QStringLiteral("Custom price"),
                                            QStringLiteral("ring the bell")}));
    EXPECT_FALSE(orderPanel()->emptyState()->isVisible());

    setLanguage(QStringLiteral("ar"));
    // The language change can leave the controller loading, so the same cart is published again
    // after that has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
    publishChanged([&](PosState& next) { next.cart = PosState::share(Json{{"items", items}}); });
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1]->nameText(), QStringLiteral("ليموناضة"));
    EXPECT_EQ(rows()[1]->marks().first(), QStringLiteral("سفري"));

    publishChanged([&](PosState& next) { next.cart = PosState::share(Json{{"items", Json::array()}}); });
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(orderPanel()->emptyState()->isVisible());
}

TEST_F(CartLineRowTest, TheSteppersSetTheQuantityAndMinusAtOneRemovesTheLine)
{
    openScreen();
    ringUp(3);
    ASSERT_EQ(rows().size(), 1u);
    CartLineRow* row = rows()[0];
    const QString id = row->lineId();
    tap(row->plusButton());
    // The line is tested for presence before it is dereferenced, since the wait polls while the
    // cart is changing.
    ASSERT_TRUE(test::waitUntil([&] { return cloudLine(3) && (*cloudLine(3))["qty"] == 2; }));
    sent();
    EXPECT_EQ(rows()[0]->quantityText(), QStringLiteral("2"));
    EXPECT_EQ(rows()[0], row) << "the same row, drawn again";
    tap(rows()[0]->minusButton());
    ASSERT_TRUE(test::waitUntil([&] { return cloudLine(3) && (*cloudLine(3))["qty"] == 1; }));
    sent();
    // Empties the notices first, so the check after the removal can't be met by an older one.
    host->notices()->clearNotices();
    tap(rows()[0]->minusButton());
    ASSERT_TRUE(test::waitUntil([&] { return !cloudLine(3); }));
    sent();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(host->notices()->current()) << "no notice and no Undo for the stepper";
    // Uses the id read at the start, because the row is gone by now. One DELETE means the tap at
    // quantity 1 removed the line once and did not repeat it.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("DELETE"), cartPath() + QStringLiteral("/items/") + id).size(), 1);
}

TEST_F(CartLineRowTest, ASwipeRemovesTheLineAndUndoRingsItUpAgainWithItsOptions)
{
    openScreen();
    ringUp(2, 2, Json{{"100", 1002}});
    const QString id = rows()[0]->lineId();
    // The note is there to be lost: Undo brings back quantity and options but not this.
    test::runTask(controller()->setItemNote(id, QStringLiteral("no ice")));
    sent();
    CartLineRow* row = rowOf(2);
    ASSERT_TRUE(row);
    // Three tenths of the width is too little to remove a row, half is enough: at 400 pixels, 120
    // springs back and 200 removes.
    swipe(row, row->width() * 0.3);
    QApplication::processEvents();
    EXPECT_EQ(rows().size(), 1u) << "a short swipe springs back";
    EXPECT_EQ(row->swipeOffset(), 0);

    swipe(row, -row->width() * 0.5);
    // Nothing has run the event loop since the release, so the notice and the hidden row are the
    // release's own work and don't wait for the cloud.
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Removed: Lemonade"));
    ASSERT_TRUE(host->notices()->current()->action);
    EXPECT_EQ(host->notices()->current()->action->label, QStringLiteral("Undo"));
    EXPECT_FALSE(row->isVisible()) << "the row goes at once";
    ASSERT_TRUE(test::waitUntil([&] { return !cloudLine(2); }));
    sent();
    EXPECT_TRUE(rows().empty());
    // Moves the test's clock on by ten seconds without really waiting.
    clock.advance(10s);
    ASSERT_TRUE(host->notices()->current()) << "a notice with Undo stays";

    QPushButton* undo = host->notices()->actionButton();
    ASSERT_TRUE(undo->isVisible());
    tap(undo);
    EXPECT_FALSE(host->notices()->current());
    sent();
    ASSERT_TRUE(test::waitUntil([&] { return cloudLine(2).has_value(); }));
    const Json back = *cloudLine(2);
    EXPECT_EQ(back["qty"], 2);
    EXPECT_EQ(back["options"]["100"]["values"][0]["id"], 1002) << "the same option value";
    EXPECT_TRUE(back["note"].is_null()) << "a new line, without the old one's note";
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_NE(rows()[0]->lineId(), QString()) << "drawn again";
}

TEST_F(CartLineRowTest, ALineWithoutAProductGoesWithoutUndo)
{
    openScreen();
    // This item has a name but no id, so there is no product that Undo could ring up again.
    publishChanged([&](PosState& next) {
        next.cart = PosState::share(Json{{"items", Json::parse(R"([{"id": "x", "qty": 1, "item": {"name": "Gift"}}])")}});
    });
    ASSERT_EQ(rows().size(), 1u);
    // To the right this time: both directions remove a line.
    swipe(rows()[0], rows()[0]->width() * 0.6);
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Removed: Gift"));
    EXPECT_FALSE(host->notices()->current()->action);
}

}  // namespace
