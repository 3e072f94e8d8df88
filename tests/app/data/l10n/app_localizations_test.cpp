/*
 * Checks how a text key or a stored name becomes what the user reads in the chosen language.
 * Lookup goes from the language's table to the English one and then to the text itself, so a
 * missing translation still shows something. Names are different: they carry their translations
 * with them as JSON text, and the same kind of fallback works on that object. The last test covers
 * how a locale or code becomes a language code, a reading direction and a yes or no on support.
 */
#include "data/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include "data/l10n/translation_table.h"

namespace tillora {
namespace {

// One lookup. The texts are UTF-16 literals because some are Arabic; the language code is plain
// Latin text.
struct LookupCase {
    const char* lang;
    const char16_t* text;
    const char16_t* expected;
};

TEST(AppLocalizations, LooksUpTheLanguageThenEnglishThenTheTextItself)
{
    const LookupCase cases[] = {
        // A key comes back as its English text in English.
        {"en", u"sync_now", u"Sync now"},
        {"ar", u"sync_now", u"مزامنة الآن"},
        // An English source text is in no English entry: unchanged.
        {"en", u"Sign out", u"Sign out"},
        {"ar", u"Sign out", u"تسجيل الخروج"},
        // In no table at all: unchanged in both.
        {"en", u"Zzz not a text", u"Zzz not a text"},
        {"ar", u"Zzz not a text", u"Zzz not a text"},
        // The English entries that show differently.
        {"en", u"Dine-in (this item)", u"Dine-in"},
        {"ar", u"Dine-in (this item)", u"داخل المطعم"},
        // A language without a table falls back to English.
        {"fr", u"sync_now", u"Sync now"},
        {"fr", u"Sign out", u"Sign out"},
        // Placeholders come back for the caller to fill.
        {"ar", u"Sync error: {message}", u"خطأ في المزامنة: {message}"},
    };
    for (const LookupCase& c : cases) {
        const AppLocalizations l10n{QString::fromLatin1(c.lang)};
        // For "fr" and sync_now there is no French table, so the English entry gives "Sync now".
        // "Sign out" is in no English entry either, so it comes back as it went in.
        EXPECT_EQ(l10n.t(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected)) << c.lang << " " << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(AppLocalizations, AKeyTheLanguageLacksShowsItsEnglishText)
{
    // Every keyed entry has an Arabic text today, so the rule is shown on
    // small tables.
    const QHash<QString, QString> english = {{QStringLiteral("sync_now"), QStringLiteral("Sync now")},
        {QStringLiteral("retry"), QStringLiteral("Retry")}};
    const QHash<QString, QString> arabic = {{QStringLiteral("retry"), QStringLiteral("إعادة المحاولة")}};
    // The four calls take the steps in turn: missing in Arabic, present in Arabic, missing in
    // both, and a null table for a language that has none.
    EXPECT_EQ(lookUpTranslation(QStringLiteral("sync_now"), &arabic, english), QStringLiteral("Sync now"));
    EXPECT_EQ(lookUpTranslation(QStringLiteral("retry"), &arabic, english), QStringLiteral("إعادة المحاولة"));
    EXPECT_EQ(lookUpTranslation(QStringLiteral("Close"), &arabic, english), QStringLiteral("Close"));
    EXPECT_EQ(lookUpTranslation(QStringLiteral("retry"), nullptr, english), QStringLiteral("Retry"));
}

TEST(AppLocalizations, NamePicksTheLanguageThenEnglishThenTheFirst)
{
    const AppLocalizations arabic{QStringLiteral("ar")};
    const AppLocalizations english = AppLocalizations::english();
    const QString both = QStringLiteral(R"({"en": "Tea", "ar": "شاي"})");
    EXPECT_EQ(arabic.name(both), QStringLiteral("شاي"));
    EXPECT_EQ(english.name(both), QStringLiteral("Tea"));
    // With neither the chosen language nor English to take, the first entry is used.
    EXPECT_EQ(english.name(QStringLiteral(R"({"ar": "شاي"})")), QStringLiteral("شاي"));
    // A null translation counts as missing, so the English name is taken.
    EXPECT_EQ(arabic.name(QStringLiteral(R"({"ar": null, "en": "Tea"})")), QStringLiteral("Tea"));
    // Text that is no JSON object, or an object with no entries, is returned as it came. A plain
    // name such as "Plain tea" therefore passes through whole.
    for (const QString& unchanged : {QStringLiteral("{}"), QStringLiteral(R"(["Tea"])"), QStringLiteral("Plain tea"),
             QStringLiteral(R"("Tea")"), QString()})
        EXPECT_EQ(arabic.name(unchanged), unchanged) << unchanged.toStdString();
}

TEST(AppLocalizations, LanguageCodeDirectionAndSupport)
{
    EXPECT_TRUE(AppLocalizations(QLocale(QLocale::Arabic)).isRtl());
    EXPECT_EQ(AppLocalizations(QLocale(QLocale::Arabic, QLocale::Egypt)).lang(), QStringLiteral("ar"));
    EXPECT_FALSE(AppLocalizations(QLocale(QLocale::English)).isRtl());
    // Hebrew counts as left to right here, although the script runs the other way; Arabic is the
    // one tested language that is right to left.
    EXPECT_FALSE(AppLocalizations(QLocale(QLocale::Hebrew)).isRtl());
    // Qt knows "iw" and "in" as older codes for Hebrew and Indonesian; lang() gives the current
    // ones.
    EXPECT_EQ(AppLocalizations(QStringLiteral("iw")).lang(), QStringLiteral("he"));
    EXPECT_EQ(AppLocalizations(QStringLiteral("in")).lang(), QStringLiteral("id"));
    EXPECT_EQ(AppLocalizations::english().lang(), QStringLiteral("en"));
    EXPECT_EQ(AppLocalizations(QStringLiteral("ar")).direction(), Qt::RightToLeft);

    // Support depends on the language and not on the region: English for the United States is
    // accepted.
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::Arabic)));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QLocale::French)));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QLocale::Hebrew)));
}

}  // namespace
}  // namespace tillora
