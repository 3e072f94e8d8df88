/*
 * Checks an order card in three layers, starting from one JSON order that the tests vary. A
 * parameterised test lays changes over that order, builds a card and compares its menu entries and
 * filled buttons with the expected row. A second group calls the rule functions directly, without
 * a widget, for the status button's label and icon and for the subtitle. The last test shows a
 * real card, reads its labels by object name and resizes the window to see the total move between
 * beside and below the details.
 */
#include "ui/screens/pos_orders_screen/order_card.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/screens/screen_fixture.h"
#include "data/l10n/app_localizations.h"
#include "ui/screens/pos_orders_screen/order_badge.h"
#include "ui/screens/pos_orders_screen/order_card_rules.h"
#include "ui/screens/pos_orders_screen/order_shell.h"
#include "ui/widgets/material_icon.h"

using namespace tillora;

namespace {

// An order as the lists send it, with `changes` laid over it.
Json listOrder(const Json& changes)
{
    // The base is an unpaid, confirmed takeaway order with no allow flags and no next status, so a
    // test names only what differs from that.
    Json order = Json::parse(R"({"id": 41, "reference_no": "ORD-1041", "order_number": 12,
        "type": {"id": "takeaway", "name": "Takeaway", "color": "#F5A800"},
        "status": {"id": "confirmed", "name": "Confirmed", "color": "#3D4EF5"},
        "payment_status": {"id": "unpaid", "name": "Unpaid", "color": "#D03B3B"},
        "total": {"formatted": "SAR 24.00", "amount": 24}, "customer_name": "Huda", "date": "2026-12-27",
        "time": "09:30"})");
    // Only top-level keys are laid over, and a value replaces the old one whole. A payment_status
    // of {"id": "paid"} therefore loses the base name "Unpaid" instead of keeping it.
    for (const auto& [key, value] : changes.items()) {
        // A top-level null removes the key, which is how a test asks for an order that lacks the
        // field. A null nested inside a value stays null.
        if (value.is_null())
            order.erase(key);
        else
            order[key] = value;
    }
    return order;
}

// The name becomes part of the test's name, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct ControlsCase {
    const char* name;
    const char* changes;
    // What the card shows: its menu entries, then its filled buttons.
    QStringList menu;
    // Listed in the order filledLabels reads them: mark served, pay, then the next status. The
    // comparison is exact, so a swapped pair fails.
    QStringList filled;
};

// WithParamInterface adds the row to a fixture that already has its own base class.
class OrderCardControlsTest : public test::ScreenFixture, public ::testing::WithParamInterface<ControlsCase> {};

QStringList filledLabels(const OrderCard& card)
{
    QStringList labels;
    // A button the order does not allow is a null pointer, so it is skipped and leaves no gap in
    // the list.
    for (QPushButton* button : {card.markServedButton(), card.payButton(), card.statusButton()}) {
        if (button)
            labels << button->text();
    }
    return labels;
}

TEST_P(OrderCardControlsTest, ShowsTheControlsTheOrderAllows)
{
    const ControlsCase& row = GetParam();
    auto* card = present(new OrderCard(*container, listOrder(Json::parse(row.changes)), {}));
    EXPECT_EQ(card->menuEntries(), row.menu);
    EXPECT_EQ(card->moreButton() != nullptr, !row.menu.isEmpty()) << "the menu button only with entries";
    EXPECT_EQ(filledLabels(*card), row.filled);
    // View and Print are always there.
    ASSERT_TRUE(card->viewButton() && card->printButton());
    // Reached only when both buttons exist, because the ASSERT above ends the test before a null
    // pointer could be used.
    EXPECT_EQ(card->viewButton()->toolTip(), QStringLiteral("View"));
    EXPECT_EQ(card->printButton()->toolTip(), QStringLiteral("Print"));
}

