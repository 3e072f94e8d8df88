/*
 * Checks how the saved language is read from and written to the tillora_locale file, and how
 * localeProvider starts from it and changes. Each test makes a DecidedSupportFolder before it
 * touches the store, then works on the file by name. What load() returns is handed to
 * initialLocaleProvider, and without a value there localeProvider gives "en".
 */
#include <gtest/gtest.h>

#include "data/locale_store.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;

TEST(LocaleStoreTest, ReadsOnlyEnglishOrArabicExactly)
{
    DecidedSupportFolder folder;
    EXPECT_EQ(LocaleStore::load(), std::nullopt) << "no file";
    // A line end after the code is accepted, but a region is not cut off: "ar-IQ" is refused, not
    // read as "ar". An empty file reads like a missing one.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"ar", "ar"}, {"en\n", "en"}, {"AR", std::nullopt}, {"fr", std::nullopt}, {"ar-IQ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [contents, expected] : cases) {
        folder.write("tillora_locale", contents);
        EXPECT_EQ(LocaleStore::load(), expected) << contents;
    }
}

TEST(LocaleNotifierTest, StartsInEnglishWithoutAStartValue)
{
    DecidedSupportFolder folder;
    folder.write("tillora_locale", "AR");
    state::Container plain({initialLocaleProvider.overrideWithValue(LocaleStore::load())});
    EXPECT_EQ(plain.read(localeProvider), "en");
    state::Container arabic({initialLocaleProvider.overrideWithValue(std::optional<QString>("ar"))});
    EXPECT_EQ(arabic.read(localeProvider), "ar");
}

TEST(LocaleNotifierTest, SetLanguageAcceptsOnlyEnglishAndArabic)
{
    DecidedSupportFolder folder;
    state::Container container;
    int changes = 0;
    auto subscription = container.listen(localeProvider, [&](auto&, auto&) { ++changes; });

    container.notifier(localeProvider)->setLanguage("ar");
    EXPECT_EQ(container.read(localeProvider), "ar");
    EXPECT_EQ(folder.contents("tillora_locale"), QByteArray("ar"));

    // Refused values leave the count at 1, which comes from the step from "en" to "ar".
    for (const char* other : {"fr", "AR", "", "ar-IQ"})
        container.notifier(localeProvider)->setLanguage(other);
    EXPECT_EQ(container.read(localeProvider), "ar");
    EXPECT_EQ(folder.contents("tillora_locale"), QByteArray("ar")) << "nothing written";
    EXPECT_EQ(changes, 1);
}
