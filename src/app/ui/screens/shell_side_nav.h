#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>

#include "async/clock.h"
#include "ui/admin/nav_section.h"

namespace tillora {

// One entry of the side navigation. Compact: the icon alone in a 44-high
// cell, the label as a tooltip. Full: icon, label and badge in a row that
// is clipped rather than wrapped when the menu is narrower.
class NavTile : public QAbstractButton {
    Q_OBJECT
public:
    NavTile(NavItemRef entry, bool selected, std::function<void()> onTap, std::optional<int> badge, bool compact,
            QWidget* parent = nullptr);

    const NavItemRef& entry() const { return entry_; }
    bool isSelected() const { return selected_; }
    const std::optional<int>& badge() const { return badge_; }
    bool isCompact() const { return compact_; }

    void setSelected(bool selected);
    void setBadge(std::optional<int> badge);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void paintBadge(QPainter& painter, const QRectF& area, bool centred) const;
    void showLabelTip();

    NavItemRef entry_;
    bool selected_;
    std::function<void()> onTap_;
    std::optional<int> badge_;
    bool compact_;
    Timer tipDelay_;  // the rail's label shows after 300 ms of hovering
};

// A section title of the full menu: translated and in capitals.
class NavSectionTitle : public QLabel {
    Q_OBJECT
public:
    explicit NavSectionTitle(QString title, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString title_;
};

// The side navigation: a white scrolling list of the filtered sections, as a
// compact icon rail or a full menu with titles and labels.
class SideNav : public QScrollArea {
    Q_OBJECT
public:
    using Select = std::function<void(const NavItemRef&)>;

    explicit SideNav(QWidget* parent = nullptr);

    // Rebuilds the list when the sections or the mode changed; otherwise
    // only marks the selected entry and the badge.
    void setMenu(const NavSections& sections, const NavItemRef& selected, int conflicts, Select onSelect, bool compact);

    const std::vector<NavTile*>& tiles() const { return tiles_; }
    NavTile* tileFor(const QString& label) const;
    bool isCompact() const { return compact_; }

    // The width the content needs in each mode.
    static constexpr int kFullWidth = 232;
    static constexpr int kCompactWidth = 60;

private:
    static std::optional<int> badgeFor(const NavItemRef& entry, int conflicts);

    NavSections sections_;
    bool compact_ = true;
    bool built_ = false;
    Select onSelect_;
    std::vector<NavTile*> tiles_;
};

}  // namespace tillora
