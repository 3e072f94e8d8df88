/*
 * Lays out a receipt as a single PDF page, as wide as the paper roll and as tall as its content.
 * RollPage collects blocks; toPdf measures each from top to bottom, sizes the page from the sum,
 * then paints them in the same order at the measured heights. Blocks that depend on the width keep
 * what measure worked out and reuse it in paint, so measure has to come first with the same
 * layout. Text goes through LaidText, which breaks the lines once and draws them later.
 */
#include "ui/receipt/roll_page.h"

#include <cmath>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextLayout>

#include "data/printing/roll_paper.h"

namespace tillora {

namespace {

// PDF user space: one device unit is one point.
constexpr int kPointsPerInch = 72;

// Turns start and end into physical sides. Qt swaps left and right in right-to-left text unless
// AlignAbsolute is set, so without that flag the side chosen here would be mirrored a second time.
// On a right-to-left page, `end` gives the left side.
Qt::Alignment absoluteAlignment(PrintAlign align, Qt::LayoutDirection page)
{
    const bool rtl = page == Qt::RightToLeft;
    switch (align) {
    case PrintAlign::center:
        return Qt::AlignHCenter | Qt::AlignAbsolute;
    case PrintAlign::end:
        return (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    case PrintAlign::start:
        break;
    }
    return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

// Wraps one text between two paddings. The padding counts even when the text is empty, so such a
// block still takes up padTop_ + padBottom_.
class TextBlock final : public RollBlock {
public:
    TextBlock(PrintText text, PrintAlign align, double padTop, double padBottom)
        : text_(std::move(text)), align_(align), padTop_(padTop), padBottom_(padBottom)
    {
    }
    double measure(const RollLayout& layout, double width) override
    {
        laid_.lay(text_, absoluteAlignment(align_, layout.direction), width, layout);
        return padTop_ + laid_.height() + padBottom_;
    }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        laid_.draw(painter, area.topLeft() + QPointF(0, padTop_));
    }

private:
    PrintText text_;
    PrintAlign align_;
    double padTop_;
    double padBottom_;
    LaidText laid_;
};

class SpaceBlock final : public RollBlock {
public:
    explicit SpaceBlock(double height) : height_(height) {}
    double measure(const RollLayout&, double) override { return height_; }
    void paint(QPainter&, const RollLayout&, const QRectF&) const override {}

private:
    double height_;
};

class RuleBlock final : public RollBlock {
public:
    RuleBlock(double thickness, double height, QColor color) : thickness_(thickness), height_(height), color_(color) {}
    double measure(const RollLayout&, double) override { return height_; }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        // Centres the line in the block's height: a rule 1 thick in a height of 9 leaves 4 above
        // and 4 below.
        const double top = area.top() + (height_ - thickness_) / 2;
        painter.fillRect(QRectF(area.left(), top, area.width(), thickness_), color_);
    }

private:
    double thickness_;
    double height_;
    QColor color_;
};

// Puts a label and a value on one row, at opposite edges. The value is laid out first because its
// width decides how much room the label gets.
class RowBlock final : public RollBlock {
public:
    RowBlock(PrintText start, PrintText end, double padTop, double padBottom)
        : start_(std::move(start)), end_(std::move(end)), padTop_(padTop), padBottom_(padBottom)
    {
    }
    double measure(const RollLayout& layout, double width) override
    {
        rtl_ = layout.direction == Qt::RightToLeft;
        const Qt::Alignment startSide = (rtl_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        const Qt::Alignment endSide = (rtl_ ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
        // The value keeps its one line; the label wraps beside it.
        laidEnd_.lay(end_, endSide, width, layout);
        // Rounded up so that a fraction of a point does not cut into the value, and capped at the
        // row for a value that wraps. With a width of 200 and a value 61.3 wide, the value takes
        // 62 and the label gets 200 - 62 - 4 = 134.
        const double endWidth = std::min(width, std::ceil(laidEnd_.naturalWidth()));
        // An empty value takes no gap either, which leaves the label the full row. The minimum of
        // 1 keeps the line width positive when the value fills the row.
        startWidth_ = std::max(1.0, width - endWidth - (endWidth > 0 ? 4 : 0));
        laidStart_.lay(start_, startSide, startWidth_, layout);
        return padTop_ + std::max(laidStart_.height(), laidEnd_.height()) + padBottom_;
    }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        const double top = area.top() + padTop_;
        // The label was laid out in a narrower box, which must be moved to the right edge on a
        // right-to-left page. The value was laid out over the full width, and its alignment
        // already puts it on its side, so it starts at area.left() in both directions.
        laidStart_.draw(painter, QPointF(rtl_ ? area.right() - startWidth_ : area.left(), top));
        laidEnd_.draw(painter, QPointF(area.left(), top));
    }

private:
    PrintText start_;
    PrintText end_;
    double padTop_;
    double padBottom_;
    LaidText laidStart_;
    LaidText laidEnd_;
    double startWidth_ = 0;
    bool rtl_ = false;
};

// Sets stacks of blocks side by side. A column with a positive width keeps it, and the others
// divide what is left equally. The list runs from the left edge on right-to-left pages too.
class ColumnsBlock final : public RollBlock {
public:
    ColumnsBlock(std::vector<RollColumn> columns, double gap) : columns_(std::move(columns)), gap_(gap) {}
    double measure(const RollLayout& layout, double width) override
    {
        double fixed = 0;
        int flexible = 0;
        for (const auto& column : columns_) {
            if (column.width > 0)
                fixed += column.width;
            else
                ++flexible;
        }
        // Without the test for an empty list, size() - 1 would wrap around to a huge unsigned
        // number.
        const double gaps = columns_.empty() ? 0 : gap_ * static_cast<double>(columns_.size() - 1);
        // With a width of 200, a gap of 4 and column widths 30, 0 and 50, the gaps take 8 and the
        // middle column gets 200 - 80 - 8 = 112, so the columns start at 0, 34 and 150. If the
        // fixed columns alone exceed the width, the share is 0 and not negative.
        const double share = flexible ? std::max(0.0, width - fixed - gaps) / flexible : 0;
        // Measuring again must start afresh, since paint matches laid_ to columns_ by index.
        laid_.clear();
        double tallest = 0;
        double left = 0;
        for (const auto& column : columns_) {
            Laid laid{left, column.width > 0 ? column.width : share, {}};
            double height = 0;
            for (const auto& block : column.blocks) {
                const double blockHeight = block->measure(layout, laid.width);
                laid.heights.push_back(blockHeight);
                height += blockHeight;
            }
            tallest = std::max(tallest, height);
            left += laid.width + gap_;
            laid_.push_back(std::move(laid));
        }
        return tallest;
    }
    // Stacks each column's blocks from the top of the area, so shorter columns leave their empty
    // space at the bottom.
    void paint(QPainter& painter, const RollLayout& layout, const QRectF& area) const override
    {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const Laid& laid = laid_[c];
            double top = area.top();
            for (std::size_t b = 0; b < columns_[c].blocks.size(); ++b) {
                columns_[c].blocks[b]->paint(painter, layout,
                                             QRectF(area.left() + laid.left, top, laid.width, laid.heights[b]));
                top += laid.heights[b];
            }
        }
    }

private:
    // The measured place of one column: `left` is relative to the block's area, and `heights` has
    // one entry per block, in the same order.
    struct Laid {
        double left;
        double width;
        std::vector<double> heights;
    };
    std::vector<RollColumn> columns_;
    double gap_;
    std::vector<Laid> laid_;
};

// Where a picture `size` wide stands across `area`.
double pictureLeft(const QRectF& area, double width, PrintAlign align, Qt::LayoutDirection page)
{
    const Qt::Alignment side = absoluteAlignment(align, page);
    if (side & Qt::AlignHCenter)
        return area.left() + (area.width() - width) / 2;
    if (side & Qt::AlignRight)
        return area.right() - width;
    return area.left();
}

// Works out size and position for any picture; the derived classes supply only the natural size
// and the drawing.
class PictureBlock : public RollBlock {
public:
    PictureBlock(QSizeF natural, double height, PrintAlign align) : natural_(natural), height_(height), align_(align) {}
    double measure(const RollLayout&, double width) override
    {
        // A picture that could not be read has an empty natural size. It takes no height, size_
        // stays empty and paint skips it; the test also prevents a division by zero below.
        if (natural_.isEmpty() || height_ <= 0)
            return 0;
        // The wanted height sets the width, and the width is the hard limit. A 400 by 100 picture
        // at height 60 would be 240 wide; in a width of 200 it shrinks to 200 by 50.
        size_ = QSizeF(height_ * natural_.width() / natural_.height(), height_);
        if (size_.width() > width)
            size_ = QSizeF(width, width * natural_.height() / natural_.width());
        return size_.height();
    }
    void paint(QPainter& painter, const RollLayout& layout, const QRectF& area) const override
    {
        if (size_.isEmpty())
            return;
        draw(painter, QRectF(QPointF(pictureLeft(area, size_.width(), align_, layout.direction), area.top()), size_));
    }

protected:
    virtual void draw(QPainter& painter, const QRectF& target) const = 0;

private:
    QSizeF natural_;
    double height_;
    PrintAlign align_;
    QSizeF size_;
};

class ImageBlock final : public PictureBlock {
public:
    // The base class is initialised before image_, so the size is read before the image is moved
    // away.
    ImageBlock(QImage image, double height, PrintAlign align)
        : PictureBlock(image.size(), height, align), image_(std::move(image))
    {
    }

protected:
    void draw(QPainter& painter, const QRectF& target) const override
    {
        // The PDF keeps the pixels it is given: four per point is more than
        // any receipt head prints.
        const QSize enough = (target.size() * 4).toSize();
        // Pictures are only ever scaled down: a target 100 points wide keeps up to 400 pixels
        // across, and a smaller image is passed on unchanged.
        const QImage& pixels = image_.width() > enough.width()
                                   ? image_.scaled(enough, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   : image_;
        painter.drawImage(target, pixels);
    }

private:
    QImage image_;
};

class SvgBlock final : public PictureBlock {
public:
    // As in ImageBlock, the base reads the renderer before it is moved into the member. An SVG
    // that fails to parse gets an empty size and so takes no space.
    SvgBlock(std::shared_ptr<QSvgRenderer> renderer, double height, PrintAlign align)
        : PictureBlock(renderer->isValid() ? QSizeF(renderer->defaultSize()) : QSizeF(), height, align),
          renderer_(std::move(renderer))
    {
    }

protected:
    void draw(QPainter& painter, const QRectF& target) const override { renderer_->render(&painter, target); }

private:
    std::shared_ptr<QSvgRenderer> renderer_;
};

}  // namespace

// Defined here because destroying the held layout needs the complete QTextLayout type.
LaidText::LaidText() = default;
LaidText::~LaidText() = default;
LaidText::LaidText(LaidText&&) noexcept = default;
LaidText& LaidText::operator=(LaidText&&) noexcept = default;

// Joins the spans into one string and gives each its own format range, so a line can wrap across
// spans of different sizes. The spans "Total" and " 5" become the ranges (0, 5) and (5, 2). May be
// called again; each call replaces the earlier layout and its measurements.
void LaidText::lay(const PrintText& text, Qt::Alignment alignment, double width, const RollLayout& layout)
{
    QString whole;
    QList<QTextLayout::FormatRange> formats;
    for (const auto& span : text.spans) {
        QTextCharFormat format;
        QFont font = layout.theme->font(span.size, span.strong);
        if (text.letterSpacing != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, text.letterSpacing);
        format.setFont(font);
        format.setForeground(span.color);
        formats.push_back({static_cast<int>(whole.size()), static_cast<int>(span.text.size()), format});
        whole += span.text;
    }
    const double firstSize = text.spans.empty() ? 9 : text.spans.front().size;
    // Measuring against the output device makes the line breaks and heights agree with what is
    // painted later. The font given here is only the base, which the span formats override.
    layout_ = std::make_unique<QTextLayout>(whole, layout.theme->font(firstSize), layout.device);
    layout_->setFormats(formats);
    QTextOption option(alignment);
    // A text may set its own direction, for instance a left-to-right number on an Arabic page;
    // otherwise it follows the page.
    option.setTextDirection(text.direction.value_or(layout.direction));
    // A word longer than the line is broken inside, so it does not run off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    height_ = 0;
    naturalWidth_ = 0;
    layout_->beginLayout();
    // Each line starts where the one before ended, so height_ ends as the total. naturalWidth_
    // keeps the widest line, which RowBlock uses to size its value.
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height_));
        height_ += line.height();
        naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
    }
    layout_->endLayout();
    // An empty text takes no height, whatever the loop above has counted for it.
    if (whole.isEmpty())
        height_ = 0;
}

