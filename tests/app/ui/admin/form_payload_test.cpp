/*
 * Checks the helpers that shape form values into the JSON sent to the cloud: nesting dotted keys,
 * filling in translations and typing relation ids. Results are compared as dumped text, so the
 * order of the keys counts as well as their values.
 */
#include "ui/admin/form_payload.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(FormPayload, DottedKeysNestWhereTheFirstOfThemStood)
{
    Json flat = Json::object();
    flat["name"] = {{"en", "N"}, {"ar", "N"}};
    // "options" takes its place here, before "is_active", and the later "options.printvane_id"
    // joins it there instead of opening a second object.
    flat["options.paper_size"] = "80mm";
    flat["is_active"] = true;
    flat["options.printvane_id"] = "pv-1";
    flat["a.b.c"] = 1;
    flat["a.d"] = 2;
    EXPECT_EQ(nestDottedKeys(flat).dump(),
        R"({"name":{"en":"N","ar":"N"},"options":{"paper_size":"80mm","printvane_id":"pv-1"},"is_active":true,"a":{"b":{"c":1},"d":2}})");
    EXPECT_EQ(nestDottedKeys(Json::object()).dump(), "{}");
}

TEST(FormPayload, ATranslatableValueFallsBackToEnglishAndKeepsOtherLanguages)
{
    struct Case {
        const char* name;
        Json map;
        const char* arabic;
        const char* english;
        Json sent;
    };
    // An empty Arabic text takes the English one, but an empty English text is not filled from
    // Arabic. Stored keys keep their place and new ones go to the end, so {"en"} becomes {"en",
    // "ar"}.
    const Case cases[] = {
        {"English only: Arabic takes it", Json::object(), "", " Tea ", {{"ar", "Tea"}, {"en", "Tea"}}},
        {"both", Json::object(), "شاي", "Tea", {{"ar", "شاي"}, {"en", "Tea"}}},
        {"a stored plain text", {{"en", "Tea"}}, "", "Tea", {{"en", "Tea"}, {"ar", "Tea"}}},
        {"both empty: both keys go, others stay", {{"en", "Tea"}, {"ar", "شاي"}, {"fr", "Thé"}}, " ", "",
         {{"fr", "Thé"}}},
        {"Arabic only", Json::object(), "شاي", "", {{"ar", "شاي"}}},
        {"a stored object in its order", {{"fr", "Thé"}, {"en", "Old"}}, "", "New", {{"fr", "Thé"}, {"en", "New"}, {"ar", "New"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translatablePayload(c.map, QString::fromUtf8(c.arabic), QString::fromUtf8(c.english)).dump(),
            c.sent.dump())
            << c.name;
    }
}

TEST(FormPayload, ARelationIsSentAsAnIntegerWhenItIsOne)
{
    EXPECT_EQ(relationPayload(QStringLiteral("7")).dump(), "7");
    EXPECT_EQ(relationPayload(QStringLiteral("manager")).dump(), R"("manager")");
    // "7.5" is a number but not an integer, so it stays text.
    EXPECT_EQ(relationPayload(QStringLiteral("7.5")).dump(), R"("7.5")");
}

}  // namespace
}  // namespace tillora
