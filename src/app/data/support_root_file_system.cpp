#include "data/support_root_file_system.h"

#include <filesystem>
#include <system_error>

namespace tillora {

namespace fs = std::filesystem;

namespace {

fs::path nativePath(const QString& path)
{
    return fs::path(path.toStdU16String());
}

FileSystemException failure(const char* what, const QString& path, const std::error_code& error)
{
    return FileSystemException(QString::fromUtf8(what), path,
                               FileSystemException::OsError{error.value(), QString::fromStdString(error.message())});
}

// ENOENT and ENOTDIR here; on Windows the system codes 2 and 3 map to the same
// conditions.
bool isNotFound(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

SupportEntryKind kindOf(const fs::file_status& status)
{
    if (fs::is_symlink(status))
        return SupportEntryKind::other;
    if (fs::is_regular_file(status))
        return SupportEntryKind::file;
    if (fs::is_directory(status))
        return SupportEntryKind::directory;
    return SupportEntryKind::other;
}

}  // namespace

FileSystemException::FileSystemException(QString message, QString path, std::optional<OsError> osError)
    : std::runtime_error((message + (path.isEmpty() ? QString() : QStringLiteral(", path = ") + path)).toStdString()),
      message_(std::move(message)),
      path_(std::move(path)),
      osError_(std::move(osError))
{
}

std::optional<std::vector<SupportEntry>> DiskSupportRootFileSystem::list(const QString& path)
{
    const fs::path folder = nativePath(path);
    std::error_code error;
    // Follows links: a link to a folder counts as something being there.
    const bool existed = fs::exists(fs::status(folder, error));

    std::vector<SupportEntry> entries;
    error.clear();
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const auto status = it->symlink_status(statusError);
        if (statusError) {
            error = statusError;
            break;
        }
        entries.push_back({QString::fromStdU16String(it->path().filename().u16string()), kindOf(status)});
    }
    if (error) {
        // A folder that exists but can't be listed, or a file in its place,
        // must not pass for a missing folder.
        if (!existed && isNotFound(error))
            return std::nullopt;
        throw failure("Directory listing failed", path, error);
    }
    return entries;
}

void DiskSupportRootFileSystem::createDirectory(const QString& path)
{
    std::error_code error;
    fs::create_directories(nativePath(path), error);
    if (error)
        throw failure("Creation failed", path, error);
}

}  // namespace tillora