void LaidText::draw(QPainter& painter, QPointF topLeft) const
{
    if (layout_)
        layout_->draw(&painter, topLeft);
}

RollBlockPtr textBlock(PrintText text, PrintAlign align, double padTop, double padBottom)
{
    return std::make_shared<TextBlock>(std::move(text), align, padTop, padBottom);
}

RollBlockPtr textBlock(const QString& text, double size, PrintAlign align, bool strong, QColor color)
{
    // No direction of its own and no letter spacing: the text follows the page.
    return textBlock(PrintText{{PrintSpan{text, size, strong, color}}, std::nullopt, 0}, align);
}

RollBlockPtr spaceBlock(double height)
{
    return std::make_shared<SpaceBlock>(height);
}

RollBlockPtr ruleBlock(double thickness, double height, QColor color)
{
    return std::make_shared<RuleBlock>(thickness, height, color);
}

RollBlockPtr rowBlock(PrintText start, PrintText end, double padTop, double padBottom)
{
    return std::make_shared<RowBlock>(std::move(start), std::move(end), padTop, padBottom);
}

RollBlockPtr columnsBlock(std::vector<RollColumn> columns, double gap)
{
    return std::make_shared<ColumnsBlock>(std::move(columns), gap);
}

RollBlockPtr imageBlock(QImage image, double height, PrintAlign align)
{
    return std::make_shared<ImageBlock>(std::move(image), height, align);
}

