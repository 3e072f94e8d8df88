/*
 * Keeps an unread count in a tool button and paints it as a badge over the bell icon. A change of
 * the watched provider runs refresh, which stores the count and derives icon, tooltip and
 * accessible name from it; paintEvent then draws whatever badgeText returns. A click opens the
 * notifications dialog in a detached coroutine, and the provider is invalidated once that dialog
 * has ended, which leads back to refresh.
 */
#include "ui/widgets/notification_bell.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "async/detached_task.h"
#include "data/notifications/notifications_api.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/notifications_dialog.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kIconSize = 24;
constexpr int kSize = 44;

}  // namespace

NotificationBell::NotificationBell(state::Container& container, QWidget* parent)
    : QToolButton(parent), container_(container)
{
    setObjectName(QStringLiteral("notification_bell"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    // Watching keeps the polling alive for as long as the bell is shown.
    subscription_ = container_.listen(unreadNotificationsProvider, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QToolButton::clicked, this, [this] {
        runDetached(openDialog(container_.weak(), QPointer<NotificationBell>(this)), QStringLiteral("notifications-dialog"));
    });
    refresh();
}

// Static, with weak handles taken by value: the coroutine stays suspended while the dialog is
// open, and the bell or the container may be gone when it resumes. That is why both are tested
// again after the await.
QCoro::Task<> NotificationBell::openDialog(state::WeakContainer container, QPointer<NotificationBell> self)
{
    co_await showNotificationsDialog(*container, self);
    // Whatever was read meanwhile, count again at once.
    if (self && container)
        container->invalidate(unreadNotificationsProvider);
}

void NotificationBell::refresh()
{
    const auto value = container_.read(unreadNotificationsProvider);
    // Without a value the count falls to 0, which means the plain icon and no badge. Set it before
    // the lines below, since badgeText reads it.
    count_ = value.valueOrNull() ? *value.valueOrNull() : 0;
    setIcon(QIcon(tintedIcon(assetIcon(count_ > 0 ? QStringLiteral("bell-active") : QStringLiteral("bell")), kIconSize,
                             colors::color(colors::ink), 2.0)));
    const AppLocalizations l10n = l10nOf(this);
    setToolTip(l10n.t(QStringLiteral("Notifications")));
    setAccessibleName(count_ > 0 ? l10n.t(QStringLiteral("Notifications")) + QStringLiteral(": ") + badgeText()
                                 : l10n.t(QStringLiteral("Notifications")));
    update();
}

QString NotificationBell::badgeText() const
{
    // 0 gives no text, 99 gives "99" and 100 gives "99+".
    if (count_ <= 0)
        return {};
    return count_ >= 100 ? QStringLiteral("99+") : QString::number(count_);
}

QSize NotificationBell::sizeHint() const
{
    return QSize(kSize, kSize);
}

void NotificationBell::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = TilloraType::brand(10, {.weight = 600}).font(this->font());
    const QFontMetricsF metrics(font);
    const double height = 16;
    const double badgeWidth = qMax(height, metrics.horizontalAdvance(text) + 8);
    // Over the bell's upper end corner, growing away from the bell.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // At the hinted width of 44 a one-digit badge is 16 wide: the anchor is 29 and the box spans
    // 21 to 37. Right to left the anchor is 15 and the box spans 7 to 23, its mirror image.
    const double anchor = width() / 2.0 + (rtl ? -7 : 7);
    const QRectF box(rtl ? anchor - badgeWidth + height / 2 : anchor - height / 2, 5, badgeWidth, height);
    QPainterPath path;
    path.addRoundedRect(box, height / 2, height / 2);
    painter.fillPath(path, colors::color(colors::error));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawPath(path);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

void NotificationBell::changeEvent(QEvent* event)
{
    // Tooltip and accessible name hold translated text, so they are made again in the new
    // language.
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QToolButton::changeEvent(event);
}

}  // namespace tillora
