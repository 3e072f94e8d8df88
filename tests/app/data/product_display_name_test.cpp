#include <gtest/gtest.h>

#include "data/product_display_name.h"

using namespace tillora;

TEST(ProductDisplayNameTest, PicksTheLanguageThenEnglishThenTheFirstEntry)
{
    struct Case {
        const char* text;
        const char* lang;
        const char* expected;
    } cases[] = {
        {R"({"en":"Tea","ar":"شاي"})", "ar", "شاي"},
        {R"({"en":"Tea","ar":"شاي"})", "en", "Tea"},
        {R"({"ar":"شاي","en":"Tea"})", "fr", "Tea"},
        {R"({"tr":"Çay"})", "ar", "Çay"},
        {R"({"tr":"Çay"})", "en", "Çay"},
        // A null entry counts as absent.
        {R"({"ar":null,"en":"Tea"})", "ar", "Tea"},
        // No "en": the first entry in the object's own order, not sorted.
        {R"({"tr":"Çay","de":"Tee"})", "fr", "Çay"},
        // Numbers are shown in their own text form.
        {R"({"en":12})", "en", "12"},
        {"Plain tea", "ar", "Plain tea"},
        {"", "ar", ""},
        {"{}", "ar", "{}"},
        {R"(["Tea"])", "en", R"(["Tea"])"},
        {R"("Tea")", "en", R"("Tea")"},
        {"42", "en", "42"},
        {R"({"en": "Tea")", "en", R"({"en": "Tea")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(productDisplayName(QString::fromUtf8(c.text), QString::fromUtf8(c.lang)),
                  QString::fromUtf8(c.expected))
            << c.text << " in " << c.lang;
    }
}
