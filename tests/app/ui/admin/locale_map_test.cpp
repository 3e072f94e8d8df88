/*
 * A table of JSON values of different kinds is turned into maps from language code to text, and
 * single entries of such a map are read back as strings.
 */
#include "ui/admin/locale_map.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(LocaleMap, ReadsObjectsTextsOfObjectsAndPlainTexts)
{
    struct Case {
        const char* name;
        Json value;
        Json map;
    };
    const Case cases[] = {
        {"an object keeps every entry as it stands", {{"en", "Tea"}, {"ar", "شاي"}, {"fr", 3}},
         {{"en", "Tea"}, {"ar", "شاي"}, {"fr", 3}}},
        {"a text holding an object", R"(  {"en": "Tea", "ar": "شاي"} )", {{"en", "Tea"}, {"ar", "شاي"}}},
        {"a text that starts with { but is no JSON", "{Tea", {{"en", "{Tea"}}},
        {"a text holding a list is plain text", R"(["Tea"])", {{"en", R"(["Tea"])"}}},
        {"a plain text, trimmed", "  Tea ", {{"en", "Tea"}}},
        {"a number is written as text", 12.5, {{"en", "12.5"}}},
        {"null", nullptr, Json::object()},
        {"a blank text", "   ", Json::object()},
        {"an empty object", Json::object(), Json::object()},
    };
    // Dumps are compared as text, so the kind of a number counts too: 3 and 3.0 are equal as JSON
    // numbers but dump differently.
    for (const Case& c : cases)
        EXPECT_EQ(readLocaleMap(c.value).dump(), c.map.dump()) << c.name;
}

TEST(LocaleMap, AnEntryReadsAsTextAndAsEmptyWhenAbsent)
{
    // A null entry and a missing one give the same empty text, so a caller cannot tell them apart
    // from the result.
    const Json map = {{"en", "Tea"}, {"ar", nullptr}, {"fr", 2}};
    EXPECT_EQ(localeEntry(map, "en"), QStringLiteral("Tea"));
    EXPECT_EQ(localeEntry(map, "ar"), QString());
    EXPECT_EQ(localeEntry(map, "fr"), QStringLiteral("2"));
    EXPECT_EQ(localeEntry(map, "de"), QString());
}

}  // namespace
}  // namespace tillora
