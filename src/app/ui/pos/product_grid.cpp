/*
 * Arranges products in a grid and creates their tiles as rows are asked for. layOut sets the
 * columns, the tile size and the full height, so scrolling has its range before the tiles exist.
 * showRows fills the empty slots of tiles_, one per product; before the first layOut it only
 * remembers the range, which layOut then fills, as it does again when the columns change.
 */
#include "ui/pos/product_grid.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/pos/product_tile.h"

namespace tillora {

namespace {
constexpr int kGap = 8;
// The theme's body text, in pixels: the size the till's text scale is
// measured against.
constexpr double kBodyPixels = 14.0;
}  // namespace

int productGridColumns(double width, double textScale)
{
    // n tiles have n - 1 gaps, so one gap is added to the width: at scale 1, 592 gives 600 / 150 =
    // 4 columns and 591 gives 3.
    const double tile = 142.0 * std::clamp(textScale, 1.0, 1.5) + kGap;
    const int fitted = int(std::floor((width + kGap) / tile));
    return std::clamp(fitted, 1, 4);
}

int productTileHeight(double textScale, bool withPictures)
{
    return int(std::lround((withPictures ? 184.0 : 118.0) * std::clamp(textScale, 1.0, 2.0)));
}

double textScaleOf(const QWidget* widget)
{
    return QFontInfo(widget->font()).pixelSize() / kBodyPixels;
}

ProductGrid::ProductGrid(std::vector<Json> products, bool withPictures, MakeTile makeTile, QWidget* parent)
    : QWidget(parent),
      products_(std::move(products)),
      withPictures_(withPictures),
      makeTile_(std::move(makeTile)),
      tiles_(products_.size(), nullptr)
{
    setObjectName(QStringLiteral("product_grid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProductGrid::layOut(int width, double textScale)
{
    columns_ = productGridColumns(width, textScale);
    tileHeight_ = productTileHeight(textScale, withPictures_);
    tileWidth_ = std::max(1, (width - kGap * (columns_ - 1)) / columns_);
    // Rounds up: 10 products in 4 columns take 13 / 4 = 3 rows.
    const int rows = int((products_.size() + columns_ - 1) / columns_);
    setFixedHeight(rows == 0 ? 0 : rows * tileHeight_ + (rows - 1) * kGap);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i])
            place(i);
    }
    showRows(shownTop_, shownBottom_);
}

void ProductGrid::showRows(int top, int bottom)
{
    shownTop_ = top;
    shownBottom_ = bottom;
    if (tileHeight_ <= 0 || products_.empty())
        return;
    const int pitch = tileHeight_ + kGap;
    const int firstRow = std::max(0, top / pitch);
    // `bottom` is exclusive: with a pitch of 126, 126 ends in row 0 and 127 in row 1. An empty
    // range at 0 still makes row 0.
    const int lastRow = std::max(0, (bottom - 1) / pitch);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const std::size_t index = std::size_t(row) * columns_ + column;
            if (index >= products_.size())
                return;
            if (tiles_[index])
                continue;
            tiles_[index] = makeTile_(products_[index], this);
            place(index);
            // A child added to a visible parent stays hidden until shown.
            tiles_[index]->show();
        }
    }
}

void ProductGrid::showRowsSeenIn(const QScrollArea& area)
{
    // Scrolled to 300 with the grid at 200 and a viewport of 600, this asks for [100, 1300).
    const int top = area.verticalScrollBar()->value() - y();
    const int height = area.viewport()->height();
    showRows(std::max(0, top), top + 2 * height);
}

void ProductGrid::place(std::size_t index)
{
    const int row = int(index / columns_);
    const int column = int(index % columns_);
    // Columns run from the reading side.
    const int visualColumn = layoutDirection() == Qt::RightToLeft ? columns_ - 1 - column : column;
    tiles_[index]->setGeometry(visualColumn * (tileWidth_ + kGap), row * (tileHeight_ + kGap), tileWidth_,
                               tileHeight_);
}

// Tiles of another kind come out as null too.
std::vector<ProductTile*> ProductGrid::builtTiles() const
{
    std::vector<ProductTile*> tiles;
    tiles.reserve(tiles_.size());
    for (QWidget* tile : tiles_)
        tiles.push_back(qobject_cast<ProductTile*>(tile));
    return tiles;
}

QSize ProductGrid::sizeHint() const
{
    return QSize(width(), height());
}

void ProductGrid::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that a drag starting between tiles comes back here.
    event->accept();
}

}  // namespace tillora
