#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QFrame>

#include "json/json.h"

class QLabel;

namespace tillora {

class AppLocalizations;

namespace suppliers {

// How many summary tiles a row holds for an available width: 5 from 900,
// 3 from 560, else 2; and each tile's width, 10 apart.
int summaryTilesPerRow(int width);
double summaryTileWidth(int width, int perRow);

// One figure of a supplier's summary: the icon and label, the value below in
// the tile's colour (left to right unless `naturalDirection`), an optional
// note. A highlighted tile lies on its colour's tint with a border of it.
class SummaryTile : public QFrame {
    Q_OBJECT
public:
    struct Content {
        QString key;  // names the tile: "summary.<key>", ".value", ".note"
        QString label;
        QString value;
        char16_t icon;
        std::optional<QColor> color;
        std::optional<QString> note;
        std::optional<QColor> noteColor;
        bool highlighted = false;
        bool naturalDirection = false;
    };

    explicit SummaryTile(const Content& content, QWidget* parent = nullptr);

    const Content& content() const { return content_; }
    QColor color() const;

private:
    Content content_;
};

// The five tiles of a `summary` object, in order: total purchased, total
// paid, outstanding, purchases, last purchase.
std::vector<SummaryTile::Content> summaryTiles(const Json& summary, const AppLocalizations& l10n);

// The tiles in rows, as many per row as the width takes.
class SummaryGrid : public QWidget {
    Q_OBJECT
public:
    explicit SummaryGrid(QWidget* parent = nullptr);

    void setTiles(const std::vector<SummaryTile::Content>& tiles);
    const std::vector<SummaryTile*>& tiles() const { return tiles_; }
    int perRow() const { return perRow_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<SummaryTile*> tiles_;
    int perRow_ = 2;
};

}  // namespace suppliers

}  // namespace tillora
