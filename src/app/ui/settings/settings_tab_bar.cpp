/*
 * Builds a pill for each tab and keeps pills_ in the same order as tabs_, so one index serves
 * both. A tap only calls the owner's callback; the highlight moves when the owner answers with
 * setSelected.
 */
#include "ui/settings/settings_tab_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora {

SettingsTabBar::SettingsTabBar(std::vector<SettingsTab> tabs, const QString& selectedId,
    std::function<void(const QString&)> onSelect, int outerSpacing, QWidget* parent)
    : QScrollArea(parent), tabs_(std::move(tabs))
{
    setObjectName(QStringLiteral("settings_tab_bar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("settings_tab_row"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(outerSpacing, 0, outerSpacing, 0);
    layout->setSpacing(8);
    // Goes over the member, because the parameter was moved from. Each pill's callback holds its
    // own copies of the id and of onSelect.
    for (const SettingsTab& tab : tabs_) {
        const QString id = tab.id;
        auto* pill = new TiloPill(tab.title, tab.id == selectedId, [onSelect, id] {
            if (onSelect)
                onSelect(id);
        }, glyphIcon(tab.glyph, colors::color(colors::white)));
        pill->setObjectName(QStringLiteral("settings_tab_") + tab.id);
        // Whole pills: a row too wide for the bar scrolls instead of cutting labels.
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(pill);
        pills_.push_back(pill);
    }
    // Keeps the pills together at the start when the bar is wider than they are.
    layout->addStretch(1);
    setWidget(row);
    // Room for the scroll bar is reserved even while it is hidden, so it does not cover the pills
    // when it appears: pills 36 high and a scroll bar of 12 would give 48.
    setFixedHeight(row->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
    retranslate();
}

// An id that no tab has leaves every pill unselected.
void SettingsTabBar::setSelected(const QString& id)
{
    for (size_t i = 0; i < tabs_.size(); ++i)
        pills_[i]->setSelected(tabs_[i].id == id);
}

TiloPill* SettingsTabBar::pill(const QString& id) const
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].id == id)
            return pills_[i];
    }
    // Callers must expect null for an unknown id.
    return nullptr;
}

void SettingsTabBar::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void SettingsTabBar::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        pills_[i]->setText(l10n.t(tabs_[i].title));
        // The pills have a fixed size policy and follow their size hint, so the layout must be
        // told that a new text changed it.
        pills_[i]->updateGeometry();
    }
}

}  // namespace tillora
