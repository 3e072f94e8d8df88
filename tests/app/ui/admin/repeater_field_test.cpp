/*
 * Checks how repeater rows turn into the JSON handed to the owner, and how the editor keeps each
 * row's inputs apart while rows come and go. The conversion is tested directly through
 * emitRepeaterRows; the widget tests open an editor on the valueColumns() and collect every
 * emitted list in `emitted`, comparing the last one as text. Rows are addressed by a key that
 * belongs to the row, not by position, and that key is part of each input's object name.
 */
#include "ui/admin/repeater_field.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/screens/screen_fixture.h"

namespace tillora {
namespace {

// The option values' columns, as the catalogue has them.
std::vector<FieldDef> valueColumns()
{
    // The select declares "fixed" as its default, yet the tests below expect null for a row nobody
    // touched: the default is not filled in.
    return {
        FieldDef::translatable("label", "Label"),
        {.key = "price", .label = "Extra price", .type = FieldType::number},
        FieldDef::select("price_type", "Price type", {{"Fixed", "fixed"}, {"Percent", "percent"}}, "fixed"),
    };
}

// Each output row has one entry for each column, in column order. Columns the row lacks become
// null, or an empty object for a translatable one, and keys without a column, such as id and
// extra, are dropped.
TEST(RepeaterRows, EachRowHoldsExactlyTheColumnsConvertedByTheirType)
{
    const std::vector<FieldDef> columns = {
        {.key = "price", .label = "Price", .type = FieldType::number},
        FieldDef::relationTo("menu_id", "Menu", "menus", {}),
        FieldDef::translatable("label", "Label"),
        {.key = "note", .label = "Note"},
        {.key = "on", .label = "On", .type = FieldType::boolean},
    };
    struct Case {
        const char* name;
        Json row;
        Json emitted;
    };
    // Text in number and relation columns is trimmed and parsed: "2.5" becomes 2.5, " 3 " the
    // integer 3 and "7" the id 7. Text that is no number, such as "abc", is passed on unchanged
    // rather than lost, and "true" in a boolean column stays text. A plain string in a
    // translatable column becomes its English entry.
    const Case cases[] = {
        {"typed texts", {{"price", "2.5"}, {"menu_id", "7"}, {"label", {{"en", "Small"}}}, {"note", "x"}, {"on", "true"}},
         {{"price", 2.5}, {"menu_id", 7}, {"label", {{"en", "Small"}}}, {"note", "x"}, {"on", "true"}}},
        {"integers stay integers", {{"price", " 3 "}}, {{"price", 3}, {"menu_id", nullptr}, {"label", Json::object()},
                                                      {"note", nullptr}, {"on", nullptr}}},
        {"letters stay letters", {{"price", "abc"}, {"menu_id", "main"}},
         {{"price", "abc"}, {"menu_id", "main"}, {"label", Json::object()}, {"note", nullptr}, {"on", nullptr}}},
        {"an untouched new row", Json::object(),
         {{"price", nullptr}, {"menu_id", nullptr}, {"label", Json::object()}, {"note", nullptr}, {"on", nullptr}}},
        {"stored numbers and a stored plain label; the id goes",
         {{"id", 41}, {"price", 1.25}, {"menu_id", 2}, {"label", "Large"}, {"extra", true}},
         {{"price", 1.25}, {"menu_id", 2}, {"label", {{"en", "Large"}}}, {"note", nullptr}, {"on", nullptr}}},
    };
    for (const Case& c : cases) {
        const Json emitted = emitRepeaterRows(columns, {c.row});
        ASSERT_EQ(emitted.size(), 1u) << c.name;
        // Comparing the dumped text also fixes the key order and tells 3 from 3.0, which are equal
        // as JSON numbers.
        EXPECT_EQ(emitted[0].dump(), c.emitted.dump()) << c.name;
        // Only cases with a numeric price are checked here; null and "abc" have no integer or
        // fraction to tell apart.
        if (emitted[0].contains("price") && c.emitted["price"].is_number())
            EXPECT_EQ(emitted[0]["price"].is_number_integer(), c.emitted["price"].is_number_integer()) << c.name;
    }
}

class RepeaterFieldTest : public test::ScreenFixture {
protected:
    // Each change pushes the complete list of rows, not just the changed one, so emitted.back() is
    // the editor's whole current state.
    RepeaterField* open(const Json& rows)
    {
        auto* page = new QWidget;
        auto* editor = new RepeaterField(*container, FieldDef::repeater(valueColumns()), rows,
            [this](const Json& rows) { emitted.push_back(rows); }, page);
        editor->resize(700, 600);
        present(page);
        return editor;
    }
    // For a translatable column the cell carries the language, as in repeater.values.2.label.en.
    // Only line edits are found this way; the price type is a combo box and has to be looked up
    // separately.
    static QLineEdit* input(RepeaterField* editor, int key, const char* cell)
    {
        return editor->findChild<QLineEdit*>(QStringLiteral("repeater.values.%1.%2").arg(key).arg(QLatin1String(cell)));
    }

