/*
 * Binds one language code to the translation tables and to product names. Both constructors bring
 * the code to its current form first, so the later lookups and comparisons need no old forms.
 */
#include "data/l10n/app_localizations.h"

#include "data/l10n/language_code.h"
#include "data/l10n/translation_table.h"
#include "data/product_display_name.h"

namespace tillora {

AppLocalizations::AppLocalizations(const QLocale& locale) : lang_(languageCodeOf(locale)) {}

AppLocalizations::AppLocalizations(const QString& languageCode) : lang_(currentLanguageCode(languageCode)) {}

AppLocalizations AppLocalizations::english()
{
    return AppLocalizations(QStringLiteral("en"));
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    const QString code = languageCodeOf(locale);
    return code == QLatin1String("en") || code == QLatin1String("ar");
}

QString AppLocalizations::t(const QString& text) const
{
    // A code such as "fr" has no table and gets the English texts; translationsFor never returns
    // null for "en", so that result can be dereferenced.
    return lookUpTranslation(text, translationsFor(lang_), *translationsFor(QStringLiteral("en")));
}

QString AppLocalizations::name(const QString& text) const
{
    return productDisplayName(text, lang_);
}

}  // namespace tillora
