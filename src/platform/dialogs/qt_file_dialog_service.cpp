/*
 * Shows a file dialog without blocking and turns its closing into the answer of a coroutine.
 * openFile and saveFile only set the dialog up; answerOf connects its signals, opens it, waits and
 * reads the choice. The dialog is held through guarded pointers, since its parent window may
 * destroy it at any time.
 */
#include "dialogs/qt_file_dialog_service.h"

#include <memory>

#include <QApplication>
#include <QFileDialog>

#include "async/completion.h"

namespace tillora::platform {

namespace {

QFileDialog* newDialog(QFileDialog::AcceptMode mode)
{
    // The active window becomes the parent and destroys the dialog with itself; with no active
    // window the dialog has no parent.
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(mode);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

}  // namespace

QString QtFileDialogService::nameFilter(const FileTypeFilter& filter)
{
    QStringList patterns;
    for (const auto& extension : filter.extensions)
        patterns.push_back(QStringLiteral("*.") + extension);
    if (patterns.isEmpty())
        patterns.push_back(QStringLiteral("*"));
    return QStringLiteral("%1 (%2)").arg(filter.label, patterns.join(u' '));
}

QFileDialog* QtFileDialogService::openDialog() const
{
    // A dialog that has closed but still awaits its deletion counts as none.
    return dialog_ && dialog_->isVisible() ? dialog_.data() : nullptr;
}

QCoro::Task<FileDialogAnswer> QtFileDialogService::openFile(FileTypeFilter filter)
{
    auto* dialog = newDialog(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(filter));
    return answerOf(dialog);
}

QCoro::Task<FileDialogAnswer> QtFileDialogService::saveFile(QString suggestedName)
{
    auto* dialog = newDialog(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    return answerOf(dialog);
}

QCoro::Task<FileDialogAnswer> QtFileDialogService::answerOf(QFileDialog* opened)
{
    // open() returns at once; the answer comes with finished(). A dialog
    // destroyed unanswered (its window closed under it) counts as cancelled.
    QPointer<QFileDialog> dialog = opened;
    // Shared with the signal handlers, so both values live as long as whichever needs them last.
    auto closed = std::make_shared<Completion>();
    auto result = std::make_shared<int>(QDialog::Rejected);
    QObject::connect(dialog.data(), &QDialog::finished, [closed, result](int code) {
        *result = code;
        // The code is stored first, so whoever this wakes reads the final result.
        closed->finish();
    });
    // Also fires after a normal close, once deleteLater has run, so finish() gets a second call
    // then.
    QObject::connect(dialog.data(), &QObject::destroyed, [closed] { closed->finish(); });
    dialog_ = dialog;
    dialog->open();
    co_await Completion::wait(closed);
    // Only the dialog is touched from here: the service may be gone.
    if (!dialog)
        co_return FileDialogAnswer::cancelled();
    const QStringList files = dialog->selectedFiles();
    // Deferred deletion, as the dialog may still be emitting finished() when this resumes.
    dialog->deleteLater();
    if (*result != QDialog::Accepted || files.isEmpty() || files.front().isEmpty())
        co_return FileDialogAnswer::cancelled();
    co_return FileDialogAnswer::chosen(files.front());
}

}  // namespace tillora::platform
