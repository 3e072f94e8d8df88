#pragma once

#include <optional>

#include <QColor>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/l10n/app_localizations.h"
#include "data/updates/update_gate.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;

namespace tillora {

// What the update banner shows for a decision.
struct UpdateBannerLook {
    char16_t glyph = 0;
    QColor background;
    QColor foreground;
    QString title;
    std::optional<QString> secondLine;
    // A part of the second line that keeps its left-to-right order in an
    // Arabic window (the version "1.0.1+15").
    QString leftToRight;
};
// Nothing while the banner is hidden (unknown, up to date).
std::optional<UpdateBannerLook> updateBannerLook(const UpdateGateDecision& decision, const AppLocalizations& l10n);
// The grace time left when the decision was made: "71 hours" (also
// "1 hours"), else "less than an hour".
QString updateRemainingText(const UpdateGateDecision& decision, const AppLocalizations& l10n);

// The full-width strip above the page that tells of an available or
// required update and of stopped sales; it follows the update decision and
// takes no room while there is nothing to tell. A tap opens the details.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(state::Container& container, QWidget* parent = nullptr);

    const std::optional<UpdateBannerLook>& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A tap on the strip, after the details have been asked for.
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    state::Container& container_;
    state::Subscription subscription_;
    std::optional<UpdateBannerLook> look_;
    bool pressed_ = false;
};

// The details of a decision: what is installed and what is new, the grace
// left or what still works, the release notes, and that the till cannot
// install updates itself. One action: Close.
class UpdateDetailsDialog : public Overlay<bool> {
    Q_OBJECT
public:
    UpdateDetailsDialog(const UpdateGateDecision& decision, const AppLocalizations& l10n, QWidget* parent = nullptr);

    QString title() const;
    // Every text of the content in order, rows as "label: value".
    QStringList texts() const;

private:
    QLabel* title_;
    QWidget* content_;
};

// Opens the details over `context`'s window for the decision current now
// (the dialog does not follow later changes); ends when it closes.
QCoro::Task<> showUpdateDetailsDialog(QWidget* context, state::Container& container);

}  // namespace tillora
