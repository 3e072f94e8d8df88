#pragma once

#include <QByteArrayView>
#include <QString>

namespace tillora {

// The CRC-32 of the ZIP format (reflected polynomial 0xEDB88320). A running
// value starts at 0: zipCrc32Update(zipCrc32Update(0, a), b) is the CRC of a
// followed by b.
quint32 zipCrc32Update(quint32 crc, QByteArrayView bytes);

// The CRC-32 of the first `size` bytes of the file, read as a stream. Throws
// FileError when the file can't be read or holds fewer bytes.
quint32 zipCrc32OfFile(const QString& path, qint64 size);

// How much of a file is read at a time.
inline constexpr qint64 kZipChunkBytes = 1 << 20;

}  // namespace tillora
