/*
 * Maps each receipt font to its stored identifier and to the files that hold its faces. The kFonts
 * table serves the identifier lookup in both directions and tells shipped fonts from machine fonts
 * by whether a file name is present. A shipped font yields one asset path and a machine font an
 * ordered list of candidates, so for a given font exactly one of receiptFontAssetPath and
 * systemCandidates has a result.
 */
#include "data/printing/receipt_font.h"

namespace tillora {

namespace {

struct FontEntry {
    ReceiptFont font;
    const char* id;
    const char* regular;  // nullptr for the machine fonts
    const char* bold;
};

// Give a font both file names or neither: regular alone is tested before bold is used.
constexpr FontEntry kFonts[] = {
    {ReceiptFont::system, "system", nullptr, nullptr},
    {ReceiptFont::arial, "arial", nullptr, nullptr},
    {ReceiptFont::tajawal, "tajawal", "Tajawal-Regular.ttf", "Tajawal-Bold.ttf"},
    {ReceiptFont::plex, "plex", "IBMPlexSansArabic-Regular.ttf", "IBMPlexSansArabic-Bold.ttf"},
    {ReceiptFont::amiri, "amiri", "Amiri-Regular.ttf", "Amiri-Bold.ttf"},
};

const FontEntry& entryOf(ReceiptFont font)
{
    for (const auto& entry : kFonts) {
        if (entry.font == font)
            return entry;
    }
    // Index 3 is plex, the fallback of receiptFontById as well, so reordering kFonts would change
    // this result.
    return kFonts[3];
}

#ifdef Q_OS_WIN
// Ends in a separator because file names are simply appended to it.
const QString kFolder = QStringLiteral("C:\\Windows\\Fonts\\");
QStringList arialFiles(bool bold)
{
    // The same families as in systemFiles, but each list starts with its own font and falls back
    // on the other's.
    return bold ? QStringList{QStringLiteral("arialbd.ttf"), QStringLiteral("segoeuib.ttf"), QStringLiteral("tahomabd.ttf")}
                : QStringList{QStringLiteral("arial.ttf"), QStringLiteral("segoeui.ttf"), QStringLiteral("tahoma.ttf")};
}
QStringList systemFiles(bool bold)
{
    return bold ? QStringList{QStringLiteral("segoeuib.ttf"), QStringLiteral("arialbd.ttf"), QStringLiteral("tahomabd.ttf")}
                : QStringList{QStringLiteral("segoeui.ttf"), QStringLiteral("arial.ttf"), QStringLiteral("tahoma.ttf")};
}
#else
// Debian's fonts-liberation and fonts-dejavu-core.
const QString kFolder = QStringLiteral("/usr/share/fonts/truetype/");
QString liberation(bool bold)
{
    return bold ? QStringLiteral("liberation/LiberationSans-Bold.ttf") : QStringLiteral("liberation/LiberationSans-Regular.ttf");
}
QString dejaVu(bool bold)
{
    return bold ? QStringLiteral("dejavu/DejaVuSans-Bold.ttf") : QStringLiteral("dejavu/DejaVuSans.ttf");
}
QStringList arialFiles(bool bold)
{
    return {liberation(bold), dejaVu(bold)};
}
QStringList systemFiles(bool bold)
{
    return {dejaVu(bold), liberation(bold)};
}
#endif

}  // namespace

QString receiptFontId(ReceiptFont font)
{
    return QString::fromLatin1(entryOf(font).id);
}

ReceiptFont receiptFontById(const std::optional<QString>& id)
{
    if (id) {
        for (const auto& entry : kFonts) {
            if (*id == QLatin1String(entry.id))
                return entry.font;
        }
    }
    return ReceiptFont::plex;
}

bool isBundled(ReceiptFont font)
{
    return entryOf(font).regular != nullptr;
}

QString receiptFontAssetPath(ReceiptFont font, bool bold)
{
    const auto& entry = entryOf(font);
    if (!entry.regular)
        return {};
    // For amiri in bold this gives "assets/fonts/amiri/Amiri-Bold.ttf".
    return QStringLiteral("assets/fonts/%1/%2").arg(QLatin1String(entry.id), QLatin1String(bold ? entry.bold : entry.regular));
}

QStringList systemCandidates(ReceiptFont font, bool bold)
{
    if (isBundled(font))
        return {};
    QStringList paths;
    // Shipped fonts have already returned, so anything but arial is system here. The paths are not
    // checked for existence.
    for (const auto& file : font == ReceiptFont::arial ? arialFiles(bold) : systemFiles(bold))
        paths.push_back(kFolder + file);
    return paths;
}

}  // namespace tillora
