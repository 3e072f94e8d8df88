/*
 * Lays out, paints and answers the mouse and keyboard for a scrolling grid of category cards. The
 * view turns its width and font size into one geometry, hands a copy to the delegate and uses the
 * cell size as its grid size. The delegate splits a cell into rectangles with a single function,
 * and painting, clicks and tooltips share it, so what is drawn and what is hit stay the same. The
 * model holds pointers to cards owned elsewhere, or just a number of placeholders. A row without a
 * card is drawn as a grey tile and has no hit areas.
 */
#include "ui/admin/categories/category_grid.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/painted_text.h"

namespace tillora {

namespace {

constexpr int kMaxTileWidth = 260;
constexpr int kGap = 10;
constexpr int kTileHeight = 132;
constexpr double kNormalText = 14.0;
constexpr double kLargestText = 22.0;
constexpr int kPlaceholderRadius = 12;

// `size` arrives already multiplied by the geometry's scale; nothing is scaled here.
QFont textFont(const QFont& inherited, double size, int weight)
{
    return TilloraType::text({.size = size, .weight = weight}).font(inherited);
}

}  // namespace

// Text size sets the height and the width alone sets the columns. At 800 px and 14 px text, 800 /
// 270 rounds up to 3 columns, giving cells of 266 x 142 and tiles of 256 x 132. At 21 px text the
// scale is 1.5 and the tile is 198 high, still in 3 columns.
CategoryGridGeometry _grid(int width, double textPixelSize)
{
    CategoryGridGeometry grid;
    const double text = std::clamp(textPixelSize, kNormalText, kLargestText);
    grid.scale = text / kNormalText;
    const int height = int(std::lround(text * kTileHeight / kNormalText));
    // Keeps a tile at least 1 px wide: a width of 0, as before the first layout, counts as 11 and
    // leaves 1 px beside the gap.
    const int available = std::max(width, kGap + 1);
    // Rounding up is what holds tiles to the maximum width: one more column is taken as soon as
    // the cells would pass 270 px, so 271 px already gives two cells of 135.
    grid.columns = std::max(1, int(std::ceil(double(available) / (kMaxTileWidth + kGap))));
    const int cellWidth = available / grid.columns;
    grid.cell = QSize(cellWidth, height + kGap);
    grid.tile = QSize(cellWidth - kGap, height);
    return grid;
}

// The reset brackets the whole change, so a view never sees the new cards together with the old
// placeholder count. Clearing that count matters because rowCount() looks at it first.
void CategoryGridModel::setCards(std::vector<const Category*> cards)
{
    beginResetModel();
    cards_ = std::move(cards);
    placeholders_ = 0;
    endResetModel();
}

// Drops the card pointers too, so card() gives null for the placeholder rows and the delegate
// draws grey tiles. A count of 0 leaves an empty grid.
void CategoryGridModel::setPlaceholders(int count)
{
    beginResetModel();
    cards_.clear();
    placeholders_ = count;
    endResetModel();
}

const Category* CategoryGridModel::card(int row) const
{
    // A row of -1, as an invalid index has, and a row past the end both give null. The sign is
    // tested before the cast, which would turn -1 into a huge number.
    return row >= 0 && size_t(row) < cards_.size() ? cards_[size_t(row)] : nullptr;
}

int CategoryGridModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a card, and cards have no rows below them.
    if (parent.isValid())
        return 0;
    return placeholders_ > 0 ? placeholders_ : int(cards_.size());
}

QVariant CategoryGridModel::data(const QModelIndex& index, int role) const
{
    const Category* shown = card(index.row());
    if (!shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown->displayName;
    case kCategoryRole:
        // Hands out the card's address as a number, good only as long as the caller of setCards()
        // keeps that card alive.
        return QVariant::fromValue(quintptr(shown));
    default:
        return {};
    }
}

