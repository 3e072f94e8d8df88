/*
 * Checks how the JSON of a table turns into what the tables screen offers: the action buttons, the
 * tables an order can move to, the merge options, and the order block's buttons, item names,
 * amounts and payment badge. The list functions are called directly on parsed JSON, and their
 * results are compared in order. The order block is a real widget, so its tests build one for each
 * case and look up its labels and badge by object name; a child that is not found means that part
 * was left out. The tests share no changing state, only the two constant case tables.
 */
#include "ui/screens/pos_tables_screen/table_actions.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ui/screens/pos_orders_screen/order_badge.h"
#include "ui/screens/pos_tables_screen/merge_table_dialog.h"
#include "ui/screens/pos_tables_screen/table_order_block.h"

using namespace tillora;

namespace {

// All rows run inside one test and a mismatch does not stop the ones after it, so name is what
// tells them apart in a failure message.
struct ActionCase {
    const char* name;
    const char* table;  // the table object as the detail sends it
    QStringList shown;  // the buttons, in the order they stand
};

// Status, merge, order and allow_split in; the buttons out.
const ActionCase kActionCases[] = {
    {"cleaning: only Mark clean", R"({"status": {"id": "cleaning"}})", {"Mark clean"}},
    {"cleaning with split allowed", R"({"status": {"id": "cleaning"}, "allow_split": true})", {"Mark clean", "Split table"}},
    {"available", R"({"status": {"id": "available"}})", {"Assign waiter", "Reserve table", "Merge table"}},
    {"available with a waiter", R"({"status": {"id": "available"}, "waiter": {"name": "Sami"}})",
     {"Change waiter", "Reserve table", "Merge table"}},
    {"a waiter without a name is none", R"({"status": {"id": "available"}, "waiter": {"name": ""}})",
     {"Assign waiter", "Reserve table", "Merge table"}},
    {"reserved", R"({"status": {"id": "reserved"}})", {"Assign waiter", "Cancel reservation", "Merge table"}},
    {"reserved inside a merge", R"({"status": {"id": "reserved"}, "current_merge": {"id": 4}})", {"Cancel reservation"}},
    {"reserved inside a merge, split allowed", R"({"status": {"id": "reserved"}, "current_merge": {"id": 4}, "allow_split": true})",
     {"Cancel reservation", "Split table"}},
    {"occupied with an order and a waiter", R"({"status": {"id": "occupied"}, "waiter": {"name": "Lina"}, "order": {"id": 5}})",
     {"Change waiter", "Move order", "Merge table"}},
    {"occupied without an order", R"({"status": {"id": "occupied"}})", {"Assign waiter", "Merge table"}},
    {"occupied inside a merge", R"({"status": {"id": "occupied"}, "order": {"id": 5}, "current_merge": {"id": 4}, "allow_split": true})",
     {"Split table"}},
    {"merged", R"({"status": {"id": "merged"}, "current_merge": {"id": 4}})", {}},
    {"merged, split allowed", R"({"status": {"id": "merged"}, "current_merge": {"id": 4}, "allow_split": true})", {"Split table"}},
    {"split allowed without a merge", R"({"status": {"id": "available"}, "allow_split": true})",
     {"Assign waiter", "Reserve table", "Merge table", "Split table"}},
    {"only true allows a split", R"({"status": {"id": "available"}, "allow_split": "true"})",
     {"Assign waiter", "Reserve table", "Merge table"}},
    {"an unknown status can merge", R"({"status": {"id": "blocked"}})", {"Merge table"}},
    {"an unknown status, split allowed", R"({"status": {"id": "blocked"}, "allow_split": true})", {"Merge table", "Split table"}},
    {"no status at all can merge", R"({})", {"Merge table"}},
    {"an unknown status inside a merge", R"({"status": {"id": "blocked"}, "current_merge": {"id": 2}})", {}},
};

// The status picks the base set of buttons. In these rows a current_merge takes away the waiter,
// move and merge buttons but leaves Cancel reservation, and allow_split adds Split table at the
// end whatever the status is. Move order needs both the occupied status and an order.
TEST(TableActionsTest, TheStatusMergeOrderAndSplitFlagDecideTheButtons)
{
    for (const ActionCase& c : kActionCases) {
        const Json table = Json::parse(c.table);
        QStringList shown;
        // The label takes the table as well as the action because the wording depends on it: a
        // waiter named Sami gives "Change waiter", while an empty name gives "Assign waiter".
        for (const tables::TableAction action : tables::tableActionsFor(table))
            shown << tables::tableActionLabel(action, table);
        EXPECT_EQ(shown, c.shown) << c.name << ": got " << shown.join(", ").toStdString();
    }
}

TEST(TableActionsTest, MoveTargetsAreTheOtherAvailableTablesInReplyOrder)
{
    // T1 and T3 fall out by their status, and T2 because it is the table being moved from. T9
    // carries its id as text, which must neither break the comparison with the number 2 nor drop
    // the row.
    const Json plan = Json::parse(R"({"tables": [
        {"id": 4, "name": "T4", "status": {"id": "available"}},
        {"id": 1, "name": "T1", "status": {"id": "occupied"}},
        {"id": 2, "name": "T2", "status": {"id": "available"}},
        {"id": "9", "name": "T9", "status": {"id": "available"}},
        {"id": 3, "name": "T3", "status": {"id": "reserved"}}]})");
    QStringList names;
    for (const Json& row : tables::moveTargets(plan, 2))
        names << jsonText(row["name"]);
    EXPECT_EQ(names, (QStringList{"T4", "T9"}));
    EXPECT_TRUE(tables::moveTargets(Json::object(), 2).empty()) << "no plan loaded";
    // The only available table is the one being moved from, so nothing is left to offer.
    EXPECT_TRUE(tables::moveTargets(Json::parse(R"({"tables": [{"id": 2, "status": {"id": "available"}}]})"), 2).empty());
}

