#pragma once

#include <vector>

#include <QString>

namespace tillora {

// One tab of the server-synced settings: its id in the cloud's paths, its
// English title and its icon.
struct SettingsTab {
    QString id;
    QString title;
    char16_t glyph;
};

// "general", "application", "currency", "kitchen", "logo", "mail", in
// display order.
const std::vector<SettingsTab>& settingsTabs();
// The tab with `id`; "general" when none has it.
const SettingsTab& settingsTabById(const QString& id);

// The page's subtitle, also the description of a tab's one card of keys
// that no group knows (English).
QString settingsSyncedText();

}  // namespace tillora
