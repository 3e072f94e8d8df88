#pragma once

#include <QString>

namespace tillora {

// The steps of a backup, in the order they come.
enum class BackupStage { preparing, snapshot, packaging, saving, done };

// What the screen shows for the stage (an English source text).
QString backupStageText(BackupStage stage);
// How far the progress bar is filled at the stage, from 0 to 1.
double backupStageFraction(BackupStage stage);

// One progress event of a backup.
struct BackupProgress {
    BackupStage stage = BackupStage::preparing;

    QString text() const { return backupStageText(stage); }
    double fraction() const { return backupStageFraction(stage); }
    bool operator==(const BackupProgress&) const = default;
};

}  // namespace tillora
