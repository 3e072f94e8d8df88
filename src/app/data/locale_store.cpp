/*
 * Keeps the interface language in a settings file and in the notifier's state. Loading and
 * switching share the same two-code check, while save writes what it is given, so its callers
 * check first.
 */
#include "data/locale_store.h"

#include "data/settings_file.h"

namespace tillora {

namespace {
const SettingsFile localeFile(QStringLiteral("tillora_locale"));
}  // namespace

bool isSupportedLanguage(const QString& code)
{
    return code == QLatin1String("en") || code == QLatin1String("ar");
}

std::optional<QString> LocaleStore::load()
{
    auto text = localeFile.readText();
    if (text && isSupportedLanguage(*text))
        return text;
    return std::nullopt;
}

bool LocaleStore::save(const QString& code)
{
    return localeFile.writeText(code);
}

QString LocaleNotifier::build(state::Ref& ref)
{
    return ref.watch(initialLocaleProvider).value_or(QStringLiteral("en"));
}

void LocaleNotifier::setLanguage(const QString& code)
{
    if (!isSupportedLanguage(code))
        return;
    // A save that returns false does not stop the switch for this run.
    LocaleStore::save(code);
    setState(code);
}

}  // namespace tillora
