/*
 * Draws the navigation menu as a scrolling column of tiles, either a full menu with titles and
 * labels or a compact rail of icons. setMenu is the entry point: it rebuilds the column when the
 * list or the compact mode changes, and otherwise only hands the new selection and badges to the
 * existing tiles. A tap runs from the tile's clicked signal through its callback to the current
 * onSelect_. The tile does not select itself, so the highlight moves only when setMenu is called
 * with the new selection.
 */
#include "ui/screens/shell_side_nav.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kTileHeight = 44;
constexpr int kCompactIcon = 22;
constexpr int kFullIcon = 20;
constexpr int kIconGap = 20;
constexpr int kLabelWidth = 144;
constexpr int kTilePadding = 14;
constexpr int kFullMargin = 10;     // around each tile of the full menu
constexpr int kCompactMargin = 8;   // around each cell of the rail

QFont labelFont(bool selected)
{
    return TilloraType::brand(14, {.weight = selected ? 600 : 500}).font();
}

QFont badgeFont()
{
    return TilloraType::text({.size = 11, .weight = 600}).font();
}

}  // namespace

NavTile::NavTile(NavItemRef entry, bool selected, std::function<void()> onTap, std::optional<int> badge, bool compact,
                 QWidget* parent)
    : QAbstractButton(parent),
      entry_(std::move(entry)),
      selected_(selected),
      onTap_(std::move(onTap)),
      badge_(badge),
      compact_(compact)
{
    setObjectName(QStringLiteral("nav_tile"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt send the hover events that event() uses for the tip, and repaint on enter and
    // leave, which the hover ground in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_)
            onTap_();
    });
    retranslate();
}

void NavTile::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

void NavTile::setBadge(std::optional<int> badge)
{
    if (badge == badge_)
        return;
    badge_ = badge;
    update();
}

// A full tile asks for 14 * 2 + 20 + 20 + 144 = 212, or 232 with the list's side margins; a rail
// cell is 44 square, or 60 with them. The label's share is fixed, so the hint does not change with
// the language or the badge.
QSize NavTile::sizeHint() const
{
    if (compact_)
        return {kTileHeight, kTileHeight};
    return {kTilePadding * 2 + kFullIcon + kIconGap + kLabelWidth, kTileHeight};
}

// In the rail, hovering starts a 300 ms delay; leaving or pressing cancels it and takes down a tip
// already shown. Everything except ToolTip still goes on to the base class, which needs the press
// to produce the click.
bool NavTile::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;  // shown on our own delay instead of the toolkit's
    case QEvent::HoverEnter:
        if (compact_)
            tipDelay_.start(std::chrono::milliseconds(300), [this] { showLabelTip(); });
        break;
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
        tipDelay_.stop();
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void NavTile::showLabelTip()
{
    // Checked again when the delay ends, as the pointer may no longer be over the tile.
    if (!underMouse() || toolTip().isEmpty())
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The middle of the end edge, so the label opens beside the rail in both layout directions.
    const QPoint anchor = rtl ? QPoint(0, height() / 2) : QPoint(width(), height() / 2);
    QToolTip::showText(mapToGlobal(anchor), toolTip(), this);
}

void NavTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

// entry_ must not be null. It keeps the untranslated label, so each locale change translates from
// the source and not from the text shown before. A full tile gets an empty tip because its label
// is already drawn.
void NavTile::retranslate()
{
    const QString label = l10nOf(this).t(entry_->label);
    setText(label);
    setAccessibleName(label);
    setToolTip(compact_ ? label : QString());
    update();
}

void NavTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QColor accent = colors::color(colors::primary);
    if (selected_ || underMouse()) {
        QPainterPath ground;
        ground.addRoundedRect(area, 12, 12);
        painter.fillPath(ground, selected_ ? colors::color(colors::primaryContainer) : colors::color(colors::page));
    }
    const QColor iconColor = selected_ ? accent : colors::color(colors::muted);
    if (compact_) {
        const QRectF iconRect(area.center().x() - kCompactIcon / 2.0, area.center().y() - kCompactIcon / 2.0,
                              kCompactIcon, kCompactIcon);
        glyphIcon(entry_->icon, iconColor).paint(&painter, iconRect.toRect());
        if (badge_)
            paintBadge(painter, iconRect, false);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions from the start edge, mirrored in right-to-left layouts.
    auto fromStart = [&](double start, double width) {
        return rtl ? area.right() + 1 - start - width : area.left() + start;
    };
    const QRectF iconRect(fromStart(kTilePadding, kFullIcon), area.center().y() - kFullIcon / 2.0, kFullIcon, kFullIcon);
    glyphIcon(entry_->icon, iconColor).paint(&painter, iconRect.toRect());

    // Measuring and drawing share this font: the selected weight of 600 can make the text wider
    // than 500 does, which shifts both the elision and the badge.
    const QFont font = labelFont(selected_);
    painter.setFont(font);
    painter.setPen(selected_ ? accent : colors::color(colors::ink));
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, kLabelWidth);
    const double textWidth = qMin<double>(metrics.horizontalAdvance(shown), kLabelWidth);
    const double labelStart = kTilePadding + kFullIcon + kIconGap;
    const QRectF labelRect(fromStart(labelStart, kLabelWidth), area.top(), kLabelWidth, area.height());
    painter.drawText(labelRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
    if (badge_) {
        // The badge follows the text as drawn, not the whole 144 column: a label 60 wide puts it
        // at 54 + 60 + 8 = 122 from the start edge. The mark has no width because paintBadge
        // measures the count itself.
        const QRectF after(fromStart(labelStart + textWidth + 8, 0), area.top(), 0, area.height());
        paintBadge(painter, after, true);
    }
}

