/*
 * Pins down what a form field description holds by default, what its shortcut constructors fill
 * in, and how its readers take a value out of a row. No form or cloud takes part; the tests build
 * descriptions and look at their members.
 */
#include "data/admin/field_def.h"

#include <gtest/gtest.h>

using namespace tillora;

namespace {

// Everything but the key and label is left to the member defaults, so changing a default changes
// all fields that do not set it.
TEST(FieldDef, AKeyAndALabelAloneMakeARequiredOneLineText)
{
    const FieldDef field{.key = "code", .label = "Code"};
    EXPECT_EQ(field.type, FieldType::text);
    EXPECT_TRUE(field.required);
    EXPECT_FALSE(field.createOnly);
    EXPECT_FALSE(field.obscure);
    EXPECT_TRUE(field.options.empty());
    EXPECT_FALSE(field.relation);
    EXPECT_FALSE(field.defaultValue);
    EXPECT_FALSE(field.read);
    EXPECT_TRUE(field.subfields.empty());
}

// Both the numeric value and the text of a kind are fixed here, so a new kind inserted in the
// middle fails the test. The text does not always match the enumerator: boolean reads "bool".
TEST(FieldDef, KindsKeepTheirIndexOrder)
{
    const FieldType kinds[] = {FieldType::text,     FieldType::translatable, FieldType::number,      FieldType::boolean,
                               FieldType::select,   FieldType::relation,     FieldType::multiselect, FieldType::repeater};
    const char* names[] = {"text", "translatable", "number", "bool", "select", "relation", "multiselect", "repeater"};
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(int(kinds[index]), index);
        EXPECT_EQ(toString(kinds[index]), QString::fromLatin1(names[index]));
    }
}

TEST(FieldDef, ShortcutsSetWhatTheyNameAndLeaveTheRest)
{
    const FieldDef name = FieldDef::translatable("name", "Name");
    EXPECT_EQ(name.type, FieldType::translatable);
    EXPECT_TRUE(name.required);
    EXPECT_FALSE(name.defaultValue);

    const FieldDef branch = FieldDef::relationTo("branch_id", "Branch", "branches", readInside("branch", "id"));
    EXPECT_EQ(branch.type, FieldType::relation);
    EXPECT_EQ(branch.relation, QStringLiteral("branches"));
    // Stops the test before the next line would call a reader that is not set.
    ASSERT_TRUE(branch.read);
    // The reader goes through the nested object: {"branch": {"id": 4}} gives 4.
    EXPECT_EQ(branch.read(Json{{"branch", {{"id", 4}}}}), Json(4));

    const FieldDef shape = FieldDef::select("shape", "Shape", {{"Square", "square"}, {"Circle", "circle"}}, "square");
    EXPECT_EQ(shape.type, FieldType::select);
    EXPECT_EQ(shape.options, (std::vector<FieldOption>{{"Square", "square"}, {"Circle", "circle"}}));
    EXPECT_EQ(shape.defaultValue, Json("square"));
    EXPECT_TRUE(shape.required);

    const FieldDef methods = FieldDef::multiselect("payment_methods", "Payment methods", {{"Cash", "cash"}});
    EXPECT_EQ(methods.type, FieldType::multiselect);
    EXPECT_FALSE(methods.defaultValue) << "no default: nothing is ticked";

    // A repeater takes just its subfields and supplies its own key and label. It is also optional,
    // unlike the translatable and select fields above.
    const FieldDef values = FieldDef::repeater({FieldDef::translatable("label", "Label")});
    EXPECT_EQ(values.key, QStringLiteral("values"));
    EXPECT_EQ(values.label, QStringLiteral("Values (for select/checkbox/radio types)"));
    EXPECT_EQ(values.type, FieldType::repeater);
    EXPECT_FALSE(values.required);
    ASSERT_EQ(values.subfields.size(), 1u);
    EXPECT_EQ(values.subfields[0].key, QStringLiteral("label"));
}

// Both readers run on all rows, so a row meant for one also shows that the other finds nothing in
// it.
TEST(FieldRead, InsideAnObjectTheRowsOwnEntryAndTheFirstThatGivesAValue)
{
    const FieldRead branchId = readInside("branch", "id");
    // The nested id is tried first and the flat entry second. A null id counts as no value: with
    // {"id": null} and a flat 9 the answer is 9, while a nested 2 beats the flat 9.
    const FieldRead program = readFirstOf(readInside("loyalty_program", "id"), readEntry("loyalty_program_id"));
    struct Case {
        const char* row;
        std::optional<Json> branchId;
        std::optional<Json> program;
    };
    const Case cases[] = {
        {R"({"branch": {"id": 1, "name": "Main"}})", Json(1), std::nullopt},
        {R"({"branch": "Main", "branch_id": 1})", std::nullopt, std::nullopt},  // not an object: none
        {R"({"branch": null})", std::nullopt, std::nullopt},
        {R"({"branch": {"name": "Main"}})", std::nullopt, std::nullopt},
        {R"({"loyalty_program": {"id": 2}, "loyalty_program_id": 9})", std::nullopt, Json(2)},
        {R"({"loyalty_program_id": 9})", std::nullopt, Json(9)},
        {R"({"loyalty_program": {"id": null}, "loyalty_program_id": 9})", std::nullopt, Json(9)},
        {R"({"loyalty_program": {"id": null}})", std::nullopt, std::nullopt},
        {R"([1, 2])", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The last row is a list rather than an object, and the readers must answer nothing for
        // it.
        const Json row = Json::parse(c.row);
        EXPECT_EQ(branchId(row), c.branchId) << c.row;
        EXPECT_EQ(program(row), c.program) << c.row;
    }
}

}  // namespace
