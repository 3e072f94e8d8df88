/*
 * Shows the sync state held in the container as one line of icon or spinner and text. A change of
 * that state, the language or the layout direction leads to refresh, which rebuilds line_ through
 * describeSyncState, creates or removes the spinner to match, and schedules a repaint. Painting
 * then works from line_ alone and doesn't read the container. The spinner is a child widget, so it
 * is positioned separately, again on each resize.
 */
#include "ui/widgets/sync_status_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "data/sync/sync_controller.h"
#include "ui/localization.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kHeight = 26;
constexpr int kPaddingX = 12;
constexpr int kMarkSize = 14;
constexpr int kSpinnerSize = 12;
constexpr int kGap = 8;

}  // namespace

SyncStripLine describeSyncState(const AppLocalizations& l10n, const SyncEngineState& state)
{
    switch (state.phase) {
    case SyncPhase::idle:
        // Idle covers two cases: without a report there are no counts to tell, so only the plain
        // word is shown.
        if (!state.report)
            return {TiloTone::success, QStringLiteral("cloud-done"), l10n.t(QStringLiteral("Idle"))};
        // The placeholders are filled after translation, so a language may order them freely. With
        // 3 pushed and 5 pulled, the English text reads "Synced · pushed 3, pulled 5".
        return {TiloTone::success, QStringLiteral("cloud-done"),
                l10n.t(QStringLiteral("Synced · pushed {pushed}, pulled {pulled}"))
                    .replace(QStringLiteral("{pushed}"), QString::number(state.report->push.pushed))
                    .replace(QStringLiteral("{pulled}"), QString::number(state.report->pull.pulled))};
    case SyncPhase::syncing:
        // The empty icon name is the signal for a spinner: refresh and paintEvent both test it.
        return {TiloTone::info, QString(), l10n.t(QStringLiteral("Syncing…"))};
    case SyncPhase::offline:
        return {TiloTone::neutral, QStringLiteral("cloud-off"),
                l10n.t(QStringLiteral("Offline — will retry when back online"))};
    case SyncPhase::unauthorized:
        return {TiloTone::error, QStringLiteral("lock"),
                l10n.t(QStringLiteral("Session expired — please sign in again"))};
    case SyncPhase::error:
        break;
    }
    // Reached for the error phase; a state without a message still gets a readable text.
    const QString message = state.message ? *state.message : l10n.t(QStringLiteral("unknown"));
    return {TiloTone::error, QStringLiteral("error"),
            l10n.t(QStringLiteral("Sync error: {message}")).replace(QStringLiteral("{message}"), message)};
}

SyncStatusBar::SyncStatusBar(state::Container& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("sync_status_bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // The callback ignores its arguments because refresh reads the current state from the
    // container itself.
    subscription_ = container_.listen(syncControllerProvider, [this](const auto&, const auto&) { refresh(); });
    refresh();
}

bool SyncStatusBar::isSpinning() const
{
    return spinner_ != nullptr;
}

QFont SyncStatusBar::textFont() const
{
    return TilloraType::brand(12, {.weight = 500}).font(font());
}

void SyncStatusBar::refresh()
{
    line_ = describeSyncState(l10nOf(this), container_.read(syncControllerProvider));
    const bool spinning = line_.icon.isEmpty();
    // A spinner that already runs is kept, so repeated syncing states don't restart it.
    if (spinning && !spinner_) {
        spinner_ = new ProgressRing(toneColors(line_.tone).foreground, kSpinnerSize, 2.0, this);
        // Qt doesn't show a child by itself when it is added to a parent that is already visible.
        spinner_->show();
    } else if (!spinning && spinner_) {
        delete spinner_;
        // isSpinning and placeSpinner test this pointer, so it must not outlive the widget.
        spinner_ = nullptr;
    }
    placeSpinner();
    setAccessibleName(line_.text);
    update();
}

void SyncStatusBar::placeSpinner()
{
    if (!spinner_)
        return;
    // Centres the 12-wide spinner in the 14-wide icon slot: x is 12 + 1 = 13. In a right-to-left
    // strip 400 wide, it moves to 400 - 13 - 12 = 375.
    const int x = kPaddingX + (kMarkSize - kSpinnerSize) / 2;
    spinner_->move(layoutDirection() == Qt::RightToLeft ? width() - x - kSpinnerSize : x,
                   (kHeight - kSpinnerSize) / 2);
}

QSize SyncStatusBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), kHeight);
}

QSize SyncStatusBar::minimumSizeHint() const
{
    return QSize(kPaddingX * 2 + kMarkSize, kHeight);
}

void SyncStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
}

void SyncStatusBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
    QWidget::changeEvent(event);
}

void SyncStatusBar::paintEvent(QPaintEvent*)
{
    const TiloToneColors colors = toneColors(line_.tone);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.background);
    if (!line_.icon.isEmpty()) {
        const int x = rtl ? width() - kPaddingX - kMarkSize : kPaddingX;
        painter.drawPixmap(QPoint(x, (kHeight - kMarkSize) / 2),
                           tintedIcon(assetIcon(line_.icon), kMarkSize, colors.foreground, devicePixelRatioF()));
    }
    const int textStart = kPaddingX + kMarkSize + kGap;
    // At width 400 the text starts at 34 and gets 354; a very narrow strip gets 0 rather than a
    // negative width.
    const int textWidth = qMax(0, width() - textStart - kPaddingX);
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(colors.foreground);
    const QRect box(rtl ? kPaddingX : textStart, 0, textWidth, kHeight);
    // AlignAbsolute stops Qt from mirroring left and right in right-to-left text, since the side
    // is already chosen here.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    painter.drawText(QRectF(box), QFontMetrics(font).elidedText(line_.text, Qt::ElideRight, textWidth), option);
}

}  // namespace tillora
