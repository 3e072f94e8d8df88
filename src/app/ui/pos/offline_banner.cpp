/*
 * Shows the offline message and the number of sales waiting. While the banner is visible it
 * listens to the pending count; each new count goes into pending_ and reaches the pill through
 * retranslate(), and hiding the banner ends the listening. The button runs reconnect(), which
 * works on the container alone and leaves the banner's own widgets as they are.
 */
#include "ui/pos/offline_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "async/detached_task.h"
#include "data/pos/pos_controller.h"
#include "data/sync/manual_offline.h"
#include "data/sync/pending_push_count.h"
#include "data/sync/sync_controller.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {
// QRgb is laid out as AARRGGBB, so the leading FF makes these colours opaque.
constexpr QRgb kAmberGround = 0xFFFFF4D6;
constexpr QRgb kAmberText = 0xFF7A4E00;
constexpr QRgb kAmberPill = 0xFFF5A800;
}  // namespace

OfflineBanner::OfflineBanner(state::Container& container, QWidget* parent)
    : QFrame(parent), container_(container), message_(new QLabel), queued_(new QLabel), reconnect_(new QPushButton)
{
    setObjectName(QStringLiteral("pos_offline_banner"));
    // The id selector holds the ground and the border line to the strip itself; a bare rule would
    // also style the labels inside it.
    setStyleSheet(QStringLiteral("#pos_offline_banner { background: %1; border-bottom: 1px solid #F0D78C; }")
                      .arg(colors::color(kAmberGround).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(glyphLabel(glyphs::cloudOff, 20, colors::color(kAmberText)));
    message_->setObjectName(QStringLiteral("pos_offline_message"));
    message_->setWordWrap(true);
    TilloraType::text({.color = colors::color(kAmberText), .size = 14, .weight = 500}).applyTo(message_);
    row->addWidget(message_, 1);
    queued_->setObjectName(QStringLiteral("pos_offline_queued"));
    queued_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #0E1030; border-radius: 11px;"
                                          " padding: 2px 10px; font-weight: 700; }")
                               .arg(colors::color(kAmberPill).name()));
    queued_->hide();
    row->addWidget(queued_);
    reconnect_->setObjectName(QStringLiteral("pos_offline_reconnect"));
    reconnect_->setProperty("variant", QStringLiteral("text"));
    reconnect_->setIcon(glyphIcon(glyphs::refresh, colors::color(kAmberText)));
    reconnect_->setCursor(Qt::PointingHandCursor);
    reconnect_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors::color(kAmberText).name()));
    connect(reconnect_, &QPushButton::clicked, this, &OfflineBanner::reconnect);
    row->addWidget(reconnect_);

    retranslate();
}

QString OfflineBanner::messageText() const
{
    return message_->text();
}

void OfflineBanner::reconnect()
{
    // Read first because toggle() flips the setting: without the check, a press while it is off
    // would switch it on.
    if (container_.read(manualOfflineProvider))
        container_.notifier(manualOfflineProvider)->toggle();
    runDetached(container_.notifier(syncControllerProvider)->syncNow(), QStringLiteral("register reconnect"));
    // Does not wait for the sync pass started above, so the register may reload before that pass
    // has ended.
    container_.invalidate(posControllerProvider);
}

void OfflineBanner::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The count is read only while the banner shows: an online register
    // does not open the database for it.
    pendingSubscription_ = container_.listen(
        pendingPushCountProvider,
        [self = QPointer<OfflineBanner>(this)](const state::AsyncValue<qint64>*, const state::AsyncValue<qint64>& next) {
            // The pointer turns null once the banner is destroyed, so a late call does nothing.
            if (!self)
                return;
            const qint64* count = next.valueOrNull();
            // A state without a value counts as 0, which hides the pill.
            self->pending_ = count ? *count : 0;
            self->retranslate();
        },
        true);
}

void OfflineBanner::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // An empty subscription takes the place of the old one, and the next showEvent() listens anew.
    // pending_ keeps its last count until then.
    pendingSubscription_ = state::Subscription();
}

void OfflineBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void OfflineBanner::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    message_->setText(
        l10n.t(QStringLiteral("Offline mode — sales are saved on this device and sync automatically when back online.")));
    // With 3 waiting the pill reads "3 queued". Number and word are rebuilt together, so this
    // serves a new count as well as a new language.
    queued_->setText(QString::number(pending_) + u' ' + l10n.t(QStringLiteral("queued")));
    queued_->setVisible(pending_ > 0);
    reconnect_->setText(l10n.t(QStringLiteral("Reconnect")));
}

}  // namespace tillora
