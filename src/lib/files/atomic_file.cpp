/*
 * Writes files through QSaveFile, where the target is replaced only by the commit at the end, and
 * checks single file names against a fixed set of refused characters.
 */
#include "files/atomic_file.h"

#include <QSaveFile>

namespace tillora {

bool writeFileAtomically(const QString& path, const QByteArray& contents, FileAccess access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is narrowed before anything is in it; the rename
    // keeps its permissions.
    if (access == FileAccess::ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    // A short write counts as failure too; cancelling discards the temporary file, so the target
    // stays untouched.
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        // Refuses both separators on every platform, so "a/b" and "a\b" fail alike.
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
        if (QStringLiteral("<>:\"|?*").contains(c))
            return false;
    }
    return true;
}

}  // namespace tillora
