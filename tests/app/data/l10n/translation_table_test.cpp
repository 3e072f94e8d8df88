#include "data/l10n/translation_table.h"

#include <set>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tillora {
namespace {

// The keys of the Arabic table in table order, one a line; "\n" in a line
// stands for a line break inside the key.
QStringList expectedArabicKeys()
{
    QFile file(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("fixtures/arabic_keys.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QStringList keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            keys << QString::fromUtf8(line).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    }
    return keys;
}

QSet<QString> placeholdersOf(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\w+\\}"));
    QSet<QString> found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

TEST(TranslationTable, ArabicHoldsExactlyTheListedKeysInOrder)
{
    const QStringList expected = expectedArabicKeys();
    ASSERT_EQ(expected.size(), 1051);
    QStringList actual;
    for (const TranslationEntry& row : arabicTranslations())
        actual << row.key.toString();
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(translationsFor(QStringLiteral("ar"))->size(), 1051) << "duplicate keys";
}

TEST(TranslationTable, EnglishHoldsTheKeyedEntriesAndArabicHasThemAll)
{
    const auto english = englishTranslations();
    ASSERT_EQ(english.size(), 81u);
    int edgeKeys = 0;
    const auto* arabic = translationsFor(QStringLiteral("ar"));
    for (const TranslationEntry& row : english) {
        edgeKeys += row.key.startsWith(u"edge.");
        EXPECT_TRUE(arabic->contains(row.key.toString())) << row.key.toString().toStdString();
    }
    EXPECT_EQ(edgeKeys, 38);
    EXPECT_EQ(english.front().key, u"edge.title");
    EXPECT_EQ(english.back().key, u"price_invalid");
    EXPECT_EQ(translationsFor(QStringLiteral("en"))->value(QStringLiteral("Dine-in (this item)")), QStringLiteral("Dine-in"));
    EXPECT_EQ(translationsFor(QStringLiteral("en"))->value(QStringLiteral("arabic")), QStringLiteral("العربية"));
    EXPECT_EQ(translationsFor(QStringLiteral("fr")), nullptr);
}

TEST(TranslationTable, ArabicKeepsEveryPlaceholderOfTheEnglishText)
{
    const auto* english = translationsFor(QStringLiteral("en"));
    for (const TranslationEntry& row : arabicTranslations()) {
        const QString key = row.key.toString();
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
        const bool hasArabic = row.text.toString().contains(arabicLetter);
        EXPECT_EQ(hasArabic, !latinByDesign.count(key)) << key.toStdString() << " => " << row.text.toString().toStdString();
    }
}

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