// Works out the left-to-right places first and mirrors them at the end. A null `parent` or `count`
// means the card has no such fact, and painting and tooltips test for that. For a 266 x 142 cell
// at (0, 0) and scale 1, the card spans x 5 to 260 and its content x 17 to 248.
CategoryCardDelegate::Parts CategoryCardDelegate::parts(const QRect& cell, Qt::LayoutDirection direction,
                                                        const Category* card) const
{
    const double s = geometry_.scale;
    const auto px = [s](double value) { return int(std::lround(value * s)); };
    Parts ltr;
    // Half the gap on each side makes the full 10 px between two neighbours. The gap isn't scaled
    // with the text, as _grid() doesn't scale it either.
    ltr.card = cell.adjusted(kGap / 2, kGap / 2, -kGap / 2, -kGap / 2);
    const QRect inner = ltr.card.adjusted(px(12), px(12), -px(12), -px(10));
    ltr.icon = QRect(inner.topLeft(), QSize(px(34), px(34)));
    // QRect::right() is the last pixel inside, hence the + 1: with 248 as the right edge, a 32 px
    // button starts at 217 and ends at 248.
    ltr.menu = QRect(inner.right() - px(32) + 1, inner.top() + 1, px(32), px(32));
    const int nameTop = ltr.icon.bottom() + px(8);
    ltr.name = QRect(inner.left(), nameTop, inner.width(), px(22));
    ltr.english = QRect(inner.left(), ltr.name.bottom() + 1, inner.width(), px(18));
    const int factsTop = inner.bottom() - px(22) + 1;
    if (card && card->childCount > 0) {
        const QFont font = textFont(QFont(), 12 * s, 600);
        // Room for the padding, the glyph and the digits: at scale 1 that is 36 px plus the width
        // of the number.
        const int width = px(16) + px(4) + QFontMetrics(font).horizontalAdvance(QString::number(card->childCount))
                          + px(16);
        ltr.count = QRect(inner.right() - width + 1, factsTop, width, px(22));
    }
    // The parent's name gives way to the count. A 50 px count starts at x 199, so the parent ends
    // before 191 and keeps 174 px; the lower bound of 0 below covers cells too narrow for both.
    const int parentEnd = ltr.count.isNull() ? inner.right() : ltr.count.left() - px(8);
    if (card && card->parentName && !card->parentName->isEmpty())
        ltr.parent = QRect(inner.left(), factsTop, std::max(0, parentEnd - inner.left()), px(22));
    if (direction == Qt::LeftToRight)
        return ltr;
    // Mirrored inside the cell for a right-to-left layout.
    const auto mirror = [&cell](const QRect& r) {
        return r.isNull() ? r : QStyle::visualRect(Qt::RightToLeft, cell, r);
    };
    // The order must follow the fields of Parts, since the values are matched by position. In the
    // 266 px cell the menu moves from x 217 to x 17, where the icon was.
    return {mirror(ltr.card), mirror(ltr.icon),   mirror(ltr.menu), mirror(ltr.name),
            mirror(ltr.english), mirror(ltr.parent), mirror(ltr.count)};
}

QSize CategoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return geometry_.cell;
}

void CategoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CategoryGridModel*>(index.model());
    const Category* card = model ? model->card(index.row()) : nullptr;
    const Qt::LayoutDirection direction = option.direction;
    // Takes the corner from the view but the size from the geometry, as hitAreas(), helpEvent()
    // and partsOf() do; a different size in one of them would move its parts away from the painted
    // ones.
    const Parts at = parts(QRect(option.rect.topLeft(), geometry_.cell), direction, card);
    const double s = geometry_.scale;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath outline;
    // Half a pixel inwards puts the 1 px outline on whole pixels, so it stays sharp under
    // antialiasing.
    outline.addRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (!card) {
        // A placeholder: grey tile with grey bars where the texts go.
        painter->fillPath(outline, QColor::fromRgba(colors::surfaceContainer));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(colors::outlineVariant));
        painter->drawRoundedRect(at.icon, 8, 8);
        // At scale 1 the 22 px name line becomes a 14 px bar, two thirds as wide as the name.
        // `at.name` is already mirrored, so visualRect() only moves the bar to the side where
        // reading starts.
        QRect bar = at.name.adjusted(0, 4, 0, -4);
        bar.setWidth(at.name.width() * 2 / 3);
        painter->drawRoundedRect(QStyle::visualRect(direction, at.name, bar), kPlaceholderRadius / 2,
                                 kPlaceholderRadius / 2);
        // The early return needs its own restore() to match the save() above.
        painter->restore();
        return;
    }

    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->fillPath(outline, QColor::fromRgba(hovered ? colors::page : colors::white));
    painter->setPen(QPen(QColor::fromRgba(focused ? colors::primary : colors::outlineVariant), focused ? 2 : 1));
    painter->drawPath(outline);

    // The icon square and the menu button.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(colors::primaryContainer));
    painter->drawRoundedRect(at.icon, 8, 8);
    paintGlyph(painter, at.icon, glyphs::category, 20 * s, colors::primary);
    if (hasMenu_)
        paintGlyph(painter, at.menu, glyphs::moreVert, 22 * s, colors::muted);

    const QFont base = option.font;
    paintLine(painter, at.name, card->displayName, textFont(base, 15 * s, 600), colors::ink, direction, direction);
    if (card->englishName)
        paintLine(painter, at.english, *card->englishName, textFont(base, 13 * s, 400), colors::muted, direction,
                 Qt::LeftToRight);

    // The facts.
    if (!at.parent.isNull()) {
        const int glyph = int(std::lround(18 * s));
        // The parent's rectangle is mirrored already, but the order inside it isn't: glyph first
        // and text 4 px after it are laid out left to right, then flipped within that rectangle.
        const QRect icon = QStyle::visualRect(direction, at.parent,
                                              QRect(at.parent.left(), at.parent.top(), glyph, at.parent.height()));
        const QRect text = QStyle::visualRect(direction, at.parent, at.parent.adjusted(glyph + 4, 0, 0, 0));
        paintGlyph(painter, icon, glyphs::folder, 16 * s, colors::muted);
        paintLine(painter, text, *card->parentName, textFont(base, 13 * s, 400), colors::muted, direction, direction);
    }
    if (!at.count.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(colors::primaryContainer));
        painter->drawRoundedRect(at.count, at.count.height() / 2.0, at.count.height() / 2.0);
        const int glyph = int(std::lround(16 * s));
        const int pad = int(std::lround(6 * s));
        QRect icon(at.count.left() + pad, at.count.top(), glyph, at.count.height());
        // At scale 1 the number begins 24 px in (6 + 16 + 2) and ends 6 px before the edge, which
        // leaves it 6 px more than its digits need.
        QRect number = at.count.adjusted(pad + glyph + 2, 0, -pad, 0);
        if (direction == Qt::RightToLeft) {
            icon = QStyle::visualRect(Qt::RightToLeft, at.count, icon);
            number = QStyle::visualRect(Qt::RightToLeft, at.count, number);
        }
        paintGlyph(painter, icon, glyphs::accountTree, 14 * s, colors::onPrimaryContainer);
        painter->setFont(textFont(base, 12 * s, 600));
        painter->setPen(QColor::fromRgba(colors::onPrimaryContainer));
        painter->drawText(number, Qt::AlignCenter, QString::number(card->childCount));
    }
    painter->restore();
}

