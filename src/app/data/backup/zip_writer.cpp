/*
 * Writes a ZIP archive in one forward pass, so the sink never has to seek. Each added entry gets a
 * local header, then its bytes, and is remembered in a list; finish() turns that list into the
 * central directory. The running offset ties the parts together: it gives each entry its header
 * position and the directory its start and size. Entries come first and finish() last, as an
 * archive without its directory can't be opened normally.
 */
#include "data/backup/zip_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include "data/backup/zip_crc32.h"
#include "files/file_error.h"

namespace tillora {

namespace {

constexpr quint32 kLocalHeaderSignature = 0x04034B50u;
constexpr quint32 kCentralRecordSignature = 0x02014B50u;
constexpr quint32 kEndRecordSignature = 0x06054B50u;
constexpr quint16 kVersion = 20;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kStored = 0;
constexpr qint64 kLocalHeaderBytes = 30;

// ZIP numbers are little-endian whatever the machine: 0x0800 is written as 00 08.
void u16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void u32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

QString tooLarge(quint64 largest)
{
    return QStringLiteral("the archive would pass %1 bytes").arg(largest);
}

}  // namespace

quint16 zipDosTime(const QTime& time)
{
    // Hours start at bit 11, minutes at bit 5, and seconds are halved to fit five bits: 13:45:30
    // gives 26624 + 1440 + 15 = 28079.
    return quint16(time.hour() * 2048 + time.minute() * 32 + time.second() / 2);
}

quint16 zipDosDate(const QDate& date)
{
    // The year has seven bits, 0 to 127 counted from 1980, hence the bounds. 2024-03-15 gives 44 *
    // 512 + 3 * 32 + 15 = 22639.
    const int year = qBound(1980, date.year(), 2107);
    return quint16((year - 1980) * 512 + date.month() * 32 + date.day());
}

ZipWriter::ZipWriter(QIODevice& sink, QString sinkName, quint64 largest)
    : sink_(sink), sinkName_(std::move(sinkName)), largest_(largest)
{
}

void ZipWriter::addFile(const QString& name, const QString& path, const QDateTime& time)
{
    // Measured once: the checksum, the header and the copy below all go by this size, so they
    // agree on how many bytes the entry has.
    const qint64 size = QFileInfo(path).size();
    if (quint64(size) > largest_)
        throw ZipLimitError(QStringLiteral("%1 holds %2 bytes, more than %3").arg(path).arg(size).arg(largest_).toStdString());
    // The file is read twice, as the checksum stands in the header ahead of the data. Its content
    // must not change between the two passes, or the checksum won't match the stored bytes.
    const quint32 crc = zipCrc32OfFile(path, size);
    writeEntryHeader(name, crc, size, time);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, QStringLiteral("cannot be read: ") + file.errorString());
    QByteArray chunk(kZipChunkBytes, Qt::Uninitialized);
    qint64 left = size;
    while (left > 0) {
        const qint64 got = file.read(chunk.data(), qMin(left, kZipChunkBytes));
        if (got <= 0)
            throw FileError(path, QStringLiteral("ended before its %1 bytes: %2").arg(size).arg(file.errorString()));
        write(chunk.constData(), got);
        left -= got;
    }
}

void ZipWriter::addBytes(const QString& name, const QByteArray& bytes, const QDateTime& time)
{
    writeEntryHeader(name, zipCrc32Update(0, bytes), bytes.size(), time);
    write(bytes);
}

void ZipWriter::writeEntryHeader(const QString& name, quint32 crc, qint64 size, const QDateTime& time)
{
    if (finished_)
        throw std::logic_error("an entry added to a finished archive");
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.size() > 0xFFFF)
        throw std::invalid_argument("a ZIP entry name must have 1 to 65535 bytes");
    // Checked before anything is written: the entry's end must still be an
    // offset the format holds, so the next header's offset is one too.
    const quint64 end = offset_ + quint64(kLocalHeaderBytes + utf8.size()) + quint64(size);
    // Example: "manifest.json" with 100 bytes at offset 0 ends at 30 + 13 + 100 = 143, so a limit
    // of 142 refuses it and 143 takes it.
    if (quint64(size) > largest_ || end > largest_)
        throw ZipLimitError(tooLarge(largest_).toStdString());

    // With a limit no higher than kZipLargestValue, the check above makes the 32-bit casts
    // lossless. The offset is taken before the header is written, so it points at the header
    // itself.
    Entry entry{utf8, crc, quint32(size), quint32(offset_), zipDosTime(time.time()), zipDosDate(time.date())};
    QByteArray header;
    header.reserve(int(kLocalHeaderBytes + utf8.size()));
    u32(header, kLocalHeaderSignature);
    u16(header, kVersion);
    u16(header, kUtf8Names);
    u16(header, kStored);
    u16(header, entry.time);
    u16(header, entry.date);
    u32(header, entry.crc);
    u32(header, entry.size);  // compressed: stored, so the same
    u32(header, entry.size);
    u16(header, quint16(utf8.size()));
    u16(header, 0);  // extra field
    header.append(utf8);
    entries_.push_back(std::move(entry));
    write(header);
}

void ZipWriter::finish()
{
    if (finished_)
        return;
    // The end record counts entries in 16 bits, so 65535 is the most it can tell.
    if (entries_.size() > 0xFFFF)
        throw ZipLimitError("more entries than the format holds");
    // Kept before the directory is written: the end record needs this position, and the offset
    // reached afterwards minus it is the directory's size.
    const quint64 start = offset_;
    QByteArray directory;
    for (const Entry& entry : entries_) {
        u32(directory, kCentralRecordSignature);
        u16(directory, kVersion);  // made by
        u16(directory, kVersion);  // needed to extract
        u16(directory, kUtf8Names);
        u16(directory, kStored);
        u16(directory, entry.time);
        u16(directory, entry.date);
        u32(directory, entry.crc);
        u32(directory, entry.size);
        u32(directory, entry.size);
        u16(directory, quint16(entry.name.size()));
        u16(directory, 0);  // extra field
        u16(directory, 0);  // comment
        u16(directory, 0);  // disk number start
        u16(directory, 0);  // internal attributes
        u32(directory, 0);  // external attributes
        // Readers find the entry through this offset, counted from the writer's first byte.
        u32(directory, entry.headerOffset);
        directory.append(entry.name);
    }
    write(directory);
    QByteArray end;
    u32(end, kEndRecordSignature);
    u16(end, 0);  // this disk
    u16(end, 0);  // disk of the central directory
    u16(end, quint16(entries_.size()));
    u16(end, quint16(entries_.size()));
    u32(end, quint32(offset_ - start));
    u32(end, quint32(start));
    u16(end, 0);  // comment
    write(end);
    finished_ = true;
}

void ZipWriter::write(const QByteArray& bytes)
{
    write(bytes.constData(), bytes.size());
}

void ZipWriter::write(const char* data, qint64 size)
{
    qint64 done = 0;
    // A device may take fewer bytes than offered, so the rest is offered again; zero counts as a
    // failure, since the loop would otherwise never end.
    while (done < size) {
        const qint64 wrote = sink_.write(data + done, size - done);
        if (wrote <= 0)
            throw FileError(sinkName_, QStringLiteral("cannot be written: ") + sink_.errorString());
        done += wrote;
    }
    offset_ += quint64(size);
}

}  // namespace tillora
