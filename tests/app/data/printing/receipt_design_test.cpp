/*
 * Covers the receipt design from its font identifiers through its settings file to the provider
 * that hands it to the app. The store tests put raw JSON in a temporary folder and compare what
 * loads, then check the exact text that is saved. The provider tests depend on timing: the first
 * read gives defaults at once and the stored design arrives later, unless an update has come
 * first. The state's held flag tells the two stages apart.
 */
#include <gtest/gtest.h>

#include "async/next_turn.h"
#include "data/printing/receipt_design.h"
#include "data/printing/receipt_design_provider.h"
#include "data/printing/receipt_settings_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

const QString kFile = QLatin1String(ReceiptSettingsStore::fileName);

// Overwrites the settings file and reads it through a new store, so the cases of a table can share
// one folder.
ReceiptDesign loadFrom(const test::DecidedSupportFolder& folder, const QByteArray& contents)
{
    folder.write(kFile, contents);
    return test::runTask(ReceiptSettingsStore().load());
}

TEST(ReceiptFontTest, ByIdTakesExactIdentifiersAndFallsBackToPlex)
{
    // Identifiers are matched by exact case, so "Amiri" gives plex just as the unknown "helvetica"
    // and a missing value do.
    const std::pair<std::optional<QString>, ReceiptFont> cases[] = {
        {QStringLiteral("amiri"), ReceiptFont::amiri},     {QStringLiteral("tajawal"), ReceiptFont::tajawal},
        {QStringLiteral("system"), ReceiptFont::system},   {QStringLiteral("arial"), ReceiptFont::arial},
        {QStringLiteral("plex"), ReceiptFont::plex},       {QStringLiteral("Amiri"), ReceiptFont::plex},
        {QStringLiteral("helvetica"), ReceiptFont::plex}, {std::nullopt, ReceiptFont::plex},
    };
    for (const auto& [id, font] : cases)
        EXPECT_EQ(receiptFontById(id), font) << id.value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_EQ(receiptFontAssetPath(ReceiptFont::amiri, true), QStringLiteral("assets/fonts/amiri/Amiri-Bold.ttf"));
    EXPECT_EQ(receiptFontAssetPath(ReceiptFont::plex, false),
              QStringLiteral("assets/fonts/plex/IBMPlexSansArabic-Regular.ttf"));
    // An empty path means that no font file comes with the app for this font; arial is looked up
    // through the system candidates instead, and tajawal has no such candidates.
    EXPECT_TRUE(receiptFontAssetPath(ReceiptFont::arial, false).isEmpty());
    EXPECT_TRUE(systemCandidates(ReceiptFont::tajawal, false).isEmpty());
    EXPECT_EQ(systemCandidates(ReceiptFont::arial, true).size(), 2);
}

