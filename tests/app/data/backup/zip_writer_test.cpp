/*
 * Checks the ZIP writer from its parts up to whole archives: the checksum, the packed time and
 * date, the position of the header fields, what other tools read, and the size limit. Entries are
 * stored uncompressed, one after another, and finish() then writes the central directory and the
 * end record, so an archive is complete only after that call. The tests write to a buffer or a
 * file and take the bytes apart themselves or pass them to Info-ZIP and libzip.
 */
#include "data/backup/zip_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "data/backup/zip_crc32.h"
#include "files/file_error.h"
#include "support/zip_read_back.h"

namespace tillora {
namespace {

// Reads up to four bytes as a little-endian number, starting at the highest: 50 4B 03 04 becomes
// 0x04, 0x0403, 0x04034B and then 0x04034B50. The cast to quint8 keeps bytes above 0x7F from being
// sign-extended over the rest. The range must lie inside `bytes`.
quint32 readLe(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Returns the path; the local QFile is closed on return, so the contents are on file before the
// caller opens it. An existing file of that name is truncated.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return file.fileName();
}

// A file of `size` bytes that takes no room on the disk.
QString sparseFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));
    return file.fileName();
}

// The odd second is useful: the format stores steps of two seconds, so 3 is stored as 1 and read
// back as 2.
const QDateTime kTime(QDate(2026, 3, 7), QTime(9, 5, 3), Qt::LocalTime);

// Info-ZIP's tools and libzip read the archive cleanly.
void expectReadersAccept(const QByteArray& zip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
    // Flushes the bytes, as the readers open the archive by its path.
    file.close();
    EXPECT_EQ(test::infoZipComplaints(path), QString());
    EXPECT_EQ(test::readZipWithLibzip(path).error, QString());
}

TEST(ZipCrc32, KnownValuesAndRunningUpdates)
{
    struct Case {
        QByteArray bytes;
        quint32 crc;
    };
    // The thousand zero bytes give a checksum other than 0, so leading zeros do count. The last
    // case has bytes above 0x7F, which would go wrong if they were used as signed values; its
    // length is given explicitly.
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {QByteArray(1000, '\0'), 0x060B1780u},
        {QByteArray("\xFF\xFE\x80\x7F", 4), 0xBB2273D1u},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(20).toHex().toStdString());
        EXPECT_EQ(zipCrc32Update(0, c.bytes), c.crc);
        // In two parts, as a stream reads it.
        const qsizetype half = c.bytes.size() / 2;
        EXPECT_EQ(zipCrc32Update(zipCrc32Update(0, c.bytes.left(half)), c.bytes.mid(half)), c.crc);
        EXPECT_EQ(zipCrc32OfFile(writeFile(dir, QStringLiteral("crc"), c.bytes), c.bytes.size()), c.crc);
    }
    // Across the chunk a file is read in.
    const QByteArray large(int(kZipChunkBytes * 2 + 17), 'x');
    EXPECT_EQ(zipCrc32OfFile(writeFile(dir, QStringLiteral("large"), large), large.size()), zipCrc32Update(0, large));
    // The file has 3 bytes and 4 are asked for. A file shorter than announced must throw rather
    // than give the checksum of what was there.
    EXPECT_THROW(zipCrc32OfFile(writeFile(dir, QStringLiteral("short"), "abc"), 4), FileError);
    EXPECT_THROW(zipCrc32OfFile(dir.filePath(QStringLiteral("missing")), 1), FileError);
}

