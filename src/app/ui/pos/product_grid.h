#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "json/json.h"

class QScrollArea;

namespace tillora {

class ProductTile;

// The grid's columns for the width it has and the text scale: as many
// 142-wide tiles (wider by the scale, up to 1.5) with 8 between them as fit,
// 1 to 4.
int productGridColumns(double width, double textScale);
// A tile's height: 118 without pictures, 184 with, grown by the text scale
// up to 2.
int productTileHeight(double textScale, bool withPictures);
// How much larger the widget's text is drawn than the theme's body text.
double textScaleOf(const QWidget* widget);

// The products of the menu area as a grid of tiles, 8 apart. Tiles are made
// only when their row comes into view (`showRows`), and kept once made. The
// register's tiles are ProductTiles; the simple offline page makes its own.
class ProductGrid : public QWidget {
    Q_OBJECT
public:
    using MakeTile = std::function<QWidget*(const Json& product, QWidget* parent)>;

    ProductGrid(std::vector<Json> products, bool withPictures, MakeTile makeTile, QWidget* parent = nullptr);

    // Lays the grid out for `width` and the text scale.
    void layOut(int width, double textScale);
    // Makes the tiles of every row that meets [top, bottom) of the grid.
    void showRows(int top, int bottom);
    // The rows `area` shows of the grid (inside the widget it scrolls) and
    // one screen more, so a scroll does not show empty rows first.
    void showRowsSeenIn(const QScrollArea& area);

    int columns() const { return columns_; }
    int tileHeight() const { return tileHeight_; }
    int tileWidth() const { return tileWidth_; }
    bool withPictures() const { return withPictures_; }
    std::size_t productCount() const { return products_.size(); }
    // The tiles made so far, in product order (null where none is made yet).
    std::vector<ProductTile*> builtTiles() const;
    // The same, of whatever kind the grid makes.
    const std::vector<QWidget*>& builtWidgets() const { return tiles_; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place(std::size_t index);

    std::vector<Json> products_;
    bool withPictures_;
    MakeTile makeTile_;
    std::vector<QWidget*> tiles_;
    int columns_ = 1;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    int shownTop_ = 0;
    int shownBottom_ = 0;
};

}  // namespace tillora
