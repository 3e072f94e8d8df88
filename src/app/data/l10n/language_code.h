#pragma once

#include <QString>

class QLocale;

namespace tillora {

// A language code in its current form: deprecated subtags ("iw", "in", …) are
// reported by their replacements, as locales report them.
QString currentLanguageCode(const QString& code);

// The current-form language code of a locale ("en" for "en_US").
QString languageCodeOf(const QLocale& locale);

}  // namespace tillora