TEST(ReceiptDesignTest, TheFileAndWhatItLoadsAs)
{
    test::DecidedSupportFolder folder;
    const ReceiptDesign defaults;
    EXPECT_EQ(test::runTask(ReceiptSettingsStore().load()), defaults) << "no file";

    ReceiptDesign amiri;
    amiri.font = ReceiptFont::amiri;
    // What the third case loads as. The number 12 becomes the text "12", the unknown logo size is
    // kept as it stands, and the whole number 2 is accepted as a scale. The unknown kitchen font
    // becomes plex, not empty: only null or a missing key leaves it unset.
    ReceiptDesign odd;
    odd.language = QStringLiteral("12");
    odd.logoSize = QStringLiteral("huge");
    odd.textScale = 2;
    odd.kitchenFont = ReceiptFont::plex;
    ReceiptDesign kitchen;
    kitchen.kitchenFont = ReceiptFont::tajawal;
    kitchen.kitchenBold = false;
    kitchen.kitchenTextScale = 1.25;
    // A header note that is an object is not refused; it is kept as its compact JSON text.
    kitchen.headerNote = QStringLiteral("{\"a\":1}");

    // A null counts as a missing key and takes the default. Flags, scales and fonts are strict
    // about their type, while the language and the header note turn other types into text. An
    // unknown font name falls back, but a font that is a number rejects the file.
    const std::pair<QByteArray, ReceiptDesign> cases[] = {
        {R"({"font":"amiri"})", amiri},
        {R"({"font":"amiri","bold":null,"tax_invoice":null,"text_scale":null,"kitchen_font":null})", amiri},
        {R"({"language":12,"logo_size":"huge","text_scale":2,"kitchen_font":"nope"})", odd},
        {R"({"kitchen_font":"tajawal","kitchen_bold":false,"kitchen_text_scale":1.25,"header_note":{"a":1}})", kitchen},
        // One wrong-typed key rejects the whole file, the font included.
        {R"({"font":"amiri","bold":"true"})", defaults},
        {R"({"font":"amiri","text_scale":"2"})", defaults},
        {R"({"font":3})", defaults},
        {R"({"font":"amiri","kitchen_font":5})", defaults},
        {R"([{"font":"amiri"}])", defaults},
        {"not json", defaults},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(loadFrom(folder, stored), expected) << stored.toStdString();
}

TEST(ReceiptDesignTest, WritesEveryKeyInOrderCompactly)
{
    test::DecidedSupportFolder folder;
    test::runTask(ReceiptSettingsStore().save(ReceiptDesign{}));
    // A new design writes all of its keys, defaults included. Scales keep their decimal, 1.0 and
    // not 1, and an unset kitchen font is written as null.
    EXPECT_EQ(folder.contents(kFile),
              QByteArray(R"({"tax_invoice":false,"language":"auto","font":"plex","bold":true,"italic":false,)"
                         R"("text_scale":1.0,"logo_size":"medium","show_logo":true,"show_qr":true,"header_note":"",)"
                         R"("footer_note":"","kitchen_font":null,"kitchen_bold":true,"kitchen_text_scale":1.0})"));
    // Only the named fields change; those left out of the braces keep the values of the design
    // being copied.
    ReceiptDesign changed = ReceiptDesign{}.copyWith(
        {.taxInvoice = true, .font = ReceiptFont::amiri, .footerNote = QStringLiteral("شكرا"),
         .kitchenFont = ReceiptFont::tajawal});
    test::runTask(ReceiptSettingsStore().save(changed));
    EXPECT_EQ(test::runTask(ReceiptSettingsStore().load()), changed);
}

TEST(ReceiptDesignTest, CopyWithLogoHeightAndLanguage)
{
    ReceiptDesign design;
    design.kitchenFont = ReceiptFont::amiri;
    // An empty kitchen font in the changes means "keep", as the check after next shows, so
    // clearing it needs a flag of its own. The flag wins even when a font is given with it.
    const auto cleared = design.copyWith({.kitchenFont = ReceiptFont::tajawal, .clearKitchenFont = true});
    EXPECT_FALSE(cleared.kitchenFont);
    EXPECT_EQ(design.copyWith({.bold = false}).kitchenFont, ReceiptFont::amiri);
    EXPECT_FALSE(design.copyWith({.bold = false}).bold);

    // The unknown size "huge" gets the medium height, 56. This is why the store can keep such a
    // size unchanged.
    for (const auto& [size, height] : {std::pair{"small", 40.0}, {"medium", 56.0}, {"large", 76.0}, {"huge", 56.0}})
        EXPECT_EQ(design.copyWith({.logoSize = QString::fromLatin1(size)}).logoHeight(), height) << size;

    // The default language is "auto", which takes the language passed in. A set language such as
    // "en" ignores it.
    EXPECT_EQ(design.resolveLang(QStringLiteral("ar")), QStringLiteral("ar"));
    EXPECT_EQ(design.copyWith({.language = QStringLiteral("en")}).resolveLang(QStringLiteral("ar")),
              QStringLiteral("en"));
}

TEST(ReceiptDesignProviderTest, GivesTheDefaultsFirstThenTheStoredDesign)
{
    test::DecidedSupportFolder folder;
    folder.write(kFile, R"({"font":"amiri","show_qr":false})");
    state::Container container;
    // This read returns before the file has been loaded, so it must give the plain default state
    // and not amiri.
    EXPECT_EQ(container.read(receiptDesignProvider), ReceiptDesignState{});
    // Waiting on held rather than on the font tells a finished load from the defaults, whatever
    // the file says.
    ASSERT_TRUE(test::waitUntil([&] { return container.read(receiptDesignProvider).held; }));
    EXPECT_EQ(container.read(receiptDesignProvider).design.font, ReceiptFont::amiri);
    EXPECT_FALSE(container.read(receiptDesignProvider).design.showQr);
}

// A change made before the stored design arrives is the cashier's: the late
// read must not undo it, in memory or in the file.
TEST(ReceiptDesignProviderTest, AnUpdateBeforeTheLoadWins)
{
    test::DecidedSupportFolder folder;
    folder.write(kFile, R"({"font":"amiri"})");
    state::Container container;
    (void)container.read(receiptDesignProvider);
    const auto chosen = ReceiptDesign{}.copyWith({.font = ReceiptFont::tajawal});
    test::runTask(container.notifier(receiptDesignProvider)->update(chosen));
    // The update marks the state as held by itself, without waiting for the stored design.
    EXPECT_EQ(container.read(receiptDesignProvider), (ReceiptDesignState{chosen, true}));
    // Give the late read every chance to land.
    for (int turn = 0; turn < 5; ++turn)
        test::runTask(nextTurn());
    EXPECT_EQ(container.read(receiptDesignProvider).design, chosen);
    // Read through a new store, to show that the file has the chosen font too and not the amiri it
    // began with.
    EXPECT_EQ(test::runTask(ReceiptSettingsStore().load()), chosen);
}

}  // namespace
