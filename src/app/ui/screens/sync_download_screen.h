#pragma once

#include <optional>

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/sync/initial_sync.h"
#include "state/state.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tillora {

// The first offline download of a restaurant and branch: a bar with the
// current step while it runs; after a failure an error box with Retry and
// "Continue anyway". A finished run (or continuing anyway) writes the marker
// and asks the download gate again, which then shows the shell.
class SyncDownloadScreen : public QWidget {
    Q_OBJECT
public:
    SyncDownloadScreen(state::Container& container, std::optional<qint64> branchId, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    double fraction() const { return fraction_; }
    QString step() const { return step_; }
    const std::optional<QString>& error() const { return error_; }

    // Runs the download from the start.
    void start();
    // Marks the download done and lets the gate move on.
    void finish();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> download(QPointer<SyncDownloadScreen> self, std::shared_ptr<InitialSync> sync,
                                  std::optional<qint64> branchId);
    static QCoro::Task<> markDone(QPointer<SyncDownloadScreen> self, state::WeakContainer container,
                                  std::optional<qint64> branchId);
    void failed(std::exception_ptr error);
    void setProgress(const DownloadProgress& progress);
    void refresh();

    state::Container& container_;
    std::optional<qint64> branchId_;
    double fraction_ = 0;
    QString step_ = QStringLiteral("step_configuration");
    bool busy_ = true;
    std::optional<QString> error_;
    bool started_ = false;

    QLabel* title_;
    QLabel* subtitle_;
    QWidget* progressArea_;
    QProgressBar* bar_;
    QLabel* stepLabel_;
    QLabel* percent_;
    QWidget* errorBox_;
    QLabel* errorTitle_;
    QLabel* errorText_;
    QPushButton* retry_;
    QPushButton* continue_;
};

}  // namespace tillora
