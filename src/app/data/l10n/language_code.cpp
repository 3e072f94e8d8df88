/*
 * Maps language codes and locales to one present-day code, so that an old and a new spelling of
 * the same language compare equal. A locale is first reduced to its language's code, which then
 * takes the same table lookup as a plain code.
 */
#include "data/l10n/language_code.h"

#include <QHash>
#include <QLocale>

namespace tillora {

namespace {

// The registry's deprecated language subtags and their preferred values.
const QHash<QString, QString>& deprecatedSubtags()
{
    // Built on the first call and only read afterwards; the language makes that first
    // initialisation safe across threads, and the returned reference stays valid between calls.
    static const QHash<QString, QString> map = [] {
        static const char* const pairs[][2] = {
            {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},
            {"aam", "aas"}, {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"},
            {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"},
            {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"},
            {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"},
            {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
            {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
            {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"},
            {"meg", "cir"}, {"mst", "mry"}, {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"},
            {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"}, {"pcr", "adx"},
            {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"},
            {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
            {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"},
            {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
            {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"},
            {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
        };
        QHash<QString, QString> built;
        // No replacement is itself a key in the list, so one lookup reaches the final code; a new
        // pair must keep that true.
        for (const auto& pair : pairs)
            built.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return built;
    }();
    return map;
}

}  // namespace

QString currentLanguageCode(const QString& code)
{
    // The second argument is the fallback: "iw" gives "he", while "en", an empty text or an
    // unknown code comes back unchanged. Matching is exact, so "IW" or "iw_IL" is not replaced.
    return deprecatedSubtags().value(code, code);
}

QString languageCodeOf(const QLocale& locale)
{
    return currentLanguageCode(QLocale::languageToCode(locale.language()));
}

}  // namespace tillora
