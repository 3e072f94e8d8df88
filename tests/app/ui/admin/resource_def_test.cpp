/*
 * Checks the small rules a resource definition carries: how a title becomes a singular, when the
 * resource counts as writable, and what the trailing widget of a row shows. The widget cases build
 * a bare parent page, pass it with a Json row to the builder and inspect the child that comes
 * back.
 */
#include "ui/admin/resource_def.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "ui/localization.h"
#include "ui/widgets/tilo_status_chip.h"

using namespace tillora;

namespace {

TEST(ResourceDef, SingularDropsOneLastLowerCaseS)
{
    // One lower-case s at the very end is cut, whatever the word: "Glass" gives "Glas" and "Taxes"
    // gives "Taxe". "UNITS" and a title ending in a bracket stay whole, and "s" leaves an empty
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"Stock movements", "Stock movement"},
        {"Taxes", "Taxe"},
        {"Currency rates", "Currency rate"},
        {"Menus", "Menu"},
        {"Categories", "Categorie"},
        {"Gift card batches", "Gift card batche"},
        {"Loyalty programs", "Loyalty program"},
        {"Printers (back office)", "Printers (back office)"},
        {"UNITS", "UNITS"},
        {"Glass", "Glas"},
        {"s", ""},
        {"", ""},
    };
    for (const auto& [title, singular] : cases) {
        const ResourceDef resource{.path = "x", .title = title};
        EXPECT_EQ(resource.singular(), QString::fromUtf8(singular)) << title;
    }
}

TEST(ResourceDef, WritableAsSoonAsItHasAField)
{
    ResourceDef resource{.path = "gift-cards", .title = "Gift cards"};
    EXPECT_FALSE(resource.canWrite());
    EXPECT_TRUE(resource.canDelete) << "deletion is offered unless said otherwise";
    resource.fields.push_back({.key = "code", .label = "Code"});
    EXPECT_TRUE(resource.canWrite());
}

TEST(ResourceDef, TheActiveChipIsWrittenAsItStandsInEveryLanguage)
{
    QWidget page;
    // With the page in Arabic, a chip that translated its label would fail the comparison with
    // "Active".
    applyLanguage(&page, QLocale(QLocale::Arabic));
    // Active needs the JSON boolean true: the number 1 and an absent key both give the neutral
    // chip.
    const std::pair<const char*, std::pair<const char*, TiloTone>> cases[] = {
        {R"({"is_active": true})", {"Active", TiloTone::success}},
        {R"({"is_active": false})", {"Inactive", TiloTone::neutral}},
        {R"({"is_active": 1})", {"Inactive", TiloTone::neutral}},
        {R"({})", {"Inactive", TiloTone::neutral}},
    };
    for (const auto& [row, look] : cases) {
        auto* chip = qobject_cast<TiloStatusChip*>(_active(&page, Json::parse(row)));
        ASSERT_TRUE(chip) << row;
        EXPECT_EQ(chip->parent(), &page);
        EXPECT_EQ(chip->label(), QString::fromLatin1(look.first)) << row;
        EXPECT_EQ(chip->tone(), look.second) << row;
        EXPECT_FALSE(chip->hasIcon()) << "the tone's dot, no icon";
    }
}

TEST(ResourceDef, ATrailingTextShowsWhatItReads)
{
    QWidget page;
    const RowTrailing trailing = trailingText([](const Json& row) { return jsonText(row["rate"]); });
    auto* label = qobject_cast<QLabel*>(trailing(&page, Json{{"rate", 0.709}}));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->parent(), &page);
    EXPECT_EQ(label->text(), QStringLiteral("0.709"));
}

}  // namespace
