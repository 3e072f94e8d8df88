/*
 * Lays out cells by hand, without a layout object. Width alone decides the columns, and
 * heightForWidth turns columns and cell count into the height a parent layout should grant.
 * place() uses the same column and height rules, so the two must change together.
 */
#include "ui/screens/pos_tables_screen/table_grid.h"

#include <algorithm>
#include <cmath>

#include <QEvent>

namespace tillora {

namespace {
constexpr int kMaxCell = 260;
constexpr int kGap = 10;
}  // namespace

namespace tables {

int gridColumns(int width)
{
    // Rounds up: 600 / 270 is 2.2, so 3 columns; width 0 still gives 1, which keeps later
    // divisions valid.
    return std::max(1, int(std::ceil(double(width) / double(kMaxCell + kGap))));
}

int cellHeight(double textScale)
{
    const double s = std::clamp(14.0 * textScale, 14.0, 22.0);
    return int(std::lround(112.0 * s / 14.0));
}

}  // namespace tables

TableGrid::TableGrid(double textScale, QWidget* parent) : QWidget(parent), textScale_(textScale)
{
    setObjectName(QStringLiteral("table_grid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TableGrid::addCell(QWidget* cell)
{
    cell->setParent(this);
    cells_.push_back(cell);
    cell->show();
    // A new row changes the wanted height; place() still runs because an unchanged size brings no
    // resize event.
    updateGeometry();
    place();
}

int TableGrid::heightForWidth(int width) const
{
    if (cells_.empty())
        return 0;
    const int columns = tables::gridColumns(width);
    // Seven cells in 3 columns make 3 rows: 3 × 112 + 2 × 10 = 356 at scale 1.
    const int rows = int((cells_.size() + columns - 1) / columns);
    return rows * tables::cellHeight(textScale_) + (rows - 1) * kGap;
}

QSize TableGrid::sizeHint() const
{
    return {kMaxCell * 2 + kGap, heightForWidth(kMaxCell * 2 + kGap)};
}

QSize TableGrid::minimumSizeHint() const
{
    return {120, 0};
}

void TableGrid::resizeEvent(QResizeEvent*)
{
    place();
}

void TableGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void TableGrid::place()
{
    const int columns = tables::gridColumns(width());
    const double cellWidth = (width() - double(columns - 1) * kGap) / columns;
    const int height = tables::cellHeight(textScale_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const int column = int(i % columns);
        const int row = int(i / columns);
        // Both edges are rounded from exact positions, so errors do not add up: at width 600 the
        // cells span 0–193, 203–397 and 407–600.
        const int left = int(std::lround(column * (cellWidth + kGap)));
        const int right = int(std::lround(column * (cellWidth + kGap) + cellWidth));
        const int x = rtl ? width() - right : left;
        cells_[i]->setGeometry(x, row * (height + kGap), right - left, height);
    }
}

}  // namespace tillora