// The unchanged base order gives Mark Served and Pay; flags_not_true ends with the same pair
// because 1, "true" and "1" do not count as the boolean true. Status served or completed drops
// Mark Served, and paid drops Pay. An unpaid dine-in order offers Pay when the next status is
// completed, but not when it is preparing. The status button needs both its flag and a next
// status, and without a name there it reads "Mark Next".
INSTANTIATE_TEST_SUITE_P(
    Orders, OrderCardControlsTest,
    ::testing::Values(
        ControlsCase{"paid_takeaway", R"({"payment_status": {"id": "paid", "name": "Paid"}})", {}, {"Mark Served"}},
        ControlsCase{"paid_dine_in_to_complete",
                     R"({"type": {"id": "dine_in", "name": "Dine-In"}, "payment_status": {"id": "paid"},
                         "next_status": {"id": "completed", "name": "Completed"}})",
                     {}, {"Mark Served"}},
        ControlsCase{"unpaid_dine_in_to_preparing",
                     R"({"type": {"id": "dine_in", "name": "Dine-In"}, "next_status": {"id": "preparing", "name": "Preparing"}})",
                     {}, {"Mark Served"}},
        ControlsCase{"unpaid_dine_in_to_completed",
                     R"({"type": {"id": "dine_in", "name": "Dine-In"}, "status": {"id": "served", "name": "Served"},
                         "next_status": {"id": "completed", "name": "Completed"}})",
                     {}, {"Pay"}},
        ControlsCase{"unpaid_delivery_ready", R"({"type": {"id": "delivery"}, "status": {"id": "ready"}})", {},
                     {"Mark Served", "Pay"}},
        ControlsCase{"unpaid_pick_up_completed", R"({"type": {"id": "pick_up"}, "status": {"id": "completed"}})", {},
                     {"Pay"}},
        ControlsCase{"no_type", R"({"type": null, "status": {"id": "served"}})", {}, {"Pay"}},
        ControlsCase{"status_flag_without_next", R"({"allow_update_status": true, "status": {"id": "served"}})", {},
                     {"Pay"}},
        ControlsCase{"next_without_name",
                     R"({"allow_update_status": true, "status": {"id": "served"}, "next_status": {"id": "completed"}})",
                     {}, {"Pay", "Mark Next"}},
        ControlsCase{"next_with_name", R"({"allow_update_status": true, "status": {"id": "preparing"},
                         "next_status": {"id": "ready", "name": "Ready", "icon": "check_circle"}})",
                     {}, {"Mark Served", "Pay", "Mark Ready"}},
        ControlsCase{"flags_not_true",
                     R"({"allow_edit": 1, "allow_cancel": "true", "allow_refund": false, "allow_update_status": "1",
                         "next_status": {"id": "ready", "name": "Ready"}})",
                     {}, {"Mark Served", "Pay"}},
        ControlsCase{"all_flags", R"({"allow_edit": true, "allow_cancel": true, "allow_refund": true})",
                     {"Edit", "Cancel", "Refund"}, {"Mark Served", "Pay"}},
        ControlsCase{"refund_only", R"({"allow_refund": true, "payment_status": {"id": "paid"}, "status": {"id": "completed"}})",
                     {"Refund"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderCardRulesTest, TheStatusButtonsIconFollowsTheNextStatusIcon)
{
    const AppLocalizations en(QStringLiteral("en"));
    // The null icon sits inside next_status, so listOrder keeps it and the rule meets a null icon,
    // not a missing next status.
    const OrderControls without = order_card::controlsFor(
        listOrder(Json::parse(R"({"allow_update_status": true, "next_status": {"id": "ready", "icon": null}})")), en);
    EXPECT_EQ(without.statusGlyph, glyphs::check);
    const OrderControls with = order_card::controlsFor(
        listOrder(Json::parse(R"({"allow_update_status": true, "next_status": {"id": "ready", "icon": "x"}})")), en);
    EXPECT_EQ(with.statusGlyph, glyphs::arrowForward);
    // The cloud's name is not translated, the word before it is.
    const AppLocalizations ar(QStringLiteral("ar"));
    const OrderControls arabic = order_card::controlsFor(
        listOrder(Json::parse(R"({"allow_update_status": true, "next_status": {"id": "ready", "name": "Ready"}})")), ar);
    EXPECT_EQ(arabic.statusLabel, ar.t(QStringLiteral("Mark")) + QStringLiteral(" Ready"));
    // Keeps the check above meaningful: if "Mark" had no Arabic text and came back unchanged, that
    // comparison could pass with nothing translated.
    EXPECT_NE(ar.t(QStringLiteral("Mark")), QStringLiteral("Mark"));
}

TEST(OrderCardRulesTest, SubtitleJoinsWhatIsThere)
{
    const AppLocalizations en(QStringLiteral("en"));
    const AppLocalizations ar(QStringLiteral("ar"));
    EXPECT_EQ(order_card::subtitle(listOrder(Json::object()), en), QStringLiteral("Huda · 2026-12-27 · 09:30"));
    // Empty strings are left out together with their separator. With no customer and no date, the
    // table and time remain, giving "Table T4 · 09:30".
    EXPECT_EQ(order_card::subtitle(listOrder(Json::parse(R"({"customer_name": "", "table": {"name": "T4"},
        "date": ""})")), en), QStringLiteral("Table T4 · 09:30"));
    EXPECT_EQ(order_card::subtitle(listOrder(Json::parse(R"({"customer_name": null, "date": null, "time": null})")), en),
              QString());
    // A name is shown as sent, even one that is a text of the till; the
    // cloud's walk-in placeholder is translated.
    EXPECT_EQ(order_card::subtitle(listOrder(Json::parse(R"({"customer_name": "Table", "date": null, "time": null})")), ar),
              QStringLiteral("Table"));
    EXPECT_EQ(order_card::subtitle(listOrder(Json::parse(R"({"customer_name": "Walk-in", "date": null, "time": null})")), ar),
              ar.t(QStringLiteral("Walk-in")));
}

class OrderCardLookTest : public test::ScreenFixture {};

TEST_F(OrderCardLookTest, DetailsBadgesAndTheLayoutSwitchAt560)
{
    // The base order's values come back as the expected texts below, and its type colour #F5A800
    // as the tone 0xF5, 0xA8, 0x00.
    auto* card = present(new OrderCard(*container, listOrder(Json::parse(R"({"allow_edit": true})")), {}));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("order_reference"))->text(), QStringLiteral("ORD-1041"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("order_number"))->text(), QStringLiteral("#12"));
    EXPECT_EQ(card->findChild<OrderBadge*>(QStringLiteral("order_type_badge"))->text(), QStringLiteral("Takeaway"));
    EXPECT_EQ(card->findChild<OrderBadge*>(QStringLiteral("order_type_badge"))->tone(), QColor(0xF5, 0xA8, 0x00));
    EXPECT_EQ(card->findChild<OrderBadge*>(QStringLiteral("order_status_badge"))->text(), QStringLiteral("Confirmed"));
    EXPECT_EQ(card->shell()->totalLabel()->text(), QStringLiteral("SAR 24.00"));
    EXPECT_EQ(card->subtitleText(), QStringLiteral("Huda · 2026-12-27 · 09:30"));

    // The two window widths, 900 and 420, lie well to either side of the switch, so the exact
    // turning point is not tested here.
    resizeWindow(900, 600);
    EXPECT_TRUE(card->shell()->isWide());
    // Taken while the card is wide, since the same widgets have other geometry after the next
    // resize. A total that starts above the bottom of the details shares their row.
    const QRect wideTotal = card->shell()->totalLabel()->geometry();
    const QRect wideDetails = card->findChild<QWidget*>(QStringLiteral("order_details"))->geometry();
    EXPECT_LT(wideTotal.top(), wideDetails.bottom()) << "one row";
    shoot(QStringLiteral("order_card_wide_en"));
    resizeWindow(420, 600);
    EXPECT_FALSE(card->shell()->isWide());
    EXPECT_GT(card->shell()->totalLabel()->geometry().top(),
              card->findChild<QWidget*>(QStringLiteral("order_details"))->geometry().bottom())
        << "the total goes under the details";
    shoot(QStringLiteral("order_card_narrow_en"));

    // Without text a badge takes no room; without an order number there is no "#".
    auto* bare = new OrderCard(*container, listOrder(Json::parse(R"({"order_number": "", "payment_status": {"id": "x"}})")), {});
    EXPECT_EQ(bare->findChild<QLabel*>(QStringLiteral("order_number")), nullptr);
    // isHidden reports an explicit hide, so it is meaningful on a card that was never shown, where
    // isVisible would be false for the other badges as well.
    EXPECT_TRUE(bare->findChild<OrderBadge*>(QStringLiteral("order_payment_badge"))->isHidden());
    delete bare;
}

}  // namespace
