#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "json/json.h"

namespace tillora {

// A card of settings this version of the till knows: rows of keys shown
// side by side, an optional switch key shown first, and an optional
// condition under which the rows are drawn at full strength.
struct SettingsGroup {
    QString title;        // English
    QString description;  // English
    std::vector<QStringList> rows;
    char16_t glyph;
    std::optional<QString> switchKey;
    std::optional<QString> conditionKey;
    // The condition is "conditionKey equals this"; without it, "is on".
    std::optional<QString> conditionValue;
};

// The groups of tab `tabId`, in display order; none for an unknown tab.
const std::vector<SettingsGroup>& settingsGroupsOf(const QString& tabId);

// One card of a loaded tab: what it shows and in which arrangement.
struct SettingsCardPlan {
    enum class Kind {
        group,     // a known group: the switch key, then one row per list of keys
        leftOver,  // the keys no group placed, one under another
        none,      // nothing at all to edit: the grey "None"
    };
    Kind kind = Kind::group;
    QString title;        // English
    QString description;  // English
    std::optional<char16_t> glyph;
    std::optional<QString> switchKey;
    std::vector<QStringList> rows;
    std::optional<QString> conditionKey;
    std::optional<QString> conditionValue;

    // Whether the rows are dimmed for these values.
    bool dimmedFor(const Json& settings) const;
};

// The cards of tab `tabId` for its values: the known groups with the keys the
// cloud sent (a group left without keys makes no card), then the left-over
// keys in the reply's own order ("Other settings" beside group cards, else
// titled as the tab), else the one "None" card.
std::vector<SettingsCardPlan> planSettingsCards(const QString& tabId, const Json& settings);

}  // namespace tillora
