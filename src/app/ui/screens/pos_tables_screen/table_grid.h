#pragma once

#include <vector>

#include <QWidget>

namespace tillora {

namespace tables {
// Columns for a width: as many as keep each cell at most 260 wide with
// 10 between them, at least one.
int gridColumns(int width);
// A cell's height for the text scale: 112 × s / 14, where s is 14 scaled
// and kept within [14, 22] (112 to 176).
int cellHeight(double textScale);
}  // namespace tables

// The cards of one floor in a grid that grows with its rows and does not
// scroll by itself: cells at most 260 wide, 10 apart, as tall as the text
// scale asks.
class TableGrid : public QWidget {
    Q_OBJECT
public:
    explicit TableGrid(double textScale, QWidget* parent = nullptr);

    void addCell(QWidget* cell);
    const std::vector<QWidget*>& cells() const { return cells_; }
    int columns() const { return tables::gridColumns(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    double textScale_;
    std::vector<QWidget*> cells_;
};

}  // namespace tillora
