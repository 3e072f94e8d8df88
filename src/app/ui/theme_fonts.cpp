/*
 * Maps each theme family name to its files and to the name the font system knows, so that loading
 * and name lookup share one table.
 */
#include "ui/theme_fonts.h"

#include <QFontDatabase>
#include <QHash>

#include "assets/asset_path.h"

namespace tillora {

namespace {

struct ThemeFamily {
    const char* themeName;
    const char* folder;  // under assets/; the text family shares the receipt font's folder
    const char* fileStem;
    const char* installedName;  // the family name inside the font files
};

constexpr ThemeFamily kFamilies[] = {
    {kBrandFamily, "fonts", "ReadexPro", "Readex Pro"},
    {kTextFamily, "fonts/plex", "IBMPlexSansArabic", "IBM Plex Sans Arabic"},
};

// The file name endings; each family must ship all four, as in
// "fonts/plex/IBMPlexSansArabic-Medium.ttf".
constexpr const char* kWeights[] = {"Regular", "Medium", "SemiBold", "Bold"};

}  // namespace

bool loadThemeFonts()
{
    // Runs on the first call only. Later calls return that first result, so a failed load is not
    // tried again.
    static const bool loaded = [] {
        bool all = true;
        for (const ThemeFamily& family : kFamilies) {
            for (const char* weight : kWeights) {
                const QString file = QStringLiteral("%1/%2-%3.ttf")
                                         .arg(QLatin1String(family.folder), QLatin1String(family.fileStem),
                                              QLatin1String(weight));
                // A negative id means failure; the loop goes on so the other files still load.
                if (QFontDatabase::addApplicationFont(assetPath(file)) < 0)
                    all = false;
            }
        }
        return all;
    }();
    return loaded;
}

QString themeFontFamily(const QString& themeName)
{
    for (const ThemeFamily& family : kFamilies) {
        if (themeName == QLatin1String(family.themeName))
            return QString::fromLatin1(family.installedName);
    }
    return themeName;
}

}  // namespace tillora
