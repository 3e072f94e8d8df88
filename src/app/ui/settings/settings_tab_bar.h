#pragma once

#include <functional>
#include <vector>

#include <QScrollArea>

#include "ui/settings/settings_tabs.h"

namespace tillora {

class TiloPill;

// One pill per tab, in table order, 8 apart, in a row that scrolls sideways
// when it does not fit. A tap calls `onSelect` with the tab's id, also for
// the tab already selected (the owner ignores that).
class SettingsTabBar : public QScrollArea {
    Q_OBJECT
public:
    SettingsTabBar(std::vector<SettingsTab> tabs, const QString& selectedId, std::function<void(const QString&)> onSelect,
        int outerSpacing = 0, QWidget* parent = nullptr);

    void setSelected(const QString& id);
    // The pill of `id`, named "settings_tab_<id>".
    TiloPill* pill(const QString& id) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::vector<SettingsTab> tabs_;
    std::vector<TiloPill*> pills_;
};

}  // namespace tillora