// Call only while badge_ holds a value, as it is read unchecked. The pill is 16 high and never
// narrower than that: a count 4 wide gives a circle of 16, one 14 wide gives a pill of 24.
void NavTile::paintBadge(QPainter& painter, const QRectF& area, bool inRow) const
{
    const QString count = QString::number(*badge_);
    const QFont font = badgeFont();
    const QFontMetrics metrics(font);
    const double height = 16;
    const double width = qMax(height, metrics.horizontalAdvance(count) + 10.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF pill;
    if (inRow) {
        // After the label: `area` is a zero-width mark where the badge starts.
        const double left = rtl ? area.left() - width : area.left();
        pill = QRectF(left, area.center().y() - height / 2, width, height);
    } else {
        // On the icon's top end corner.
        const double left = rtl ? area.left() - width / 2 : area.right() - width / 2;
        // Centred on the icon's end edge and starting 6 above its top: in a 44 cell the icon
        // starts at 11, so the pill covers 5 to 21.
        pill = QRectF(left, area.top() - height / 2 + 2, width, height);
    }
    QPainterPath path;
    path.addRoundedRect(pill, height / 2, height / 2);
    painter.fillPath(path, colors::color(colors::error));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, count);
}

NavSectionTitle::NavSectionTitle(QString title, QWidget* parent) : QLabel(parent), title_(std::move(title))
{
    setObjectName(QStringLiteral("nav_section_title"));
    setContentsMargins(20, 14, 12, 6);
    retranslate();
}

void NavSectionTitle::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

void NavSectionTitle::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    // Right-to-left text gets no letter spacing, since gaps would break the joins of connected
    // scripts. The spacing depends on the direction, which is why changeEvent listens for that as
    // well as for the locale.
    const bool rtl = layoutDirection() == Qt::RightToLeft || l10n.isRtl();
    TilloraType::brand(12, {.color = colors::color(colors::muted), .weight = 500, .letterSpacing = rtl ? 0.0 : 0.6})
        .applyTo(this);
    setText(l10n.t(title_).toUpper());
}

SideNav::SideNav(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("shell_side_nav"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The theme makes scroll areas see-through; this list has a white ground.
    setStyleSheet(QStringLiteral("QScrollArea#shell_side_nav, QScrollArea#shell_side_nav > QWidget { background: #FFFFFF; }"));
}

// Matches the untranslated label, so the badge works in any language. A count of zero or less
// gives no badge rather than a 0.
std::optional<int> SideNav::badgeFor(const NavItemRef& entry, int conflicts)
{
    if (entry->label == QLatin1String("Conflicts") && conflicts > 0)
        return conflicts;
    return std::nullopt;
}

// Takes the untranslated label and returns the first match in menu order, or null. The pointer is
// good only until setMenu next rebuilds the list.
NavTile* SideNav::tileFor(const QString& label) const
{
    for (NavTile* tile : tiles_) {
        if (tile->entry()->label == label)
            return tile;
    }
    return nullptr;
}

void SideNav::setMenu(const NavSections& sections, const NavItemRef& selected, int conflicts, Select onSelect,
                      bool compact)
{
    // Replaced before the early return: the existing tiles read onSelect_ when tapped, so they use
    // the new callback without a rebuild.
    onSelect_ = std::move(onSelect);
    // built_ makes the first call build the list even when its arguments equal the initial
    // members.
    if (built_ && sections == sections_ && compact == compact_) {
        for (NavTile* tile : tiles_) {
            tile->setSelected(tile->entry() == selected);
            tile->setBadge(badgeFor(tile->entry(), conflicts));
        }
        return;
    }
    built_ = true;
    sections_ = sections;
    compact_ = compact;
    // Drops the pointers to the old tiles before those are deleted, so tileFor and the update path
    // above can't reach them.
    tiles_.clear();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shell_side_nav_content"));
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    const int margin = compact ? kCompactMargin : kFullMargin;
    layout->setContentsMargins(margin, 8, margin, 8);
    layout->setSpacing(2);
    bool first = true;
    // A null list gives an empty menu.
    for (const NavSection& section : sections ? *sections : std::vector<NavSection>()) {
        if (!compact) {
            layout->addWidget(new NavSectionTitle(section.title));
        } else if (first) {
            layout->addSpacing(4);
        } else {
            auto* divider = new QFrame;
            divider->setProperty("tilloraRole", "divider");
            auto* holder = new QWidget;
            auto* holderLayout = new QVBoxLayout(holder);
            holderLayout->setContentsMargins(6, 6, 6, 6);
            holderLayout->addWidget(divider);
            layout->addWidget(holder);
        }
        first = false;
        for (const NavItemRef& item : section.items) {
            // The callback captures its own copy of item, since the loop variable is gone by the
            // time of a tap.
            auto* tile = new NavTile(
                item, item == selected,
                [this, item] {
                    if (onSelect_)
                        onSelect_(item);
                },
                badgeFor(item, conflicts), compact);
            tiles_.push_back(tile);
            // Centring keeps a rail cell at its square size; without an alignment a full tile
            // stretches across the column.
            layout->addWidget(tile, 0, compact ? Qt::AlignHCenter : Qt::Alignment());
        }
    }
    layout->addSpacing(12);
    layout->addStretch();
    // The old list may hold the tile whose tap led here: it goes on the next turn.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    // setWidget deletes at once any widget the area still holds, so the old list has to be taken
    // out before this call.
    setWidget(content);
}

}  // namespace tillora
