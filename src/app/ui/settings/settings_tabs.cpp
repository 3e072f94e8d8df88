#include "ui/settings/settings_tabs.h"

#include "ui/widgets/material_icon.h"

namespace tillora {

// The "image" glyph of the icon font.
constexpr char16_t kPictureGlyph = 0xe3f4;

const std::vector<SettingsTab>& settingsTabs()
{
    static const std::vector<SettingsTab> tabs{
        {QStringLiteral("general"), QStringLiteral("General"), glyphs::tune},
        {QStringLiteral("application"), QStringLiteral("Application"), glyphs::apps},
        {QStringLiteral("currency"), QStringLiteral("Currency"), glyphs::payments},
        {QStringLiteral("kitchen"), QStringLiteral("Kitchen"), glyphs::restaurant},
        {QStringLiteral("logo"), QStringLiteral("Logo"), kPictureGlyph},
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
    return settingsTabs().front();
}

}  // namespace tillora
