/*
 * Finds the font files for a print font and combines them into themes that documents share.
 * printTheme answers from a cache; on a miss it has faceFor pick a regular and a bold face, and
 * registerFile hands their bytes to Qt's font database. The faces and themes sit in static maps
 * without a lock, so callers must not use them from several threads at once. When a required
 * bundled face cannot be loaded, the exception ends in printTheme, which returns the built-in
 * theme instead.
 */
#include "ui/receipt/print_theme.h"

#include <map>

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include "assets/asset_path.h"

namespace tillora {

namespace {

// Source path -> face, for every file registered so far. The database keeps
// faces for the whole process; registering a file twice would only add a
// duplicate.
std::map<QString, PrintFace>& registeredFaces()
{
    static std::map<QString, PrintFace> faces;
    return faces;
}

std::map<QString, std::shared_ptr<const PrintTheme>>& themeCache()
{
    static std::map<QString, std::shared_ptr<const PrintTheme>> themes;
    return themes;
}

// The face in `path`; nothing when the file is missing, unreadable or not a
// font Qt can use.
std::optional<PrintFace> registerFile(const QString& path)
{
    QFile file(path);
    // Tested before the lookup, so a file deleted since its registration counts as missing.
    if (!file.exists())
        return std::nullopt;
    auto& faces = registeredFaces();
    if (auto known = faces.find(path); known != faces.end())
        return known->second;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.isEmpty())
        return std::nullopt;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // A negative id means that Qt refused the data, so it is not used to ask for families.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    PrintFace face{families.front(), path};
    // Successes alone are remembered; a path that failed is tried again on the next call.
    faces.emplace(path, face);
    return face;
}

PrintFace assetFace(ReceiptFont font, bool bold)
{
    const QString relative = receiptFontAssetPath(font, bold);
    if (auto face = registerFile(assetPath(relative)))
        return *face;
    throw PrintFontError("print font " + relative.toStdString() + " could not be loaded");
}

// Each combination of font, weight and slant needs its own key, or one theme would be returned for
// another. A bold upright one ends in "-b-u".
QString themeKey(ReceiptFont font, bool bold, bool italic)
{
    return receiptFontId(font) + (bold ? QStringLiteral("-b") : QStringLiteral("-r")) +
           (italic ? QStringLiteral("-i") : QStringLiteral("-u"));
}

}  // namespace

PrintFace faceFor(ReceiptFont font, bool bold)
{
    return faceFor(font, bold, systemCandidates(font, bold));
}

PrintFace faceFor(ReceiptFont font, bool bold, const QStringList& candidates)
{
    // A bundled font ignores the candidates. For others the first usable file wins, and a bundled
    // face stands in when none is.
    if (isBundled(font))
        return assetFace(font, bold);
    for (const QString& path : candidates) {
        if (auto face = registerFile(path))
            return *face;
    }
    return assetFace(ReceiptFont::tajawal, bold);
}

QFont PrintTheme::font(double pointSize, bool strong) const
{
    // Qt tries families in list order, so the fallbacks supply characters that the chosen face
    // lacks.
    QStringList families{(strong ? bold : base).family};
    for (const auto& fallback : fallbacks)
        families.push_back(fallback.family);
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setWeight(strong || allBold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    // Layout in design units: the same line breaks whatever the resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

std::shared_ptr<const PrintTheme> printTheme(ReceiptFont font, bool bold, bool italic)
{
    const QString key = themeKey(font, bold, italic);
    auto& cache = themeCache();
    if (auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    try {
        // Both faces are loaded whatever `bold` says, because a regular theme still needs the bold
        // one for its strong texts.
        const PrintFace regularFace = faceFor(font, false);
        const PrintFace boldFace = faceFor(font, true);
        auto theme = std::make_shared<PrintTheme>();
        theme->key = key;
        theme->base = bold ? boldFace : regularFace;
        theme->bold = boldFace;
        theme->allBold = bold;
        if (!isBundled(font))
            theme->fallbacks.push_back(assetFace(ReceiptFont::tajawal, false));
        theme->italic = italic;
        // Stored once all faces are loaded, so a failure leaves no entry and the next call tries
        // again.
        cache.emplace(key, theme);
        return theme;
    } catch (const PrintFontError&) {
        return builtInPrintTheme();
    }
}

// Uses the system's general font for both faces, with no file path. It is made anew on each call
// and does not carry over the font, weight or slant that was asked for.
std::shared_ptr<const PrintTheme> builtInPrintTheme()
{
    auto theme = std::make_shared<PrintTheme>();
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    theme->key = QStringLiteral("built-in");
    theme->base = {family, {}};
    theme->bold = {family, {}};
    theme->builtIn = true;
    return theme;
}

namespace detail {
void forgetPrintThemesForTesting()
{
    // Registered faces are kept, since Qt's database still holds them and a second registration
    // would duplicate them.
    themeCache().clear();
}
}  // namespace detail

}  // namespace tillora