    std::vector<Json> emitted;
};

TEST_F(RepeaterFieldTest, RemovingTheMiddleRowKeepsTheOthersInputsInTheirOwnCards)
{
    RepeaterField* editor = open(Json::array());
    EXPECT_TRUE(editor->findChild<QLabel*>(QStringLiteral("repeater.values.empty"))->isVisible());
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    ASSERT_EQ(editor->rowKeys(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("repeater.values.empty"))->isVisible());
    // Each click on the add button emits once, before anything is typed.
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_EQ(emitted.back().dump(),
        R"([{"label":{},"price":null,"price_type":null},{"label":{},"price":null,"price_type":null},{"label":{},"price":null,"price_type":null}])")
        << "a new row is empty: no defaults";

    const char* names[] = {"Small", "Medium", "Large"};
    // Every row gets its own text so that an input that ends up in the wrong card shows at once.
    for (int key = 0; key < 3; ++key)
        test::typeText(input(editor, key, "label.en"), QString::fromLatin1(names[key]));
    test::typeText(input(editor, 2, "label.ar"), QStringLiteral("كبير"));
    test::typeText(input(editor, 0, "price"), QStringLiteral("2.5"));

    QFrame* middle = editor->card(1);
    QTest::mouseClick(middle->findChild<QToolButton*>(QStringLiteral("repeater.values.1.remove")), Qt::LeftButton);
    // Lets the event loop handle whatever the click left queued before the widgets are looked up
    // again.
    QApplication::processEvents();
    // Keys do not close up: the row that is now second still has key 2, and its inputs keep their
    // names.
    EXPECT_EQ(editor->rowKeys(), (std::vector<int>{0, 2}));
    EXPECT_EQ(editor->card(1), nullptr);
    EXPECT_EQ(input(editor, 0, "label.en")->text(), QStringLiteral("Small"));
    EXPECT_EQ(input(editor, 2, "label.en")->text(), QStringLiteral("Large"));
    EXPECT_EQ(input(editor, 2, "label.ar")->text(), QStringLiteral("كبير"));
    // The matching text alone could come from an input rebuilt or moved elsewhere; this ties it to
    // its own card.
    EXPECT_TRUE(editor->card(2)->isAncestorOf(input(editor, 2, "label.en")));
    EXPECT_EQ(emitted.back().dump(),
        R"([{"label":{"en":"Small"},"price":2.5,"price_type":null},{"label":{"en":"Large","ar":"كبير"},"price":null,"price_type":null}])");

    // Identities are never handed out again.
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    EXPECT_EQ(editor->rowKeys(), (std::vector<int>{0, 2, 3}));
    // The new row starts blank, with nothing left over from the removed one.
    EXPECT_EQ(input(editor, 3, "label.en")->text(), QString());
}

TEST_F(RepeaterFieldTest, LoadedRowsShowTheirEntriesAndLoseForeignOnesAtTheFirstChange)
{
    // The first row has an entry in each column, the second a plain string label and no price
    // type; both carry an id, which is no column.
    const Json rows = Json::parse(R"([{"id": 41, "label": {"en": "Small", "ar": "صغير"}, "price": 1.5, "price_type": "percent"},
                                      {"id": 42, "label": "Large", "price": 3}])");
    RepeaterField* editor = open(rows);
    EXPECT_TRUE(emitted.empty()) << "opening emits nothing";
    EXPECT_EQ(input(editor, 0, "label.ar")->text(), QStringLiteral("صغير"));
    EXPECT_EQ(input(editor, 1, "label.en")->text(), QStringLiteral("Large"));
    EXPECT_EQ(input(editor, 1, "price")->text(), QStringLiteral("3"));
    auto* type0 = editor->findChild<QComboBox*>(QStringLiteral("repeater.values.0.price_type"));
    auto* type1 = editor->findChild<QComboBox*>(QStringLiteral("repeater.values.1.price_type"));
    EXPECT_EQ(type0->currentData().toString(), QStringLiteral("percent"));
    EXPECT_EQ(type1->currentIndex(), -1) << "no stored entry: no choice";

    // Clearing a language's text takes its entry away.
    QLineEdit* arabic = input(editor, 0, "label.ar");
    // Selecting everything first makes the single Backspace empty the field in one edit.
    arabic->selectAll();
    QTest::keyClick(arabic, Qt::Key_Backspace);
    ASSERT_FALSE(emitted.empty());
    // The edit touched only row 0, but row 1 is converted too: its id is gone, "Large" has become
    // an English entry and the absent price type is null.
    EXPECT_EQ(emitted.back().dump(),
        R"([{"label":{"en":"Small"},"price":1.5,"price_type":"percent"},{"label":{"en":"Large"},"price":3,"price_type":null}])");
}

TEST_F(RepeaterFieldTest, WhileBusyTheWholeEditorIsDisabled)
{
    RepeaterField* editor = open(Json::parse(R"([{"price": 1}])"));
    // A Qt widget reports itself disabled when any ancestor is, so the inputs follow the editor
    // without being switched one by one.
    editor->setBusy(true);
    EXPECT_FALSE(editor->addButton()->isEnabled());
    EXPECT_FALSE(input(editor, 0, "price")->isEnabled());
    editor->setBusy(false);
    EXPECT_TRUE(input(editor, 0, "price")->isEnabled());
}

}  // namespace
}  // namespace tillora
