#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QString>

namespace tillora {

// "tillora_" + code + ".sqlite" for a restaurant code, "tillora.sqlite"
// without one. Throws std::invalid_argument for a code that is not a valid
// restaurant code, so no text can name a file outside the folder.
QString databaseFileNameFor(const std::optional<QString>& code);

// What the database's files need of the disk: choosing and moving the file,
// and the first-download marker beside it. Tests make single steps fail, or
// cut the power between them.
class DatabaseFileSystem {
public:
    virtual ~DatabaseFileSystem() = default;
    virtual bool exists(const QString& path) const;
    // Never replaces an existing file. Survives a power cut only once the
    // folder is synced.
    virtual bool rename(const QString& from, const QString& to);
    virtual bool makeFolder(const QString& path);
    // Puts the folder's renames and new files on the disk; false when the
    // system refuses.
    virtual bool syncFolder(const QString& path);
    // The whole file through a temporary file (synced) and a rename.
    virtual bool writeAtomically(const QString& path, const QByteArray& contents);
};

// The file could not be chosen without risking the data in it.
class DatabaseFileError : public std::runtime_error {
public:
    explicit DatabaseFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The file to open in `folder` for `code`. The first time a restaurant code
// is used, the file of the time before codes ("tillora.sqlite", with its
// "-wal" and "-shm" companions) becomes that code's file.
//
// A main file is never opened apart from its write-ahead log: a move that
// stops half-way is undone (and the old file opened), and one a crash left
// half-done is finished before anything opens. When neither can be done the
// choice fails with DatabaseFileError.
QString chooseDatabaseFile(const QString& folder, const std::optional<QString>& code, DatabaseFileSystem& files);

}  // namespace tillora
