/*
 * Follows a receipt from blocks to printer dots. A RollPage collects blocks, measures and paints
 * them with a theme, and yields a one-page PDF; PrintService turns that into a print job for a
 * loopback printer, whose bytes are decoded into bands and an image. The tests compare the PDF's
 * size in points with the job's size in dots, so the ratio between the two runs through the
 * checks. The last test mainly makes pictures of every font for a person to judge.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfDocument>

#include "data/printing/print_service.h"
#include "data/printing/roll_paper.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "ui/receipt/roll_page.h"

using namespace tillora;

namespace {

// Loads the PDF and returns the size of its first page in points; the page count is written only
// when a pointer is given.
QSizeF pageSizeOf(const QByteArray& pdf, int* pages = nullptr)
{
    // The buffer is declared before the document so that it is destroyed after it: the document
    // reads from this device while it is loaded.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    EXPECT_EQ(document.status(), QPdfDocument::Status::Ready);
    if (pages)
        *pages = document.pageCount();
    return document.pagePointSize(0);
}

// A short receipt whose height depends on the number of item rows; heading, rules and total are
// the same for every count.
RollPage sampleReceipt(qint64 widthDots, int lines)
{
    RollPage page(widthDots, printTheme(ReceiptFont::plex, false, false), Qt::LeftToRight);
    page.add(textBlock(QStringLiteral("Downtown"), 15, PrintAlign::center, true));
    page.add(spaceBlock(4));
    page.add(ruleBlock(1, 1));
    for (int line = 0; line < lines; ++line)
        page.add(rowBlock({{{QStringLiteral("Item %1").arg(line), 9}}}, {{{QStringLiteral("12.50"), 9}}}, 1, 1));
    page.add(ruleBlock(1, 16));
    page.add(rowBlock({{{QStringLiteral("TOTAL"), 11, true}}}, {{{QStringLiteral("SAR 25.00"), 11, true}}}));
    return page;
}

// One page as wide as the roll, as tall as what it holds.
TEST(RollPageTest, OnePageAsWideAsTheRollAndAsTallAsItsBlocks)
{
    int pages = 0;
    const QSizeF wide = pageSizeOf(sampleReceipt(576, 2).toPdf(QStringLiteral("Receipt")), &pages);
    EXPECT_EQ(pages, 1);
    // PDF page boxes are whole points: the roll's width rounded.
    EXPECT_NEAR(wide.width(), kRoll80mmPoints, 0.5);
    // 421 and 420 dots lie on either side of the switch between the two papers: 421 still gets the
    // wide roll, 420 the narrow one.
    EXPECT_NEAR(pageSizeOf(sampleReceipt(421, 2).toPdf()).width(), kRoll80mmPoints, 0.5);
    EXPECT_NEAR(pageSizeOf(sampleReceipt(420, 2).toPdf()).width(), kRoll57mmPoints, 0.5);
    const QSizeF longer = pageSizeOf(sampleReceipt(576, 40).toPdf());
    // There are 38 more rows of 9 point text, so the page has to grow by more than 342 points.
    EXPECT_GT(longer.height(), wide.height() + 38 * 9);
    // The 8 point margin on both sides takes 16 points from the content width.
    EXPECT_EQ(RollPage(384, builtInPrintTheme(), Qt::LeftToRight).contentWidth(), kRoll57mmPoints - 16);
}

// A page built by QtPdf at each width, rasterised by QtPdf, sent to the
// loopback printer and read back: framing, band sizes, and ink only inside
// the margins.
TEST(RollPageTest, PrintedToANetworkPrinterAtBothWidthsAndReadBackBandByBand)
{
    auto service = std::make_shared<PrintService>(std::make_shared<NoOsPrinting>(),
                                                  std::make_shared<platform::QtPdfRasterizer>());
    for (const qint64 widthDots : {576, 384}) {
        // Each width gets a new printer, so its first job is the one sent in this round.
        test::LoopbackPrinter printer;
        ReceiptPrinter target;
        target.name = QStringLiteral("Desk");
        target.host = printer.host();
        target.port = printer.port();
        target.widthDots = widthDots;
        const QByteArray pdf = sampleReceipt(widthDots, 30).toPdf();
        test::runTask(service->printPdfTo(pdf, target));
        ASSERT_TRUE(printer.waitForJobs(1));

        const auto job = test::EscPosJob::decode(printer.jobs()[0]);
        const QSizeF page = pageSizeOf(pdf);
        // Converts PDF points to printer dots for this roll, and is used for both the expected
        // height and the margins.
        const double dotsPerPoint = static_cast<double>(widthDots) / rollPageWidthPoints(widthDots);
        int rows = 0;
        for (std::size_t b = 0; b < job.bands.size(); ++b) {
            // One bit per dot: 576 dots take 72 bytes a row, 384 take 48.
            EXPECT_EQ(job.bands[b].bytesPerRow, widthDots / 8) << widthDots;
            // Only the last band may be shorter. A page of 300 rows, for example, would arrive as
            // 128, 128 and 44.
            if (b + 1 < job.bands.size())
                EXPECT_EQ(job.bands[b].rows, 128) << "band " << b;
            EXPECT_LE(job.bands[b].rows, 128);
            rows += job.bands[b].rows;
        }
        // Rasterising needs whole rows, so the height may be off by one dot.
        EXPECT_NEAR(rows, page.height() * dotsPerPoint, 1.0);
        EXPECT_EQ(job.feedLines, 4);
        EXPECT_EQ(job.cutMode, 0);

        // Ink inside the 8 pt margins only.
        const int margin = static_cast<int>(kRollMarginPoints * dotsPerPoint) - 1;
        int ink = 0;
        for (int y = 0; y < job.image.height(); ++y) {
            for (int x = 0; x < job.image.width(); ++x) {
                if (job.image.pixelColor(x, y) != QColor(Qt::black))
                    continue;
                ++ink;
                // The margin was reduced by one dot beforehand, which leaves room for rounding at
                // the edges.
                ASSERT_TRUE(x >= margin && x < widthDots - margin && y >= margin && y < rows - margin)
                    << widthDots << ": ink at " << x << "," << y;
            }
        }
        // A blank page would pass the margin check, so a minimum of ink is required as well.
        EXPECT_GT(ink, 1000);
        test::saveImage(job.image, QStringLiteral("roll_page_%1_dots").arg(widthDots));
    }
}

// A block drawn in a theme of its own: one line per receipt font.
class ThemedBlock final : public RollBlock {
public:
    // Wraps another block and shares ownership of its theme, so the theme lives as long as the
    // page holds the block.
    ThemedBlock(std::shared_ptr<const PrintTheme> theme, RollBlockPtr inner)
        : theme_(std::move(theme)), inner_(std::move(inner))
    {
    }
    // Swaps only the theme and passes direction and device on. paint has to make the same swap, or
    // text would be measured in one font and drawn in another, and lines could overflow their
    // area.
    double measure(const RollLayout& layout, double width) override
    {
        return inner_->measure(RollLayout{theme_, layout.direction, layout.device}, width);
    }
    void paint(QPainter& painter, const RollLayout& layout, const QRectF& area) const override
    {
        inner_->paint(painter, RollLayout{theme_, layout.direction, layout.device}, area);
    }

private:
    std::shared_ptr<const PrintTheme> theme_;
    RollBlockPtr inner_;
};

// For a person to look at: each font's English and Arabic line, shaped,
// joined and right to left, as the printer's dots.
TEST(RollPageTest, EveryReceiptFontInEnglishAndArabicAsThePrinterDrawsIt)
{
    auto service = std::make_shared<PrintService>(std::make_shared<NoOsPrinting>(),
                                                  std::make_shared<platform::QtPdfRasterizer>());
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The page's own theme reaches only the blocks that are not wrapped, here the rules
        // between fonts.
        RollPage page(576, printTheme(ReceiptFont::plex, false, false), direction);
        for (const ReceiptFont font :
             {ReceiptFont::system, ReceiptFont::arial, ReceiptFont::tajawal, ReceiptFont::plex, ReceiptFont::amiri}) {
            const auto theme = printTheme(font, false, false);
            // A built-in theme would mean the font was not loaded, and the picture would show some
            // other face under this font's name.
            EXPECT_FALSE(theme->builtIn) << receiptFontId(font).toStdString();
            page.add(std::make_shared<ThemedBlock>(theme, textBlock(receiptFontId(font) + QStringLiteral(": Total 12.50"), 11)));
            page.add(std::make_shared<ThemedBlock>(
                theme, rowBlock({{{QStringLiteral("الإجمالي مع الضريبة"), 11}}}, {{{QStringLiteral("١٢٫٥٠ ر.س"), 11}}})));
            // The third line uses the bold theme and mixes both scripts in one text, so shaping
            // and direction changes can be seen within a line.
            page.add(std::make_shared<ThemedBlock>(
                printTheme(font, true, false),
                textBlock(QStringLiteral("شكرًا لزيارتكم Thank you"), 11, PrintAlign::center)));
            page.add(ruleBlock(0.5, 6));
        }
        test::LoopbackPrinter printer;
        // The dot width is not set here, so the job uses the default of ReceiptPrinter.
        ReceiptPrinter target;
        target.name = QStringLiteral("Desk");
        target.host = printer.host();
        target.port = printer.port();
        test::runTask(service->printPdfTo(page.toPdf(), target));
        ASSERT_TRUE(printer.waitForJobs(1));
        const auto job = test::EscPosJob::decode(printer.jobs()[0]);
        // Each page direction is saved under its own name, so the second round does not overwrite
        // the first picture.
        test::saveImage(job.image,
                        direction == Qt::RightToLeft ? QStringLiteral("receipt_fonts_ar") : QStringLiteral("receipt_fonts_en"));
    }
}

}  // namespace