TEST(ZipDosTime, TimesAndDatesAsTheHeadersHoldThem)
{
    struct TimeCase {
        QTime time;
        quint16 dos;
    };
    // The hour counts 2048, the minute 32 and each two seconds 1. 09:05:03.999 is 18432 + 160 + 1
    // = 18593: the half of 3 is cut to 1 and the milliseconds are dropped.
    for (const TimeCase& c : {TimeCase{QTime(0, 0, 0), 0}, TimeCase{QTime(0, 0, 1), 0},
                              TimeCase{QTime(9, 5, 3, 999), 9 * 2048 + 5 * 32 + 1},
                              TimeCase{QTime(23, 59, 59), 23 * 2048 + 59 * 32 + 29}}) {
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(zipDosTime(c.time), c.dos);
    }
    struct DateCase {
        QDate date;
        quint16 dos;
    };
    // The years since 1980 count 512, the month 32 and the day 1, so 1 January 1980 is 0 + 32 + 1
    // = 33. Years outside 1980 to 2107 are moved to the nearer end while month and day stay: 31
    // December 1979 gives 12 * 32 + 31 = 415.
    for (const DateCase& c : {DateCase{QDate(1980, 1, 1), 33}, DateCase{QDate(1979, 12, 31), 12 * 32 + 31},
                              DateCase{QDate(1970, 1, 1), 33}, DateCase{QDate(2026, 12, 27), 46 * 512 + 12 * 32 + 27},
                              DateCase{QDate(2107, 12, 31), 127 * 512 + 12 * 32 + 31},
                              DateCase{QDate(2150, 12, 31), 127 * 512 + 12 * 32 + 31}}) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(zipDosDate(c.date), c.dos);
    }
}

