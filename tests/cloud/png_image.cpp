/*
 * Builds a two-colour PNG in memory: pngImage writes the header and raw pixel rows, deflates the
 * rows, and has chunk frame each part with a length and a CRC-32.
 */
#include "cloud/png_image.h"

#include <QtEndian>

namespace tillora::cloud {

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    // The checksum covers type and data but not the length, as PNG requires.
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

}  // namespace

QByteArray pngImage(int width, int height, Rgb top, Rgb bottom)
{
    QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
    header += char(8);  // bits per sample
    header += char(2);  // RGB
    header += QByteArray(3, '\0');  // deflate, no filter, not interlaced
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter "none"
        // With an odd height the bottom gets the extra row: of 3 rows, 1 is top and 2 are bottom.
        const Rgb& colour = y < height / 2 ? top : bottom;
        for (int x = 0; x < width; ++x)
            raw.append(reinterpret_cast<const char*>(colour.data()), 3);
    }
    // qCompress gives a zlib stream after a four-byte length of its own.
    const QByteArray deflated = qCompress(raw).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) +
           chunk("IEND", QByteArray());
}

}  // namespace tillora::cloud
