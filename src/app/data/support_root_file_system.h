#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>

namespace tillora {

enum class SupportEntryKind { file, directory, other /* links and anything else */ };

struct SupportEntry {
    QString name;  // base name
    SupportEntryKind kind;
    bool operator==(const SupportEntry&) const = default;
};

// A file-system call failed. Carries the OS error when there is one, so the
// blocked screen can say exactly what went wrong.
class FileSystemException : public std::runtime_error {
public:
    struct OsError {
        int code;
        QString message;
    };
    FileSystemException(QString message, QString path, std::optional<OsError> osError = std::nullopt);

    const QString& message() const { return message_; }
    const QString& path() const { return path_; }
    const std::optional<OsError>& osError() const { return osError_; }

private:
    QString message_;
    QString path_;
    std::optional<OsError> osError_;
};

// What the support-folder decision needs of the disk; tests replace it to
// reach failures a real disk can't be made to produce.
class SupportRootFileSystem {
public:
    virtual ~SupportRootFileSystem() = default;
    // The folder's direct entries, links not followed; nullopt when the folder
    // does not exist. Throws FileSystemException for anything else.
    virtual std::optional<std::vector<SupportEntry>> list(const QString& path) = 0;
    // Creates the folder with any missing parents.
    virtual void createDirectory(const QString& path) = 0;
};

class DiskSupportRootFileSystem final : public SupportRootFileSystem {
public:
    std::optional<std::vector<SupportEntry>> list(const QString& path) override;
    void createDirectory(const QString& path) override;
};

}  // namespace tillora
