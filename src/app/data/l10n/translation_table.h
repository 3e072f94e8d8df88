#pragma once

#include <span>

#include <QHash>
#include <QString>
#include <QStringView>

namespace tillora {

// One row of the compiled-in translation table: a lookup text (an English
// source text or a short key) and the text shown for it.
struct TranslationEntry {
    QStringView key;
    QStringView text;
};

// The rows of each language, in table order.
std::span<const TranslationEntry> englishTranslations();
std::span<const TranslationEntry> arabicTranslations();

// The lookup map of a language code; nullptr for a language the table lacks.
const QHash<QString, QString>* translationsFor(const QString& lang);

// The display text of `text`: the language map's entry, else the English
// map's, else the text unchanged. `language` may be nullptr.
QString lookUpTranslation(const QString& text, const QHash<QString, QString>* language,
    const QHash<QString, QString>& english);

}  // namespace tillora
