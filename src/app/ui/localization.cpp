/*
 * Finds a widget's texts through its parent chain and keeps a root widget in the language held by
 * localeProvider.
 */
#include "ui/localization.h"

#include <QPointer>
#include <QWidget>

#include "data/locale_store.h"

namespace tillora {

AppLocalizations l10nOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The attribute marks a locale set on this very widget; locale() alone would also return
        // an inherited or default one.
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

state::Subscription bindLanguage(state::Container& container, QWidget* root)
{
    applyLanguage(root, QLocale(container.read(localeProvider)));
    // The guarded pointer turns a change arriving after the root's deletion into a no-op.
    return container.listen(localeProvider, [root = QPointer<QWidget>(root)](const QString*, const QString& code) {
        if (root)
            applyLanguage(root, QLocale(code));
    });
}

}  // namespace tillora
