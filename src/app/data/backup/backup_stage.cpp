/*
 * Gives each backup stage its text and its progress fraction, which BackupProgress passes on to
 * listeners.
 */
#include "data/backup/backup_stage.h"

namespace tillora {

QString backupStageText(BackupStage stage)
{
    switch (stage) {
    case BackupStage::preparing:
        return QStringLiteral("Preparing…");
    case BackupStage::snapshot:
        return QStringLiteral("Copying the database…");
    case BackupStage::packaging:
        return QStringLiteral("Packaging the backup…");
    case BackupStage::saving:
        return QStringLiteral("Saving to the chosen location…");
    case BackupStage::done:
        return QStringLiteral("Done");
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about a stage left out.
    return {};
}

double backupStageFraction(BackupStage stage)
{
    // The values rise in stage order, so the bar never moves back during a run.
    switch (stage) {
    case BackupStage::preparing:
        return 0.05;
    case BackupStage::snapshot:
        return 0.2;
    case BackupStage::packaging:
        return 0.6;
    case BackupStage::saving:
        return 0.85;
    case BackupStage::done:
        return 1.0;
    }
    return 0.0;
}

}  // namespace tillora
