#pragma once

#include <QWidget>

#include "data/l10n/app_localizations.h"
#include "data/sync/sync_engine_state.h"
#include "state/state.h"
#include "ui/widgets/tilo_tone.h"

namespace tillora {

class ProgressRing;

// What the strip says for a sync state: its tone, leading icon (none while
// a pass runs: a spinner stands there) and text.
struct SyncStripLine {
    TiloTone tone = TiloTone::success;
    QString icon;
    QString text;
};
SyncStripLine describeSyncState(const AppLocalizations& l10n, const SyncEngineState& state);

// The one-line strip under the app bar that tells the application-wide sync
// state, full width and 26 high.
class SyncStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusBar(state::Container& container, QWidget* parent = nullptr);

    const SyncStripLine& line() const { return line_; }
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeSpinner();
    QFont textFont() const;

    state::Container& container_;
    state::Subscription subscription_;
    SyncStripLine line_;
    ProgressRing* spinner_ = nullptr;
};

}  // namespace tillora
