#pragma once

#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

namespace tillora {

// The largest size or offset an archive without ZIP64 records may hold.
// 0xFFFFFFFF itself is left out: readers take it to mean that a ZIP64
// record holds the real value.
inline constexpr quint64 kZipLargestValue = 0xFFFFFFFEu;

// An entry or the archive would pass the largest value the format holds.
class ZipLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The MS-DOS time and date of a ZIP header: two-second steps, years from
// 1980 (an earlier year counts as 1980, a later one than 2107 as 2107).
quint16 zipDosTime(const QTime& time);
quint16 zipDosDate(const QDate& date);

// A ZIP archive of stored entries (no compression), written front to back
// into `sink`: each entry's local header and bytes, then the central
// directory and its end record. Names are UTF-8 (flag bit 11); no comments,
// extra fields or data descriptors. Files are read as streams, never whole.
// Throws ZipLimitError before writing what would not fit, FileError when a
// file can't be read or the sink can't be written.
class ZipWriter {
public:
    ZipWriter(QIODevice& sink, QString sinkName, quint64 largest = kZipLargestValue);

    // The file's bytes as they are, under `name`.
    void addFile(const QString& name, const QString& path, const QDateTime& time);
    void addBytes(const QString& name, const QByteArray& bytes, const QDateTime& time);
    // The central directory and its end record; nothing may be added after.
    void finish();

    quint64 offset() const { return offset_; }

private:
    struct Entry {
        QByteArray name;
        quint32 crc;
        quint32 size;
        quint32 headerOffset;
        quint16 time;
        quint16 date;
    };

    // Remembers the entry and writes its local header; refuses an entry
    // whose bytes would pass the largest value.
    void writeEntryHeader(const QString& name, quint32 crc, qint64 size, const QDateTime& time);
    void write(const QByteArray& bytes);
    void write(const char* data, qint64 size);

    QIODevice& sink_;
    QString sinkName_;
    quint64 largest_;
    std::vector<Entry> entries_;
    quint64 offset_ = 0;
    bool finished_ = false;
};

}  // namespace tillora
