#pragma once

#include <QByteArray>
#include <QString>

namespace tillora {

// Who may read a written file.
enum class FileAccess {
    // As the folder and the system's defaults make it (an existing file keeps its own).
    usual,
    // Read and write by its owner only (0600), from the first byte written:
    // for keys and other secrets.
    ownerOnly,
};

// Writes the whole file through a temporary file beside it and a rename, so a
// crash leaves either the old file or the new one, never half of one.
// Returns false (and leaves the old file) when anything fails.
bool writeFileAtomically(const QString& path, const QByteArray& contents, FileAccess access = FileAccess::usual);

// True when `name` can be used as one file name inside a folder: not empty,
// not "." or "..", no path separator, no NUL or other control character, and
// none of the characters Windows refuses in file names.
bool isSafeFileName(const QString& name);

}  // namespace tillora
