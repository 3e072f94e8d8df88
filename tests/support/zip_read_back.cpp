/*
 * Reads an archive back with libzip in this process and with Info-ZIP's tools in child processes.
 * The libzip walk takes the entries by index and stops at the first problem, so a result with an
 * error still lists the entries that passed before it. Problems come back as text or an exit code,
 * not as test failures, so callers have to look at them.
 */
#include "support/zip_read_back.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <zip.h>

namespace tillora::test {

QStringList ZipReadBack::names() const
{
    QStringList out;
    for (const ZipReadEntry& entry : entries)
        out << entry.name;
    return out;
}

ZipReadBack readZipWithLibzip(const QString& archive, const QString& folder)
{
    ZipReadBack back;
    int code = 0;
    zip_t* raw = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!raw) {
        // A failed open leaves no archive to ask, so the message is built from the code. It is
        // copied before zip_error_fini frees it.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        back.error = QStringLiteral("zip_open: %1").arg(QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return back;
    }
    // Closes the archive on every return below; zip_discard does so without writing any changes.
    std::unique_ptr<zip_t, void (*)(zip_t*)> zip(raw, [](zip_t* z) { zip_discard(z); });
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &stat) != 0) {
            back.error = QStringLiteral("zip_stat_index %1: %2").arg(i).arg(QString::fromUtf8(zip_strerror(zip.get())));
            return back;
        }
        ZipReadEntry entry{QString::fromUtf8(stat.name), stat.crc, qint64(stat.size), qint64(stat.comp_size),
                           int(stat.comp_method)};
        zip_file_t* file = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!file) {
            back.error = QStringLiteral("zip_fopen_index %1: %2").arg(entry.name, QString::fromUtf8(zip_strerror(zip.get())));
            return back;
        }
        QFile out;
        if (!folder.isEmpty()) {
            // QFile creates no folders: for an entry named a/b.txt, a must already exist in the
            // target folder, or this ends with "cannot write". With no folder given, the file
            // stays closed and the bytes are only counted.
            out.setFileName(QDir(folder).filePath(entry.name));
            if (!out.open(QIODevice::WriteOnly)) {
                zip_fclose(file);
                back.error = QStringLiteral("cannot write %1").arg(out.fileName());
                return back;
            }
        }
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        qint64 total = 0;
        // Reads at most 65536 bytes a turn, so an entry of 150000 takes at least three turns, plus
        // the one that returns 0 and ends the loop.
        while (true) {
            const zip_int64_t got = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0) {
                // The message belongs to the open entry, so it has to be taken before zip_fclose
                // frees it.
                back.error = QStringLiteral("zip_fread %1: %2").arg(entry.name, QString::fromUtf8(zip_file_strerror(file)));
                zip_fclose(file);
                return back;
            }
            if (got == 0)
                break;
            total += got;
            if (out.isOpen())
                out.write(chunk.constData(), got);
        }
        // zip_fclose reports a CRC that does not match the bytes.
        if (const int closed = zip_fclose(file); closed != 0) {
            // The entry's handle is gone even after a failed close, so the text comes from the
            // returned code.
            zip_error_t error;
            zip_error_init_with_code(&error, closed);
            back.error = QStringLiteral("zip_fclose %1: %2").arg(entry.name, QString::fromUtf8(zip_error_strerror(&error)));
            zip_error_fini(&error);
            return back;
        }
        // Compares the bytes delivered with the size the archive states for the entry.
        if (total != entry.size) {
            back.error = QStringLiteral("%1: read %2 bytes of %3").arg(entry.name).arg(total).arg(entry.size);
            return back;
        }
        back.entries.push_back(entry);
    }
    return back;
}

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merged so that errors and normal output arrive in one text, which the caller can search and
    // quote whole.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, QStringLiteral("%1 did not start: %2").arg(program, process.errorString())};
    process.waitForFinished(120000);
    // A crashed tool has no meaningful exit code, so it gets -1, the same as one that did not
    // start.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QString infoZipComplaints(const QString& archive)
{
    QString complaints;
    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    // Both the exit code and the phrase must agree. A missing unzip gives -1 and so counts as a
    // complaint, not as a pass.
    if (test.exitCode != 0 || !test.output.contains(QStringLiteral("No errors detected")))
        complaints += QStringLiteral("unzip -t (exit %1):\n%2\n").arg(test.exitCode).arg(test.output);
    // Runs even when unzip has complained, so the text can hold both reports.
    const ToolRun info = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), archive});
    // zipinfo warns (exit 1) about anything out of place: bytes before or
    // after the archive, a header that disagrees with its directory record.
    if (info.exitCode != 0 || info.output.contains(QStringLiteral("warning"), Qt::CaseInsensitive)
        || info.output.contains(QStringLiteral("error"), Qt::CaseInsensitive))
        complaints += QStringLiteral("zipinfo -v (exit %1):\n%2\n").arg(info.exitCode).arg(info.output);
    return complaints;
}

}  // namespace tillora::test
