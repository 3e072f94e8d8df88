/*
 * Computes ZIP checksums a byte at a time through a lookup table, for bytes in memory or for a
 * file read in chunks.
 */
#include "data/backup/zip_crc32.h"

#include <array>

#include <QFile>

#include "files/file_error.h"

namespace tillora {

namespace {

const std::array<quint32, 256>& crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> built{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            // One step for each bit of the index: 128 shifts down to 1 in seven steps, and the
            // eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            built[n] = c;
        }
        return built;
    }();
    return table;
}

}  // namespace

quint32 zipCrc32Update(quint32 crc, QByteArrayView bytes)
{
    const auto& table = crcTable();
    // Undoes the inversion at the end of the previous call, which is what lets a running value be
    // passed back in.
    quint32 c = crc ^ 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

quint32 zipCrc32OfFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, QStringLiteral("cannot be read: ") + file.errorString());
    QByteArray chunk(kZipChunkBytes, Qt::Uninitialized);
    quint32 crc = 0;
    qint64 left = size;
    while (left > 0) {
        // Never asks past `size`, so bytes appended to the file meanwhile stay out of the
        // checksum.
        const qint64 got = file.read(chunk.data(), qMin(left, kZipChunkBytes));
        if (got <= 0)
            throw FileError(path, QStringLiteral("ended before its %1 bytes: %2").arg(size).arg(file.errorString()));
        crc = zipCrc32Update(crc, QByteArrayView(chunk.constData(), got));
        left -= got;
    }
    return crc;
}

}  // namespace tillora
