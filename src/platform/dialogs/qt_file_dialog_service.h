#pragma once

#include <QPointer>

#include "file_dialog_service.h"

class QFileDialog;

namespace tillora::platform {

// The file dialogs over QFileDialog: the system's own dialog where Qt has
// one (Windows), Qt's otherwise. Each dialog is modal to the active window
// and opened without a nested event loop; its answer comes when it closes.
class QtFileDialogService final : public FileDialogService {
public:
    QCoro::Task<FileDialogAnswer> openFile(FileTypeFilter filter) override;
    QCoro::Task<FileDialogAnswer> saveFile(QString suggestedName) override;

    // The dialog a test answers; null when none is shown.
    QFileDialog* openDialog() const;

    // "images (*.jpg *.png)"; every file when the filter names no extension.
    static QString nameFilter(const FileTypeFilter& filter);

private:
    QCoro::Task<FileDialogAnswer> answerOf(QFileDialog* dialog);

    QPointer<QFileDialog> dialog_;
};

}  // namespace tillora::platform
