#pragma once

#include <QLocale>

#include "data/l10n/app_localizations.h"
#include "state/state.h"

class QWidget;

namespace tillora {

// The texts for a widget: the language of the nearest widget above it (or
// itself) whose locale was set, English when none was.
AppLocalizations l10nOf(const QWidget* widget);

// Makes `locale` the language of everything inside `root` and lays it out in
// that language's direction. Widgets below get a LocaleChange event and
// re-read their texts.
void applyLanguage(QWidget* root, const QLocale& locale);

// Keeps `root` in the interface language of `container`: applied now and
// after every change, so the whole window turns to the right direction.
[[nodiscard]] state::Subscription bindLanguage(state::Container& container, QWidget* root);

}  // namespace tillora