TEST(TableActionsTest, MergeOptionsSkipWhatIsNoObjectAndWriteOtherValuesAsText)
{
    // Six entries go in and four come out, since "junk" and 3 are no objects. Ids may be numbers
    // or texts and leave as text, so 7 becomes "7" beside "join".
    const auto options = tables::mergeOptions(Json::parse(R"([{"id": 7, "name": "T7"}, "junk", 3,
        {"id": "join", "name": "Join"}, {"id": 8}, {"id": 9, "name": 12}])"));
    // ASSERT ends the test here on a wrong size, because the lines below index up to the fourth
    // entry.
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].id, "7");
    EXPECT_EQ(options[0].name, "T7");
    EXPECT_EQ(options[1].id, "join");
    EXPECT_EQ(options[2].name, "null") << "an absent name reads null";
    EXPECT_EQ(options[3].name, "12");
    // A JSON null, unlike an empty array, is no list at all, and still gives no options.
    EXPECT_TRUE(tables::mergeOptions(Json()).empty());
}

// The flags pay and serve say whether each button exists in the block, not whether it is enabled.
struct OrderCase {
    const char* name;
    const char* order;
    bool pay;
    bool serve;
};

// Pay needs completed as the next status and a payment that is not paid; a missing payment status
// counts as not paid. Mark Served appears for ready, confirmed and preparing, even where no next
// status is sent, and is gone for served and completed.
const OrderCase kOrderCases[] = {
    {"ready, closing next: both", R"({"status": {"id": "ready"}, "next_status": {"id": "completed"}, "payment_status": {"id": "unpaid"}})",
     true, true},
    {"paid never pays", R"({"status": {"id": "served"}, "next_status": {"id": "completed"}, "payment_status": {"id": "paid"}})",
     false, false},
    {"served and part paid pays", R"({"status": {"id": "served"}, "next_status": {"id": "completed"}, "payment_status": {"id": "partially_paid"}})",
     true, false},
    {"confirmed, served next: serve only", R"({"status": {"id": "confirmed"}, "next_status": {"id": "preparing"}})", false, true},
    {"preparing", R"({"status": {"id": "preparing"}})", false, true},
    {"completed: nothing", R"({"status": {"id": "completed"}, "payment_status": {"id": "paid"}})", false, false},
    {"no payment status, closing next", R"({"status": {"id": "served"}, "next_status": {"id": "completed"}})", true, false},
};

TEST(TableOrderBlockTest, PayAndServeFollowThePaymentAndTheNextStatus)
{
    for (const OrderCase& c : kOrderCases) {
        const Json order = Json::parse(c.order);
        TableOrderBlock block(order);
        EXPECT_EQ(block.payButton() != nullptr, c.pay) << c.name;
        EXPECT_EQ(block.serveButton() != nullptr, c.serve) << c.name;
        // An unset variant property is the filled look. When both buttons stand together only Pay
        // may have it, so the order keeps a single main button.
        if (c.pay && c.serve) {
            EXPECT_TRUE(block.payButton()->property("variant").isNull()) << c.name << ": Pay is filled";
            EXPECT_EQ(block.serveButton()->property("variant").toString(), "outlined") << c.name << ": Mark Served under it";
        } else if (c.serve) {
            EXPECT_TRUE(block.serveButton()->property("variant").isNull()) << c.name << ": Mark Served alone is filled";
        }
        // This label has to appear exactly when both buttons are missing, so a block never shows
        // neither a button nor the label.
        const bool none = block.findChild<QLabel*>(QStringLiteral("table_order_no_actions")) != nullptr;
        EXPECT_EQ(none, !c.pay && !c.serve) << c.name;
    }
}

