#include "ui/localization.h"

#include <QWidget>

namespace tillora {

AppLocalizations l10nOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_SetLocale))
            return AppLocalizations(w->locale());
    }
    return AppLocalizations::english();
}

void applyLanguage(QWidget* root, const QLocale& locale)
{
    const AppLocalizations l10n(locale);
    root->setLocale(locale);
    root->setLayoutDirection(l10n.direction());
}

}  // namespace tillora
