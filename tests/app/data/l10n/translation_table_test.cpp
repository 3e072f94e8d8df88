/*
 * Checks the translation tables themselves, so that a bad row is caught here and not on screen.
 * Some tests walk the raw rows, where a repeated key is still visible, and others use the hash
 * that translationsFor returns for a language. Between them they compare keys, placeholders and
 * script across English and Arabic, and then pin a handful of texts exactly. A new row in either
 * table is covered by the general tests without any change here.
 */
#include "data/l10n/translation_table.h"

#include <set>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace tillora {
namespace {

// Collects placeholders as a set, so their order and repeats don't count and a translation may
// move them. "Synced · pushed {pushed}, pulled {pulled}" gives {pushed} and {pulled}, braces
// included.
QSet<QString> placeholdersOf(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\w+\\}"));
    QSet<QString> found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

TEST(TranslationTable, NoLanguageListsAKeyTwice)
{
    for (const auto& rows : {englishTranslations(), arabicTranslations()}) {
        // Starts empty for each language, since the same key is expected in both tables. The raw
        // rows are walked because a hash holds one value per key and would hide a repeat.
        QSet<QStringView> seen;
        for (const TranslationEntry& row : rows) {
            EXPECT_FALSE(seen.contains(row.key)) << "listed twice: " << row.key.toString().toStdString();
            seen.insert(row.key);
        }
    }
}

TEST(TranslationTable, EveryEnglishKeyHasAnArabicText)
{
    const auto* arabic = translationsFor(QStringLiteral("ar"));
    ASSERT_NE(arabic, nullptr);
    // value() returns an empty string for an absent key, so one check finds both a missing row and
    // an empty text.
    for (const TranslationEntry& row : englishTranslations())
        EXPECT_FALSE(arabic->value(row.key.toString()).isEmpty()) << row.key.toString().toStdString();
}

TEST(TranslationTable, LooksUpEnglishByKeyAndKnowsNoOtherLanguage)
{
    const auto* english = translationsFor(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->value(QStringLiteral("Dine-in (this item)")), QStringLiteral("Dine-in"));
    // The name of the Arabic language is written in Arabic letters in the English table as well.
    EXPECT_EQ(english->value(QStringLiteral("arabic")), QStringLiteral("العربية"));
    EXPECT_EQ(translationsFor(QStringLiteral("fr")), nullptr);
}

TEST(TranslationTable, ArabicKeepsEveryPlaceholderOfTheEnglishText)
{
    const auto* english = translationsFor(QStringLiteral("en"));
    for (const TranslationEntry& row : arabicTranslations()) {
        const QString key = row.key.toString();
        // A key with no English row is itself the English text, so it stands in as the source.
        const QString source = english->value(key, key);
        EXPECT_EQ(placeholdersOf(row.text.toString()), placeholdersOf(source)) << key.toStdString();
    }
}

TEST(TranslationTable, ArabicValuesAreInArabicLettersExceptBrandNames)
{
    // Product and brand words that stay Latin in both languages.
    const std::set<QString> latinByDesign = {
        QStringLiteral("edge.title"), QStringLiteral("Corvath Edge"), QStringLiteral("Edge"),
        QStringLiteral("VIP"), QStringLiteral("english"),
    };
    static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    for (const TranslationEntry& row : arabicTranslations()) {
        const QString key = row.key.toString();
        // One Arabic letter is enough, so a mixed text such as "رمز PIN" passes.
        const bool hasArabic = row.text.toString().contains(arabicLetter);
        // Works in both directions: a Latin text not listed above fails, and so does a listed key
        // whose text has gained Arabic letters.
        EXPECT_EQ(hasArabic, !latinByDesign.count(key)) << key.toStdString() << " => " << row.text.toString().toStdString();
    }
}

// "Dine-in" and "Dine-in (this item)" have different Arabic texts although the second also shows
// as "Dine-in" in English, so they have to stay separate keys.
TEST(TranslationTable, ArabicTellingRowsAreAsGiven)
{
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"edge.title", u"Tillora Edge"},
        {u"edge.pair_hint", u"امسح هذا الرمز من تطبيق Plattiq"},
        {u"arabic", u"العربية"},
        {u"english", u"English"},
        {u"sync_now", u"مزامنة الآن"},
        {u"Dine-in (this item)", u"داخل المطعم"},
        {u"Dine-in", u"صالة"},
        {u"Synced · pushed {pushed}, pulled {pulled}", u"تمت المزامنة · أُرسل {pushed}، واستُقبل {pulled}"},
        {u"{order} saved offline — awaiting sync", u"تم حفظ {order} دون اتصال. بانتظار المزامنة."},
        {u"Sync error: {message}", u"خطأ في المزامنة: {message}"},
        {u"Sign out", u"تسجيل الخروج"},
        {u"Change", u"الباقي"},
        {u"Open session", u"فتح السجل"},
        {u"Takeaway", u"سفري"},
        {u"Assign waiter", u"تعيين نادل"},
        {u"No customers yet", u"لا يوجد عملاء بعد"},
        {u"PIN", u"رمز PIN"},
        {u"Incoming call", u"مكالمة واردة"},
    };
    const auto* arabic = translationsFor(QStringLiteral("ar"));
    for (const auto& [key, text] : rows)
        EXPECT_EQ(arabic->value(QString::fromUtf16(key)), QString::fromUtf16(text)) << QString::fromUtf16(key).toStdString();
}

}  // namespace
}  // namespace tillora
