/*
 * Holds the fixed table of tabs that the tab bar and the settings screen share, with its texts in
 * English for the callers to translate.
 */
#include "ui/settings/settings_tabs.h"

#include "ui/widgets/material_icon.h"

namespace tillora {

const std::vector<SettingsTab>& settingsTabs()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    static const std::vector<SettingsTab> tabs{
        {QStringLiteral("general"), QStringLiteral("General"), glyphs::tune},
        {QStringLiteral("application"), QStringLiteral("Application"), glyphs::apps},
        {QStringLiteral("currency"), QStringLiteral("Currency"), glyphs::payments},
        {QStringLiteral("kitchen"), QStringLiteral("Kitchen"), glyphs::restaurant},
        {QStringLiteral("logo"), QStringLiteral("Logo"), glyphs::image},
        {QStringLiteral("mail"), QStringLiteral("Mail"), glyphs::mail},
    };
    return tabs;
}

QString settingsSyncedText()
{
    return QStringLiteral("Synced with the server — changes apply to the web admin too.");
}

const SettingsTab& settingsTabById(const QString& id)
{
    for (const SettingsTab& tab : settingsTabs()) {
        if (tab.id == id)
            return tab;
    }
    // The fallback is the first entry, so "general" must stay at the front.
    return settingsTabs().front();
}

}  // namespace tillora