// Every field of every header, at the offsets the format gives it.
TEST(ZipWriter, WritesEachHeaderFieldWhereTheFormatPutsIt)
{
    QTemporaryDir dir;
    const QByteArray fileBytes = "0123456789";
    const QString file = writeFile(dir, QStringLiteral("db"), fileBytes);
    const QByteArray manifest = "{\"a\": 1}";
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    ZipWriter writer(sink, QStringLiteral("buffer"));
    writer.addFile(QStringLiteral("tillora_demo.sqlite"), file, kTime);
    writer.addBytes(QStringLiteral("manifest.json"), manifest, kTime);
    writer.finish();
    const QByteArray zip = sink.data();

    const quint32 time = 9 * 2048 + 5 * 32 + 1;
    const quint32 date = 46 * 512 + 3 * 32 + 7;
    const QByteArray name1 = "tillora_demo.sqlite";
    const QByteArray name2 = "manifest.json";
    // Local headers take 30 bytes, central records 46 and the end record 22, each header or record
    // before its name. With names of 19 and 13 bytes and contents of 10 and 8, the second entry
    // starts at 59, the directory at 110, its second record at 175 and the end record at 234, for
    // 256 bytes in all.
    const qsizetype local1 = 0;
    const qsizetype local2 = 30 + name1.size() + fileBytes.size();
    const qsizetype central = local2 + 30 + name2.size() + manifest.size();
    const qsizetype central2 = central + 46 + name1.size();
    const qsizetype end = central2 + 46 + name2.size();
    // Stops the test on a wrong length, since the reads below rely on these offsets being inside
    // the archive.
    ASSERT_EQ(zip.size(), end + 22);

    struct Field {
        const char* what;
        qsizetype at;
        int size;
        quint32 value;
    };
    const quint32 crc1 = zipCrc32Update(0, fileBytes);
    const quint32 crc2 = zipCrc32Update(0, manifest);
    std::vector<Field> fields;
    // Both size fields get the same value because method 0 stores the bytes as they are. Flag
    // 0x0800 marks the name as UTF-8.
    auto local = [&](qsizetype at, quint32 crc, qsizetype size, qsizetype nameSize) {
        fields.insert(fields.end(), {{"signature", at, 4, 0x04034B50u},
                                     {"version needed", at + 4, 2, 20},
                                     {"flags", at + 6, 2, 0x0800},
                                     {"method", at + 8, 2, 0},
                                     {"time", at + 10, 2, time},
                                     {"date", at + 12, 2, date},
                                     {"crc", at + 14, 4, crc},
                                     {"compressed size", at + 18, 4, quint32(size)},
                                     {"size", at + 22, 4, quint32(size)},
                                     {"name length", at + 26, 2, quint32(nameSize)},
                                     {"extra length", at + 28, 2, 0}});
    };
    // Repeats the local header's values and adds where that header starts. Readers find an entry
    // through this offset, so it must match the position really written.
    auto record = [&](qsizetype at, quint32 crc, qsizetype size, qsizetype nameSize, qsizetype offset) {
        fields.insert(fields.end(), {{"central signature", at, 4, 0x02014B50u},
                                     {"made by", at + 4, 2, 20},
                                     {"central version needed", at + 6, 2, 20},
                                     {"central flags", at + 8, 2, 0x0800},
                                     {"central method", at + 10, 2, 0},
                                     {"central time", at + 12, 2, time},
                                     {"central date", at + 14, 2, date},
                                     {"central crc", at + 16, 4, crc},
                                     {"central compressed size", at + 20, 4, quint32(size)},
                                     {"central size", at + 24, 4, quint32(size)},
                                     {"central name length", at + 28, 2, quint32(nameSize)},
                                     {"central extra length", at + 30, 2, 0},
                                     {"comment length", at + 32, 2, 0},
                                     {"disk number start", at + 34, 2, 0},
                                     {"internal attributes", at + 36, 2, 0},
                                     {"external attributes", at + 38, 4, 0},
                                     {"local header offset", at + 42, 4, quint32(offset)}});
    };
    local(local1, crc1, fileBytes.size(), name1.size());
    local(local2, crc2, manifest.size(), name2.size());
    record(central, crc1, fileBytes.size(), name1.size(), local1);
    record(central2, crc2, manifest.size(), name2.size(), local2);
    fields.insert(fields.end(), {{"end signature", end, 4, 0x06054B50u},
                                 {"this disk", end + 4, 2, 0},
                                 {"directory disk", end + 6, 2, 0},
                                 {"records on this disk", end + 8, 2, 2},
                                 {"records", end + 10, 2, 2},
                                 {"directory size", end + 12, 4, quint32(end - central)},
                                 {"directory offset", end + 16, 4, quint32(central)},
                                 {"archive comment length", end + 20, 2, 0}});
    for (const Field& field : fields)
        EXPECT_EQ(readLe(zip, field.at, field.size), field.value) << field.what << " at " << field.at;

    // Names and bytes, unchanged, right after their headers.
    EXPECT_EQ(zip.mid(local1 + 30, name1.size()), name1);
    EXPECT_EQ(zip.mid(local1 + 30 + name1.size(), fileBytes.size()), fileBytes);
    EXPECT_EQ(zip.mid(local2 + 30, name2.size()), name2);
    EXPECT_EQ(zip.mid(local2 + 30 + name2.size(), manifest.size()), manifest);
    EXPECT_EQ(zip.mid(central + 46, name1.size()), name1);
    EXPECT_EQ(zip.mid(central2 + 46, name2.size()), name2);
    // Taken after finish(), so the count includes the directory and the end record.
    EXPECT_EQ(writer.offset(), quint64(zip.size()));
    expectReadersAccept(zip);
}

