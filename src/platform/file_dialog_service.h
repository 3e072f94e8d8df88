#pragma once

#include <utility>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace tillora::platform {

// The one kind of file an open dialog offers: what people see, the media
// type, and the extensions (without dots) that the dialog matches on.
struct FileTypeFilter {
    QString label;
    QString mimeType;
    QStringList extensions;
};

// What a file dialog answered: the chosen path, nothing when the user
// cancelled, or that this platform has no such dialog at all (callers with a
// fallback, such as a default folder, take it then).
struct FileDialogAnswer {
    enum class Kind { chosen, cancelled, notAvailable };

    Kind kind = Kind::cancelled;
    QString path;  // only when chosen

    static FileDialogAnswer chosen(QString path) { return {Kind::chosen, std::move(path)}; }
    static FileDialogAnswer cancelled() { return {Kind::cancelled, {}}; }
    static FileDialogAnswer notAvailable() { return {Kind::notAvailable, {}}; }

    bool isChosen() const { return kind == Kind::chosen; }
    bool operator==(const FileDialogAnswer&) const = default;
};

// The operating system's file dialogs. The runner registers them in the
// "tillora/file_dialogs" slot. Each call completes when the dialog closes;
// what else goes wrong (no window to show it on, the system refusing) is
// thrown.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;

    // Asks for one existing file of the kind `filter` names.
    virtual QCoro::Task<FileDialogAnswer> openFile(FileTypeFilter filter) = 0;
    // Asks where to save, proposing `suggestedName`.
    virtual QCoro::Task<FileDialogAnswer> saveFile(QString suggestedName) = 0;
};

}  // namespace tillora::platform