// Gives no areas for a placeholder. Without the menu the button's area is an empty rectangle,
// which contains no point, so a click there falls on the card.
std::optional<TapMenuDelegate::HitAreas> CategoryCardDelegate::hitAreas(const QStyleOptionViewItem& option,
                                                                        const QModelIndex& index) const
{
    const auto* cards = qobject_cast<const CategoryGridModel*>(index.model());
    const Category* card = cards ? cards->card(index.row()) : nullptr;
    if (!card)
        return std::nullopt;
    const Parts at = parts(QRect(option.rect.topLeft(), geometry_.cell), option.direction, card);
    return HitAreas{.card = at.card, .menu = hasMenu_ ? at.menu : QRect()};
}

// Takes over tooltips on real cards; placeholders and other help events go to the base class.
// Facts the card lacks are null and are skipped.
bool CategoryCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    const auto* cards = qobject_cast<const CategoryGridModel*>(index.model());
    const Category* card = cards ? cards->card(index.row()) : nullptr;
    if (!card || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Parts at = parts(QRect(option.rect.topLeft(), geometry_.cell), option.direction, card);
    const AppLocalizations l10n = l10nOf(view);
    QString tip;
    if (hasMenu_ && at.menu.contains(event->pos()))
        tip = l10n.t(QStringLiteral("More"));
    else if (!at.parent.isNull() && at.parent.contains(event->pos()))
        tip = l10n.t(QStringLiteral("Parent category"));
    else if (!at.count.isNull() && at.count.contains(event->pos()))
        tip = l10n.t(QStringLiteral("Subcategories"));
    if (tip.isEmpty()) {
        // Between the parts, a tip left from the part before is taken away, and the event still
        // counts as handled.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// The view is the parent of both model and delegate and so frees them; setModel() and
// setItemDelegate() don't take ownership.
CategoryGridView::CategoryGridView(QWidget* parent)
    : QListView(parent), model_(new CategoryGridModel(this)), delegate_(new CategoryCardDelegate(this))
{
    setObjectName(QStringLiteral("categories_grid"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Lets the view take one cell's size for all of them, which holds because sizeHint() doesn't
    // depend on the row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width, and with it the columns, independent
    // of how many cards are shown.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    // The gap is already inside the cells; spacing here would add to it.
    setSpacing(0);
    setViewportMargins(6, 6, 6, 6);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(delegate_);
    setModel(model_);
    // Comes last, as it needs the delegate, the model and the viewport margins in place.
    relayout();
}

CategoryCardDelegate::Parts CategoryGridView::partsOf(int row) const
{
    const QModelIndex index = model_->index(row, 0);
    // visualRect() is in viewport coordinates and follows the scrolling, so the result holds until
    // the next scroll or layout.
    return delegate_->parts(QRect(visualRect(index).topLeft(), geometry_.cell), layoutDirection(),
                            model_->card(row));
}

// QListView wraps a cell whose right edge reaches the viewport's width (it
// compares with the last pixel column), so the cells share one pixel less.
int CategoryGridView::layoutWidth() const
{
    // A viewport of 811 px gives 810 to share: three cells of 270 that end before its last column.
    return viewport()->width() - 1;
}

void CategoryGridView::relayout()
{
    // QFontInfo gives pixels even for a font set in points, which is the unit _grid() expects.
    geometry_ = _grid(layoutWidth(), QFontInfo(font()).pixelSize());
    // The delegate has its own copy of the geometry and must get it before the layout below asks
    // for sizes.
    delegate_->setGeometry(geometry_);
    setGridSize(geometry_.cell);
    doItemsLayout();
    viewport()->update();
}

void CategoryGridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // Sent through the delegate's signal, so a key and a click reach the same listeners. The
        // row may be a placeholder's, for which card() gives null.
        emit delegate_->tapped(current.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void CategoryGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Lays out again only when the cell changes: layout widths of 798 to 800 all make cells of
    // 266, and a change of height alone makes no difference.
    if (_grid(layoutWidth(), QFontInfo(font()).pixelSize()).cell != geometry_.cell)
        relayout();
}

void CategoryGridView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // A new font changes the scale and with it the cell heights; a new direction mirrors the
    // cards.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

}  // namespace tillora