TEST(TableOrderBlockTest, ItemNamesShowSixThenHowManyMore)
{
    // The count stays 9 in every call while the names vary. Six names give no "+3 more" although 9
    // - 6 is 3, so the remainder comes from the names themselves: nine names less the six shown.
    const auto shown = [](const char* names) {
        return TableOrderBlock(Json{{"products", {{"count", 9}, {"names", names}}}}).shownItems();
    };
    EXPECT_EQ(shown("A,B,C,D,E,F"), (QStringList{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(shown("A,B,C,D,E,F,G,H,I"), (QStringList{"A", "B", "C", "D", "E", "F", "+3 more"}));
    EXPECT_EQ(shown(" Soup , ,Bread,,  Tea"), (QStringList{"Soup", "Bread", "Tea"})) << "trimmed, blanks dropped";
    EXPECT_EQ(shown(""), QStringList());
}

TEST(TableOrderBlockTest, NumberBadgesAndRemaining)
{
    const auto text = [](const TableOrderBlock& block, const char* name) {
        const auto* label = block.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    TableOrderBlock partly(Json::parse(R"({"reference_no": "ORD-7", "payment_status": {"id": "partially_paid", "name": "Part paid"},
        "due_amount": {"formatted": "$4.00"}, "total": {"formatted": "$10.00"}, "time": "12:30", "products": {"count": 3, "names": "A"}})"));
    EXPECT_EQ(text(partly, "table_order_number"), "#ORD-7") << "the reference stands in for a missing number";
    EXPECT_EQ(text(partly, "table_order_remaining"), "$4.00");
    EXPECT_EQ(text(partly, "table_order_total"), "$10.00");
    // The products hold a count of 3 but a single name, so "3 Items" can only come from the count.
    EXPECT_EQ(text(partly, "table_order_count"), "3 Items");
    EXPECT_EQ(text(partly, "table_order_time"), "12:30");

    // With both numbers present, order_number wins over reference_no. No products are sent either,
    // so the item count must be left out instead of reading zero.
    TableOrderBlock noDue(Json::parse(R"({"order_number": "57", "reference_no": "ORD-7", "payment_status": {"id": "partially_paid"},
        "due_amount": {"formatted": ""}})"));
    EXPECT_EQ(text(noDue, "table_order_number"), "#57");
    EXPECT_EQ(text(noDue, "table_order_remaining"), "<none>") << "an empty due shows no Remaining line";
    EXPECT_EQ(text(noDue, "table_order_count"), "<none>");

    struct BadgeCase {
        const char* payment;
        QString text;
        QRgb tone;
    };
    // The badge shows the name, or the id where no name is sent. A colour sent with the status
    // replaces the tone for its id: "#123456" has no alpha, so it compares as the opaque
    // 0xFF123456. An id such as voided, with no colour of its own, still gets a tone.
    const BadgeCase badges[] = {
        {R"({"id": "paid"})", "paid", 0xFF178252},
        {R"({"id": "unpaid", "name": "Unpaid"})", "Unpaid", 0xFF0E1030},
        {R"({"id": "partially_paid", "name": "Part", "color": "#123456"})", "Part", 0xFF123456},
        {R"({"id": "voided", "name": "Voided"})", "Voided", 0xFF6B6C82},
    };
    for (const BadgeCase& c : badges) {
        TableOrderBlock block(Json{{"payment_status", Json::parse(c.payment)}});
        const auto* badge = block.findChild<OrderBadge*>(QStringLiteral("table_order_payment"));
        // The next lines dereference the badge, so a missing one has to end the test here.
        ASSERT_TRUE(badge) << c.payment;
        EXPECT_EQ(badge->text(), c.text) << c.payment;
        EXPECT_EQ(badge->tone().rgba(), c.tone) << c.payment;
    }

    // An order without any fields must still build a block, with its labels left out instead of
    // shown empty.
    TableOrderBlock bare(Json::object());
    EXPECT_EQ(bare.findChild<OrderBadge*>(QStringLiteral("table_order_payment")), nullptr) << "no payment text, no badge";
    EXPECT_EQ(text(bare, "table_order_number"), "<none>");
    EXPECT_EQ(text(bare, "table_order_total"), "<none>");
}

}  // namespace
