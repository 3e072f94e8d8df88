#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace tillora::test {

// One entry as libzip reads it.
struct ZipReadEntry {
    QString name;
    quint32 crc = 0;
    qint64 size = 0;
    qint64 compressedSize = 0;
    int method = -1;  // 0: stored
};

// An archive read by libzip opened with its consistency checks: every entry
// listed, and each one's bytes extracted into `folder` (when given) under
// its own name, reading to the end so libzip checks the CRC. `error` is
// empty when libzip found nothing wrong.
struct ZipReadBack {
    QString error;
    std::vector<ZipReadEntry> entries;
    QStringList names() const;
};
ZipReadBack readZipWithLibzip(const QString& archive, const QString& folder = {});

// A command-line tool's exit code and what it wrote (stdout and stderr).
struct ToolRun {
    int exitCode = -1;
    QString output;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// What `unzip -t` and `zipinfo -v` (Info-ZIP) say of the archive: empty when
// both read it cleanly, else what went wrong.
QString infoZipComplaints(const QString& archive);

}  // namespace tillora::test