RollBlockPtr svgBlock(QByteArray svg, double height, PrintAlign align)
{
    return std::make_shared<SvgBlock>(std::make_shared<QSvgRenderer>(svg), height, align);
}

RollPage::RollPage(qint64 widthDots, std::shared_ptr<const PrintTheme> theme, Qt::LayoutDirection direction)
    : pageWidth_(rollPageWidthPoints(widthDots)), theme_(std::move(theme)), direction_(direction)
{
}

double RollPage::contentWidth() const
{
    return pageWidth_ - 2 * kRollMarginPoints;
}

// The block must not be null, since toPdf calls it without a check. A block holds the layout of
// its latest measure only, so one instance should not stand at two different widths. Returning the
// page allows calls to be chained.
RollPage& RollPage::add(RollBlockPtr block)
{
    blocks_.push_back(std::move(block));
    return *this;
}

QByteArray RollPage::toPdf(const QString& title) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Set before anything is measured, because the text layouts take their metrics from this
    // writer.
    writer.setResolution(kPointsPerInch);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tillora"));
    const RollLayout layout{theme_, direction_, &writer};

    // Measured once; the page is then exactly that tall.
    std::vector<double> heights;
    double height = 2 * kRollMarginPoints;
    for (const auto& block : blocks_) {
        heights.push_back(block->measure(layout, contentWidth()));
        height += heights.back();
    }
    // The page size has to be fixed before the painter starts, as that opens the page. The height
    // is rounded up so the last block is not cut: 301.2 becomes 302. ExactMatch stops Qt from
    // replacing the size with a similar standard one.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidth_, std::ceil(height)), QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    double top = kRollMarginPoints;
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
        blocks_[index]->paint(painter, layout, QRectF(kRollMarginPoints, top, contentWidth(), heights[index]));
        top += heights[index];
    }
    // Ending the painter completes the PDF in the buffer; read any earlier, the bytes would be an
    // unfinished document.
    painter.end();
    return buffer.data();
}

}  // namespace tillora
