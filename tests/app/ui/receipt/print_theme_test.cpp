/*
 * Checks how a receipt font choice turns into font files and then into a theme. faceFor names the
 * file and family for one font and weight, trying a list of candidates for the machine fonts,
 * while printTheme hands out shared themes that hold a base face, a bold face and fallbacks.
 * Themes are remembered across calls and so across tests, which is why the missing asset test has
 * to clear them before it starts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include "assets/asset_path.h"
#include "support/scoped_env.h"
#include "ui/receipt/print_theme.h"

using namespace tillora;

namespace {

TEST(PrintThemeTest, ShippedFontsLoadFromTheirAssets)
{
    const struct {
        ReceiptFont font;
        const char* family;
        const char* regular;
        const char* bold;
    } cases[] = {
        {ReceiptFont::tajawal, "Tajawal", "fonts/tajawal/Tajawal-Regular.ttf", "fonts/tajawal/Tajawal-Bold.ttf"},
        {ReceiptFont::plex, "IBM Plex Sans Arabic", "fonts/plex/IBMPlexSansArabic-Regular.ttf",
         "fonts/plex/IBMPlexSansArabic-Bold.ttf"},
        {ReceiptFont::amiri, "Amiri", "fonts/amiri/Amiri-Regular.ttf", "fonts/amiri/Amiri-Bold.ttf"},
    };
    for (const auto& c : cases) {
        const PrintFace regular = faceFor(c.font, false);
        EXPECT_EQ(regular.family, QLatin1String(c.family));
        // Regular and bold share a family name, so only the source path tells which file was
        // chosen.
        EXPECT_EQ(regular.source, assetPath(QLatin1String(c.regular)));
        EXPECT_EQ(faceFor(c.font, true).source, assetPath(QLatin1String(c.bold)));
    }
}

// The machine fonts: the first candidate that can be read, in order, and the
// Tajawal asset of the same weight when none can.
TEST(PrintThemeTest, MachineFontsTakeTheFirstReadableCandidateThenTajawal)
{
    // The candidates are copies in a temporary folder, so they can be deleted one by one while the
    // list itself stays the same.
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.ttf"));
    const QString broken = folder.filePath(QStringLiteral("broken.ttf"));
    const QString second = folder.filePath(QStringLiteral("second.ttf"));
    ASSERT_TRUE(QFile::copy(assetPath(QStringLiteral("fonts/ReadexPro-Regular.ttf")), first));
    ASSERT_TRUE(QFile::copy(assetPath(QStringLiteral("fonts/plex/IBMPlexSansArabic-Regular.ttf")), second));
    {
        // The inner block closes the file, so its bytes are on disk before faceFor reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a font");
    }
    const QStringList candidates{first, broken, second};

    EXPECT_EQ(faceFor(ReceiptFont::arial, false, candidates).source, first);
    EXPECT_EQ(faceFor(ReceiptFont::arial, false, candidates).family, QStringLiteral("Readex Pro"));
    QFile::remove(first);
    EXPECT_EQ(faceFor(ReceiptFont::system, false, candidates).source, second) << "a broken file passes on";
    QFile::remove(second);
    // This is the same call as the one before the removal, with a different answer: faceFor has to
    // look at the files again instead of remembering what it chose for this list.
    EXPECT_EQ(faceFor(ReceiptFont::system, false, candidates).source,
              assetPath(QStringLiteral("fonts/tajawal/Tajawal-Regular.ttf")));
    EXPECT_EQ(faceFor(ReceiptFont::arial, true, candidates).source,
              assetPath(QStringLiteral("fonts/tajawal/Tajawal-Bold.ttf")));
}

TEST(PrintThemeTest, ThemesAreCachedPerFontWeightAndSlant)
{
    const auto upright = printTheme(ReceiptFont::amiri, true, false);
    // Equality here means the same shared object, not merely an equal theme.
    EXPECT_EQ(printTheme(ReceiptFont::amiri, true, false), upright);
    const auto italic = printTheme(ReceiptFont::amiri, true, true);
    EXPECT_NE(italic, upright);
    EXPECT_EQ(upright->key, QStringLiteral("amiri-b-u"));
    EXPECT_EQ(italic->key, QStringLiteral("amiri-b-i"));
    EXPECT_TRUE(italic->font(9).italic());

    // A bold design prints everything in the bold face.
    EXPECT_EQ(upright->base.source, upright->bold.source);
    EXPECT_EQ(upright->font(9).weight(), QFont::Bold);
    const auto regular = printTheme(ReceiptFont::amiri, false, false);
    EXPECT_EQ(regular->font(9).weight(), QFont::Normal);
    // The second argument asks for bold inside a regular theme, as a total line does. In a bold
    // theme even the plain call gives bold.
    EXPECT_EQ(regular->font(9, true).weight(), QFont::Bold);
    EXPECT_TRUE(regular->fallbacks.empty());

    // Machine fonts carry the Arabic fallback second in their family list.
    const auto arial = printTheme(ReceiptFont::arial, false, false);
    ASSERT_EQ(arial->fallbacks.size(), 1u);
    EXPECT_EQ(arial->fallbacks[0].family, QStringLiteral("Tajawal"));
    EXPECT_EQ(arial->font(9).families().value(1), QStringLiteral("Tajawal"));
    EXPECT_FALSE(arial->builtIn);
}

TEST(PrintThemeTest, AMissingAssetGivesTheBuiltInThemeAndIsTriedAgain)
{
    // Without this, a Tajawal theme left by an earlier test could be returned and the empty folder
    // would never be consulted.
    detail::forgetPrintThemesForTesting();
    {
        QTemporaryDir empty;
        test::ScopedEnv assets("TILLORA_ASSETS", empty.path().toUtf8());
        const auto fallback = printTheme(ReceiptFont::tajawal, false, true);
        EXPECT_TRUE(fallback->builtIn);
        // A second failing call still returns a usable theme. Once the block ends, the same
        // arguments must load the real font, so a failure may not be stored under the key.
        EXPECT_TRUE(printTheme(ReceiptFont::tajawal, false, true)->builtIn);
    }
    const auto loaded = printTheme(ReceiptFont::tajawal, false, true);
    EXPECT_FALSE(loaded->builtIn) << "the failure was not cached";
    EXPECT_EQ(loaded->base.family, QStringLiteral("Tajawal"));
    // A successful load, unlike the failure, is kept and shared.
    EXPECT_EQ(printTheme(ReceiptFont::tajawal, false, true), loaded);
}

}  // namespace
