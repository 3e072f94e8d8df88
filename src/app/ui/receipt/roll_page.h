#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include "ui/receipt/print_theme.h"

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace tillora {

// What every block of a page is laid out with.
struct RollLayout {
    std::shared_ptr<const PrintTheme> theme;
    Qt::LayoutDirection direction = Qt::LeftToRight;  // the page's
    QPaintDevice* device = nullptr;                   // text is measured for it
};

// One part of a page, stacked top to bottom, as wide as its column. The
// page measures every block once at its width, then paints it there; a
// document type with a part of its own (a table, a QR code) adds a block.
class RollBlock {
public:
    virtual ~RollBlock() = default;
    // The height in points at `width`; may keep the layout for paint.
    virtual double measure(const RollLayout& layout, double width) = 0;
    // Paints into `area` (the width measured, the height measure gave).
    virtual void paint(QPainter& painter, const RollLayout& layout, const QRectF& area) const = 0;
};
using RollBlockPtr = std::shared_ptr<RollBlock>;

// Where a text or an image stands across its column, in the page's
// direction: start is the left on an English page, the right on an Arabic one.
enum class PrintAlign { start, center, end };

// A run of text in one style. Sizes are in points: a builder applies its
// design's text scale before it hands them over.
struct PrintSpan {
    QString text;
    double size = 9;
    bool strong = false;  // the bold face (a bold theme is bold throughout)
    QColor color = Qt::black;
};

// Spans laid out as one paragraph with Qt's bidirectional layout and
// shaping. `direction` forces the paragraph's own order (a phone number on
// an Arabic page); by default it follows the page.
struct PrintText {
    std::vector<PrintSpan> spans;
    std::optional<Qt::LayoutDirection> direction;
    double letterSpacing = 0;
};

// One paragraph laid out at a width with Qt's bidirectional layout, for
// blocks of a document's own; `alignment` is absolute (left, right, centre).
class LaidText {
public:
    LaidText();
    ~LaidText();
    LaidText(LaidText&&) noexcept;
    LaidText& operator=(LaidText&&) noexcept;

    void lay(const PrintText& text, Qt::Alignment alignment, double width, const RollLayout& layout);
    double height() const { return height_; }
    // The widest line's own width.
    double naturalWidth() const { return naturalWidth_; }
    void draw(QPainter& painter, QPointF topLeft) const;

private:
    std::unique_ptr<QTextLayout> layout_;
    double height_ = 0;
    double naturalWidth_ = 0;
};

// A paragraph that wraps at word boundaries (anywhere in an over-long word).
RollBlockPtr textBlock(PrintText text, PrintAlign align = PrintAlign::start, double padTop = 0, double padBottom = 0);
RollBlockPtr textBlock(const QString& text, double size, PrintAlign align = PrintAlign::start, bool strong = false,
                       QColor color = Qt::black);
// Empty height.
RollBlockPtr spaceBlock(double height);
// A line `thickness` thick centred in `height`.
RollBlockPtr ruleBlock(double thickness = 1, double height = 1, QColor color = Qt::black);
// `start` at the start of the line and `end` at its end (one line, its
// natural width); `start` wraps in what is left.
RollBlockPtr rowBlock(PrintText start, PrintText end, double padTop = 0, double padBottom = 0);
// Columns side by side, left to right as given (a builder reverses them for
// an Arabic page where its document says so), `gap` apart. A width of 0 or
// less shares what fixed columns leave, equally.
struct RollColumn {
    double width = 0;
    std::vector<RollBlockPtr> blocks;
};
RollBlockPtr columnsBlock(std::vector<RollColumn> columns, double gap = 0);
// A raster image or an SVG drawing scaled to `height` (less when it would
// be wider than its column), keeping its shape. An SVG that can't be read
// takes no room.
RollBlockPtr imageBlock(QImage image, double height, PrintAlign align = PrintAlign::center);
RollBlockPtr svgBlock(QByteArray svg, double height, PrintAlign align = PrintAlign::center);

// The one page of a printed document: as wide as its printer's roll
// (roll_paper.h), 8 pt margins, as tall as its blocks. toPdf lays every
// block out once to measure the height, then paints them on a PDF page of
// that height.
class RollPage {
public:
    RollPage(qint64 widthDots, std::shared_ptr<const PrintTheme> theme, Qt::LayoutDirection direction);

    double pageWidth() const { return pageWidth_; }
    double contentWidth() const;
    const PrintTheme& theme() const { return *theme_; }
    Qt::LayoutDirection direction() const { return direction_; }

    RollPage& add(RollBlockPtr block);

    // The finished PDF (one page), its title set to `title`.
    QByteArray toPdf(const QString& title = {}) const;

private:
    double pageWidth_;
    std::shared_ptr<const PrintTheme> theme_;
    Qt::LayoutDirection direction_;
    std::vector<RollBlockPtr> blocks_;
};

}  // namespace tillora
