#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/backup/backup_destination.h"
#include "data/backup/backup_result.h"
#include "data/backup/backup_stage.h"
#include "data/backup/zip_writer.h"
#include "data/local/app_database.h"
#include "file_dialog_service.h"
#include "files/durable_file.h"
#include "state/state.h"

namespace tillora {

// Where a backup works and what it may write; the defaults are the
// system's. Tests point the folders elsewhere and lower the size limit.
struct BackupPlaces {
    std::function<QString()> temporaryFolder;  // the work folder goes in here
    std::function<QString()> documentsFolder;  // for want of a save dialog
    quint64 largest = kZipLargestValue;  // the largest size or offset in the archive
    FolderSync syncFolder = nullptr;  // nullptr: the platform's

    static BackupPlaces system();
};

// Saves everything the till holds locally, unsynced sales included, into
// one ZIP file where the manager chooses: a consistent snapshot of the
// database and "manifest.json". Keeps no state between runs and changes no
// data; it does not guard against two runs at once (the screen does).
class BackupService : public std::enable_shared_from_this<BackupService> {
public:
    using ProgressListener = std::function<void(BackupProgress)>;

    BackupService(std::shared_ptr<AppDatabase> database, std::optional<QString> tenant,
                  std::shared_ptr<platform::FileDialogService> dialogs, BackupPlaces places = BackupPlaces::system());

    // Reports each stage to `onProgress` on the caller's thread. Nothing when
    // the user cancels the save dialog (and then nothing was written).
    // Failures are BackupException, except those of the save dialog and of
    // making the work folder, which come through as they are.
    QCoro::Task<std::optional<BackupResult>> createBackup(ProgressListener onProgress);

private:
    static QCoro::Task<std::optional<BackupResult>> run(std::shared_ptr<BackupService> self,
                                                        ProgressListener onProgress);
    QCoro::Task<QString> databaseFilePath() const;
    QString createWorkDirectory() const;
    // Snapshot, manifest, archive and publish: the part after which the work
    // folder is removed whatever happened.
    QCoro::Task<BackupResult> backUp(QString databasePath, BackupDestination destination, QString workFolder,
                                     ProgressListener onProgress) const;

    std::shared_ptr<AppDatabase> database_;
    std::optional<QString> tenant_;
    std::shared_ptr<platform::FileDialogService> dialogs_;
    BackupPlaces places_;
};

// The backup of the current restaurant's database; rebuilt when the
// database, the restaurant code or the file dialogs change.
std::shared_ptr<BackupService> buildBackupService(state::Ref& ref);

inline const state::Provider<std::shared_ptr<BackupService>> backupServiceProvider(&buildBackupService,
                                                                                  {.name = "backupService"});

}  // namespace tillora
