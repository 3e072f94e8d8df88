/*
 * Turns a byte count into a short text for people, picking the largest of MB, KB or B that the
 * count reaches.
 */
#include "data/backup/backup_result.h"

namespace tillora {

QString BackupResult::readableSize() const
{
    return tillora::readableSize(bytes);
}

QString readableSize(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * 1024;
    // QString::number writes in the C locale: always a point.
    if (bytes >= kMiB)
        return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
    // Whole kilobytes, rounded: 12288 bytes give "12 KB".
    if (bytes >= kKiB)
        return QString::number(double(bytes) / double(kKiB), 'f', 0) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

}  // namespace tillora
