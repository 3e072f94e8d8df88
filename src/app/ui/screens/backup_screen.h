#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/backup/backup_exception.h"
#include "data/backup/backup_result.h"
#include "data/backup/backup_service.h"
#include "data/backup/backup_stage.h"
#include "state/state.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace tillora {

// The page where a manager backs up the till's database to a file of their
// choice and sees how it went: the progress while it runs, then what was
// saved or what went wrong. One backup at a time; a backup goes on when the
// page is left, and a page opened again starts empty.
class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(state::Container& container, QWidget* parent = nullptr);

    // Starts a backup unless one is running ("Create backup", "Try again").
    void run();
    // Puts the path on the clipboard and confirms it.
    void copyPath(const QString& path);

    const std::optional<BackupProgress>& progress() const { return progress_; }
    const std::optional<BackupResult>& result() const { return result_; }
    const std::optional<BackupException>& error() const { return error_; }

signals:
    // After every change of the progress, the result or the error.
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> backUp(QPointer<BackupScreen> self, std::shared_ptr<BackupService> service);
    void setState(std::optional<BackupProgress> progress, std::optional<BackupResult> result,
                  std::optional<BackupException> error);
    void retranslate();
    void showState();

    state::Container& container_;
    std::optional<BackupProgress> progress_;
    std::optional<BackupResult> result_;
    std::optional<BackupException> error_;

    QLabel* title_;
    QLabel* intro_;
    QLabel* cardHeading_;
    QLabel* databaseRow_;
    QLabel* detailsRow_;
    QLabel* encryptionRow_;
    QPushButton* create_;
    QWidget* progressBlock_;
    QProgressBar* bar_;
    QLabel* stage_;
    QLabel* keepOpen_;
    QFrame* success_;
    QLabel* savedTitle_;
    QLabel* savedSize_;
    QTextEdit* savedPath_;
    QPushButton* copy_;
    QLabel* counts_;
    QLabel* fallbackHint_;
    QFrame* failure_;
    QLabel* errorMessage_;
    QLabel* errorDetail_;
    QLabel* nothingChanged_;
    QPushButton* tryAgain_;
};

}  // namespace tillora
