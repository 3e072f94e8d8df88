#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "json/json.h"
#include "ui/settings/settings_rules.h"

namespace tillora {

// What the editors of one loaded tab work on: the screen's state, read at
// every redraw, and the screen's operations.
class SettingsEditorHost {
public:
    virtual ~SettingsEditorHost() = default;

    virtual QString currentTab() const = 0;
    virtual int loadCounter() const = 0;
    virtual const Json& settingsValues() const = 0;
    virtual const Json& metaLists() const = 0;
    virtual bool isUploading() const = 0;

    // Writes `value` under `key` in the tab's settings and redraws.
    virtual void writeSetting(const QString& key, Json value) = 0;
    // Picks and uploads a picture for an image setting.
    virtual void pickImage(const QString& key) = 0;
    // Opens the multi-select sheet; "Done" writes its ids under `key`.
    virtual void chooseMany(const QString& key, const QString& title, std::vector<SettingOption> options,
        QStringList selected) = 0;
};

// One key's editor and what brings it up to date with the settings at a redraw.
struct SettingEditor {
    QWidget* widget = nullptr;
    std::function<void()> refresh;
};

// The editor of `key` as `kind` (decided when the tab loaded), named by its
// identity: kind prefix ("text_", "secret_", "color_", "drop_", "tr_", and
// "switch_", "multi_", "image_"), tab, load counter and key, so every load
// makes new ones. `label` and `help` arrive translated. A provider key of the
// exchange rate service comes inside a dimmer that follows the chosen
// service.
SettingEditor makeSettingEditor(SettingsEditorHost& host, const QString& key, SettingEditorKind kind,
    const QString& label, const QString& help);

// The identity of a key's editor: prefix + tab + "_" + load counter + "_" + key.
QString settingEditorIdentity(const QString& prefix, const QString& tab, int loadCounter, const QString& key);

}  // namespace tillora
