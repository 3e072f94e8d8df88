#pragma once

#include <optional>

#include <QString>

#include "data/start_value_provider.h"
#include "state/state.h"

namespace tillora {

// "tillora_locale": the interface language, "en" or "ar".
class LocaleStore {
public:
    // Nothing when the file is missing or holds anything but "en" or "ar"
    // exactly ("AR" included).
    static std::optional<QString> load();
    static bool save(const QString& code);
};

// True for the two interface languages, "en" and "ar".
bool isSupportedLanguage(const QString& code);

// The start value of localeProvider, replaced by the start-up.
inline const auto initialLocaleProvider = startValueProvider<QString>("initialLocale");

// The state is the language code alone ("en", "ar").
class LocaleNotifier : public state::Notifier<QString> {
public:
    // The start value, English when there is none.
    QString build(state::Ref& ref) override;
    // Saves, then switches; a code other than "en" and "ar" changes nothing.
    void setLanguage(const QString& code);
};

// The interface language.
inline const state::NotifierProvider<LocaleNotifier> localeProvider({}, {.name = "locale"});

}  // namespace tillora
