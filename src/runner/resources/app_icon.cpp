/*
 * Draws an SVG logo at a fixed set of sizes and packs the pictures into one icon file held in
 * memory. renderAppIcon produces the images, and icoFile encodes them before it writes anything,
 * because the directory at the head of the file needs their lengths and offsets. The number
 * helpers append to the byte array in call order, so the order of the calls is the file layout and
 * must not change.
 */
#include "resources/app_icon.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

namespace tillora {

namespace {

void putU16(QByteArray& out, quint16 value)
{
    // The byte order is fixed here, so the file comes out the same on a big-endian build machine.
    const quint16 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void putU32(QByteArray& out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// An icon image as Windows stores it: a BITMAPINFOHEADER of twice the height
// (colour rows, then the transparency mask), rows bottom-up, BGRA.
QByteArray dibImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    // One bit per pixel, with rows padded to a multiple of 32 bits: 16 pixels give 4 bytes, 48
    // pixels give 8.
    const int maskStride = ((width + 31) / 32) * 4;
    QByteArray out;
    putU32(out, 40);
    putU32(out, quint32(width));
    putU32(out, quint32(height * 2));
    putU16(out, 1);   // planes
    putU16(out, 32);  // bits per pixel
    putU32(out, 0);   // BI_RGB
    // For 16 × 16 this is 1024 bytes of colour and 64 of mask, 1088 in all.
    putU32(out, quint32(width * height * 4 + maskStride * height));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = row[x];
            out.append(char(qBlue(pixel)));
            out.append(char(qGreen(pixel)));
            out.append(char(qRed(pixel)));
            out.append(char(qAlpha(pixel)));
        }
    }
    // The mask marks fully transparent pixels, for viewers that ignore alpha.
    for (int y = height - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(mask);
    }
    return out;
}

QByteArray pngImage(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return out;
}

}  // namespace

QList<QImage> renderAppIcon(const QString& svgPath)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    QList<QImage> images;
    for (const int size : kAppIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Painting has to end before the image is read and converted.
        painter.end();
        // Painting used premultiplied colours; the icon stores them unmultiplied.
        images << image.convertToFormat(QImage::Format_ARGB32);
    }
    return images;
}

QByteArray icoFile(const QList<QImage>& images)
{
    QList<QByteArray> data;
    for (const QImage& image : images)
        data << (image.width() >= 256 ? pngImage(image) : dibImage(image));

    QByteArray out;
    putU16(out, 0);
    putU16(out, 1);  // an icon, not a cursor
    putU16(out, quint16(images.size()));
    // The first image follows the 6-byte header and the 16-byte entries: with seven images it
    // starts at 118.
    quint32 offset = quint32(6 + 16 * images.size());
    for (qsizetype index = 0; index < images.size(); ++index) {
        const QImage& image = images[index];
        // 0 stands for 256 in the one-byte width and height.
        out.append(char(image.width() >= 256 ? 0 : image.width()));
        out.append(char(image.height() >= 256 ? 0 : image.height()));
        out.append(char(0));  // no palette
        out.append(char(0));
        putU16(out, 1);
        putU16(out, 32);
        putU32(out, quint32(data[index].size()));
        putU32(out, offset);
        offset += quint32(data[index].size());
    }
    // Same order as the entries above, or their offsets would point at the wrong image.
    for (const QByteArray& image : data)
        out.append(image);
    return out;
}

}  // namespace tillora
