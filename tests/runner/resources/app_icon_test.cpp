/*
 * Reads icon files back through Qt's ICO plugin and compares the decoded images with what is
 * expected of them. One test opens the file named by TILLORA_APP_ICON_FILE and samples a few
 * pixels at each size, another packs two images with icoFile and decodes them from memory, and the
 * last hands renderAppIcon a path that can't be read.
 */
#include "resources/app_icon.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImageReader>

namespace tillora {
namespace {

// The images of an icon file, read back by Qt's own ICO reader.
QList<QImage> readIco(QIODevice* device)
{
    QImageReader reader(device, "ico");
    QList<QImage> images;
    for (int index = 0; index < reader.imageCount(); ++index) {
        // Stopping here leaves the list short, so an entry that can't be reached shows up as a
        // wrong count in the callers.
        if (!reader.jumpToImage(index))
            break;
        images << reader.read().convertToFormat(QImage::Format_ARGB32);
    }
    return images;
}

TEST(AppIcon, TheBuiltIconHoldsTheLogoAtEverySizeWithTransparentCorners)
{
    QFile file(QStringLiteral(TILLORA_APP_ICON_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TILLORA_APP_ICON_FILE;
    const QList<QImage> images = readIco(&file);
    // Fatal, because the loop below uses the image index for kAppIconSizes too and would run past
    // its end with extra images.
    ASSERT_EQ(images.size(), qsizetype(std::size(kAppIconSizes)));
    for (qsizetype index = 0; index < images.size(); ++index) {
        const QImage& image = images[index];
        const int size = kAppIconSizes[index];
        SCOPED_TRACE(size);
        EXPECT_EQ(image.size(), QSize(size, size));
        ASSERT_TRUE(image.hasAlphaChannel());
        // Rounded corners; the logo's blue square halfway down its left edge.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
        // Positions are fractions of the size: a 64-pixel image is sampled at (8, 32) here.
        const QRgb edge = image.pixel(size / 8, size / 2);
        EXPECT_EQ(qAlpha(edge), 255);
        EXPECT_EQ(QColor(edge).name(), QStringLiteral("#3d4ef5"));
        // The white bar of the T.
        EXPECT_EQ(QColor(image.pixel(size / 2, size * 5 / 16)).name(), QStringLiteral("#ffffff"));
    }
}

TEST(AppIcon, KeepsPartlyTransparentPixelsAndEveryImageInOrder)
{
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(qRgba(200, 10, 20, 128));
    // Only the alpha of this pixel is checked later, since premultiplying by zero loses its
    // colour.
    small.setPixel(3, 5, qRgba(1, 2, 3, 0));
    QImage large(256, 256, QImage::Format_ARGB32);
    large.fill(qRgba(9, 8, 7, 255));
    QByteArray ico = icoFile({small, large});
    QBuffer buffer(&ico);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const QList<QImage> images = readIco(&buffer);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), QSize(16, 16));
    // Qt's reader goes through premultiplied alpha: a channel may move by one.
    const QRgb half = images[0].pixel(0, 0);
    EXPECT_EQ(qAlpha(half), 128);
    EXPECT_NEAR(qRed(half), 200, 1);
    EXPECT_NEAR(qGreen(half), 10, 1);
    EXPECT_NEAR(qBlue(half), 20, 1);
    EXPECT_EQ(qAlpha(images[0].pixel(3, 5)), 0);
    EXPECT_EQ(images[1].size(), QSize(256, 256));
    EXPECT_EQ(images[1].pixel(100, 200), qRgba(9, 8, 7, 255));
}

TEST(AppIcon, ALogoThatIsNotSvgDrawsNothing)
{
    EXPECT_TRUE(renderAppIcon(QStringLiteral("/nonexistent/logo.svg")).isEmpty());
}

}  // namespace
}  // namespace tillora