TEST(ZipWriter, StandardReadersReadItsArchives)
{
    QTemporaryDir dir;
    // Three full chunks and 5 bytes more, so the copy loop has to handle a short last part.
    QByteArray big(int(kZipChunkBytes) * 3 + 5, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((quint32(i) * 7919u) >> 3);
    const QString file = writeFile(dir, QStringLiteral("big"), big);
    const QString empty = writeFile(dir, QStringLiteral("empty"), {});
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    {
        // The inner scope closes the archive before the tools open it.
        QFile archive(path);
        ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
        ZipWriter writer(archive, path);
        writer.addFile(QStringLiteral("big.bin"), file, kTime);
        writer.addFile(QStringLiteral("empty-wal"), empty, kTime);
        // A name outside ASCII has to come back unchanged, which depends on the UTF-8 flag in the
        // headers.
        writer.addBytes(QStringLiteral("مطعم.json"), QByteArray("{}"), kTime);
        writer.finish();
    }
    EXPECT_EQ(test::infoZipComplaints(path), QString());
    QTemporaryDir out;
    const test::ZipReadBack back = test::readZipWithLibzip(path, out.path());
    ASSERT_EQ(back.error, QString());
    EXPECT_EQ(back.names(), (QStringList{"big.bin", "empty-wal", "مطعم.json"}));
    for (const test::ZipReadEntry& entry : back.entries) {
        EXPECT_EQ(entry.method, 0) << entry.name.toStdString();
        EXPECT_EQ(entry.compressedSize, entry.size) << entry.name.toStdString();
    }
    QFile extracted(out.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so a mismatch doesn't print both contents in full.
    EXPECT_TRUE(extracted.readAll() == big);
    // unzip lists the time as written (two-second steps).
    const test::ToolRun listing = test::runTool(QStringLiteral("zipinfo"), {QStringLiteral("-T"), path});
    EXPECT_TRUE(listing.output.contains(QStringLiteral("20260307.090502"))) << listing.output.toStdString();
}

// A size or an offset the format can't hold stops the writer before it
// writes the entry: the largest is 0xFFFFFFFE, since readers take
// 0xFFFFFFFF to mean that a ZIP64 record follows.
TEST(ZipWriter, RefusesWhatWouldPassTheLargestSizeOrOffset)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        quint64 largest;
        qint64 fileSize;  // the first entry, a file; -1: none
        int manifestSize;  // then an entry of bytes named "m"
        bool fits;
    };
    // An entry needs 30 bytes, its name and its contents. For "m" with a limit of 100, 31 + 69 =
    // 100 fits and 31 + 70 = 101 doesn't. The directory isn't held to the limit: the fitting
    // archive grows to 100 + 47 + 22 = 169 bytes. Cut to 32 bits, 4 GiB would be 0 and 5 GiB would
    // look like 1 GiB, so the check needs the full 64-bit size.
    const Case cases[] = {
        {"a file of 0xFFFFFFFF bytes", kZipLargestValue, 0xFFFFFFFFll, 0, false},
        {"a file of 4 GiB", kZipLargestValue, 0x100000000ll, 0, false},
        {"a file of 5 GiB", kZipLargestValue, 0x140000000ll, 0, false},
        {"bytes ending at the limit", 100, -1, 100 - 31, true},
        {"bytes ending one past it", 100, -1, 100 - 30, false},
        {"a file ending at the limit", 200, 200 - 30 - 4, 0, false},  // then the manifest passes
        {"a file ending one past it", 200, 200 - 30 - 3, 0, false},
        {"a file and bytes that fit", 200, 100, 200 - (30 + 4 + 100) - 31, true},
        {"a file and bytes one past", 200, 100, 200 - (30 + 4 + 100) - 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        ZipWriter writer(sink, QStringLiteral("buffer"), c.largest);
        // Stays 0 when the file itself is refused. If the following bytes are refused, it holds
        // the end of the file's entry, for example 30 + 4 + 166 = 200 in the case that ends at the
        // limit.
        quint64 before = 0;
        try {
            if (c.fileSize >= 0) {
                // Above 1 MiB the size alone matters, so those files are sparse; the smaller ones
                // hold real bytes that may end up in the archive.
                const QString file = c.fileSize > (1 << 20) ? sparseFile(dir, QStringLiteral("sparse"), c.fileSize)
                                                            : writeFile(dir, QStringLiteral("file"), QByteArray(int(c.fileSize), 'f'));
                writer.addFile(QStringLiteral("file"), file, kTime);
            }
            before = writer.offset();
            writer.addBytes(QStringLiteral("m"), QByteArray(c.manifestSize, 'm'), kTime);
            writer.finish();
            // Reached only if nothing was refused, so a case that should not fit fails here.
            EXPECT_TRUE(c.fits) << "written up to " << writer.offset();
            expectReadersAccept(sink.data());
        } catch (const ZipLimitError&) {
            EXPECT_FALSE(c.fits);
            // Nothing of the refused entry was written.
            EXPECT_EQ(quint64(sink.data().size()), before);
        }
    }
}

}  // namespace
}  // namespace tillora
