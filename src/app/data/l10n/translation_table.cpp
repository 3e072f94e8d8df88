/*
 * Builds the lookup maps from the compiled-in rows and finds texts in them, falling back from the
 * chosen language to English and then to the text itself.
 */
#include "data/l10n/translation_table.h"

namespace tillora {

namespace {

QHash<QString, QString> toMap(std::span<const TranslationEntry> rows)
{
    QHash<QString, QString> map;
    map.reserve(qsizetype(rows.size()));
    // A key listed twice keeps the later row's text, as insert replaces.
    for (const TranslationEntry& row : rows)
        map.insert(row.key.toString(), row.text.toString());
    return map;
}

}  // namespace

const QHash<QString, QString>* translationsFor(const QString& lang)
{
    // Both maps are built on the first call, whatever the language, and live until the program
    // exits, so the returned pointers stay valid.
    static const QHash<QString, QString> english = toMap(englishTranslations());
    static const QHash<QString, QString> arabic = toMap(arabicTranslations());
    if (lang == QLatin1String("en"))
        return &english;
    if (lang == QLatin1String("ar"))
        return &arabic;
    return nullptr;
}

QString lookUpTranslation(const QString& text, const QHash<QString, QString>* language,
    const QHash<QString, QString>& english)
{
    if (language) {
        const auto found = language->constFind(text);
        if (found != language->constEnd())
            return *found;
    }
    return english.value(text, text);
}

}  // namespace tillora
