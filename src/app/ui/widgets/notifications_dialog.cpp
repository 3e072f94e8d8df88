/*
 * Shows the notification feed as a modal panel and lets the user mark items read before the server
 * has answered. The dialog combines the feed's last list with the ids marked here; rebuildBody
 * turns the feed's state into one of four bodies, and refreshHeaderAndFooter then brings badge,
 * tiles and buttons in line with list, marks and busy flags. Requests run in static coroutines
 * that hold only weak handles, so closing the dialog does not strand them, and they take marks
 * back when a request fails. Call rebuildBody before refreshHeaderAndFooter, which works on the
 * tiles and retry button of the current body.
 */
#include "ui/widgets/notifications_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "async/detached_task.h"
#include "data/notifications/notifications_api.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tinted_icon.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

constexpr QRgb kUnreadIconCircle = colors::inversePrimary;  // at 35 %
constexpr int kIconCircle = 36;

QPixmap pixmap(const QString& name, int size, const QColor& color, const QWidget* widget)
{
    return tintedIcon(assetIcon(name), size, color, widget->devicePixelRatioF());
}

// A round badge with the icon in its middle.
QPixmap circledIcon(const QString& name, const QColor& circle, const QColor& color, const QWidget* widget)
{
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 1.25 it is 45
    // pixels wide while the circle is still drawn as 36. The ratio has to be set before the
    // painter starts, or the circle would fill only part of the pixmap. The 20 wide icon lands at
    // (36 - 20) / 2 = 8.
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap out(qCeil(kIconCircle * ratio), qCeil(kIconCircle * ratio));
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(QRectF(0, 0, kIconCircle, kIconCircle));
    painter.drawPixmap(QPointF((kIconCircle - 20) / 2.0, (kIconCircle - 20) / 2.0), pixmap(name, 20, color, widget));
    return out;
}

// A small spinner in the place of a button's icon while its action runs.
void showButtonSpinner(QPushButton* button, bool running, const QString& iconName, const QColor& color)
{
    // The spinner is looked up by object name, so the button itself carries the state and repeated
    // calls with the same flag neither stack spinners nor need a member to track them.
    auto* spinner = button->findChild<ProgressRing*>(QStringLiteral("button_spinner"));
    if (running) {
        // A transparent icon keeps the icon's place free, so the text stays put while the spinner
        // lies over it.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        button->setIcon(QIcon(blank));
        if (!spinner) {
            spinner = new ProgressRing(color, 16, 2.0, button);
            spinner->setObjectName(QStringLiteral("button_spinner"));
        }
        const int x = 12;
        spinner->move(button->layoutDirection() == Qt::RightToLeft ? button->width() - x - 16 : x,
                      (button->height() - 16) / 2);
        spinner->show();
    } else {
        // Deleting a null pointer does nothing, so this also serves a button that never had a
        // spinner.
        delete spinner;
        button->setIcon(QIcon(pixmap(iconName, 18, color, button)));
    }
    button->setIconSize(QSize(16, 16));
}

}  // namespace

// ---- NotificationTile ----

NotificationTile::NotificationTile(AppNotification notification, bool read, QWidget* parent)
    : QAbstractButton(parent),
      notification_(std::move(notification)),
      read_(read),
      unreadShade_(read ? 0.0 : 1.0),
      fade_(new QVariantAnimation(this)),
      icon_(new QLabel),
      title_(new QLabel),
      content_(new QLabel),
      time_(new QLabel),
      dot_(new QWidget)
{
    // The parameter was moved into notification_ above, so from here on only the member may be
    // read.
    setObjectName(QStringLiteral("notification-tile-") + notification_.id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(12);
    icon_->setFixedSize(kIconCircle, kIconCircle);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The labels let mouse events through, so a press on text or icon reaches the tile, which is
    // the actual button.
    for (QLabel* label : {title_, content_, time_}) {
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    dot_->setObjectName(QStringLiteral("notification-unread-dot-") + notification_.id);
    dot_->setFixedSize(9, 9);
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colors::color(colors::primary).name()));
    row->addWidget(dot_, 0, Qt::AlignTop);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Texts from the cloud may be in either script; they still start at the
    // reading side of the interface.
    const bool rtl = l10nOf(parent).isRtl();
    // AlignAbsolute stops Qt from mirroring left and right by layout direction; the side is
    // already chosen from the interface language here, and a second flip would undo it.
    for (QLabel* label : {title_, content_, time_})
        label->setAlignment(Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    title_->setText(titleText());
    content_->setText(notification_.content);
    content_->setVisible(!notification_.content.isEmpty());
    TilloraType::text({.color = colors::color(colors::muted), .size = 12.5}).applyTo(content_);
    time_->setText(notification_.time);
    time_->setVisible(!notification_.time.isEmpty());
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(time_);

    fade_->setDuration(180);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only moves unreadShade_; paintEvent turns it into the background. A new tile
    // starts at its final shade, so building a list does not set off fades.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        unreadShade_ = value.toDouble();
        update();
    });
    refreshLook();
}

QString NotificationTile::titleText() const
{
    return notification_.title.isEmpty() ? l10nOf(this).t(QStringLiteral("Notification")) : notification_.title;
}

void NotificationTile::setRead(bool read)
{
    if (read == read_)
        return;
    read_ = read;
    // The fade starts from the shade reached so far, not from 0 or 1. If a mark is taken back
    // halfway through the 180 ms, the background returns from there without a jump. Dot, icon and
    // title weight switch at once through refreshLook.
    fade_->stop();
    fade_->setStartValue(unreadShade_);
    fade_->setEndValue(read ? 0.0 : 1.0);
    fade_->start();
    refreshLook();
}

void NotificationTile::refreshLook()
{
    // The title stops at two lines; the label wraps, so cut it by hand.
    TilloraType::text({.color = colors::color(colors::ink), .size = 14.5, .weight = read_ ? 400 : 600})
        .applyTo(title_);
    icon_->setPixmap(read_ ? circledIcon(notification_.icon(), colors::color(colors::surfaceContainer),
                                         colors::color(colors::unselectedControl), this)
                           : circledIcon(notification_.icon(), colors::withAlpha(kUnreadIconCircle, 0.35),
                                         colors::color(colors::primary), this));
    dot_->setVisible(!read_);
    // A read tile is not disabled: it loses the hand cursor and keyboard focus, and a click that
    // still arrives is dropped by NotificationsDialog::markRead.
    setCursor(read_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(read_ ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(read_ ? titleText() : l10nOf(this).t(QStringLiteral("Unread")) + QStringLiteral(", ") + titleText());
    update();
}

QSize NotificationTile::sizeHint() const
{
    // The height depends on how the texts wrap, so the hint is worked out for a nominal width of
    // 360; the layout asks heightForWidth again for the real width.
    return QSize(360, heightForWidth(360));
}

int NotificationTile::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

// The base class is not called because QAbstractButton leaves painting to its subclasses. Child
// widgets are painted afterwards, so the tint lies behind icon and texts. A fully unread tile gets
// alpha 0.5, one halfway through its fade 0.25.
void NotificationTile::paintEvent(QPaintEvent*)
{
    if (unreadShade_ <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), colors::withAlpha(colors::primaryContainer, 0.5 * unreadShade_));
}

// ---- NotificationsDialog ----

NotificationsDialog::NotificationsDialog(state::Container& container, QWidget* parent)
    : Overlay<bool>(parent),
      container_(container),
      title_(new QLabel),
      badge_(new QLabel),
      markAll_(new QPushButton),
      refresh_(new QPushButton)
{
    setObjectName(QStringLiteral("notifications-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 14, 10, 12);
    header->setSpacing(10);
    auto* bell = new QLabel;
    bell->setFixedSize(kIconCircle, kIconCircle);
    bell->setPixmap(circledIcon(QStringLiteral("bell"), colors::color(colors::primaryContainer),
                                colors::color(colors::primary), this));
    header->addWidget(bell);
    title_->setObjectName(QStringLiteral("notifications-title"));
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    header->addWidget(title_);
    badge_->setObjectName(QStringLiteral("notifications-count-badge"));
    badge_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 11px; padding: 0 9px;")
                              .arg(colors::color(colors::primaryContainer).name(), colors::color(colors::primary).name()));
    TilloraType::brand(12, {.weight = 600}).applyTo(badge_);
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge_->setFixedHeight(22);
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    header->addStretch();
    auto* close = makeDialogCloseButton(*this, QStringLiteral("notifications-close"));
    close_ = close;
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(makeDivider());

    // This inner layout holds just the current body, so rebuildBody can swap it without touching
    // header, dividers or footer.
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_, 1);

    layout->addWidget(makeDivider());
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(8, 4, 8, 4);
    for (QPushButton* button : {markAll_, refresh_}) {
        button->setProperty("variant", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
    }
    markAll_->setObjectName(QStringLiteral("notifications-mark-all"));
    refresh_->setObjectName(QStringLiteral("notifications-refresh"));
    connect(markAll_, &QPushButton::clicked, this, &NotificationsDialog::markAllRead);
    connect(refresh_, &QPushButton::clicked, this, &NotificationsDialog::startRefresh);
    footer->addWidget(markAll_);
    footer->addStretch();
    footer->addWidget(refresh_);
    layout->addLayout(footer);

    // The feed lives while the dialog watches it: each opening loads afresh.
    feedSubscription_ = container_.listen(notificationFeedProvider, [this](const auto&, const auto&) {
        rebuildBody();
        refreshHeaderAndFooter();
    });
    // Both calls need the widgets made above, among them close_ and bodyLayout_, which have no
    // initial value. They also show the feed's present state at once instead of waiting for its
    // first change.
    rebuildBody();
    refreshHeaderAndFooter();
}

// Null means that no list has arrived yet, which differs from an empty list: the first leads to
// the skeleton or offline body, the second to the empty one.
const std::vector<AppNotification>* NotificationsDialog::listed() const
{
    return listed_ ? &*listed_ : nullptr;
}

// Read is the union of the feed's flag and the marks made here. A reloaded feed that still reports
// an item as unread therefore doesn't undo a mark whose request is under way.
bool NotificationsDialog::isRead(const AppNotification& notification) const
{
    return notification.read || readHere_.contains(notification.id);
}

qint64 NotificationsDialog::unreadCount() const
{
    const auto* list = listed();
    if (!list)
        return 0;
    return std::count_if(list->begin(), list->end(), [this](const AppNotification& n) { return !isRead(n); });
}

QString NotificationsDialog::unreadLabel() const
{
    const qint64 count = unreadCount();
    if (count <= 0)
        return {};
    return l10nOf(this).t(QStringLiteral("{n} new")).replace(QStringLiteral("{n}"), QString::number(count));
}

// Empty unless the list body shows, since the other bodies have no scroll area. The pointers are
// valid only until the next rebuildBody.
std::vector<NotificationTile*> NotificationsDialog::tiles() const
{
    if (!scroll_ || !scroll_->widget())
        return {};
    const auto found = scroll_->widget()->findChildren<NotificationTile*>();
    return {found.begin(), found.end()};
}

QWidget* NotificationsDialog::makeSkeleton()
{
    auto* skeleton = new QWidget;
    skeleton->setObjectName(QStringLiteral("notifications-skeleton"));
    auto* column = new QVBoxLayout(skeleton);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(16);
    const QString grey = colors::color(colors::surfaceContainer).name();
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* circle = new QWidget;
        circle->setFixedSize(kIconCircle, kIconCircle);
        circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(grey));
        row->addWidget(circle, 0, Qt::AlignTop);
        auto* bars = new QVBoxLayout;
        bars->setSpacing(8);
        for (int width : {220, 150}) {
            auto* bar = new QWidget;
            bar->setFixedSize(width, 10);
            bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(grey));
            bars->addWidget(bar);
        }
        row->addLayout(bars);
        row->addStretch();
        column->addLayout(row);
    }
    column->addStretch();
    return skeleton;
}

QWidget* NotificationsDialog::makePane(const QString& icon, const QString& title, const QString& detail,
                                       bool withRetry)
{
    const AppLocalizations l10n = l10nOf(this);
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(28, 32, 28, 32);
    column->setSpacing(8);
    auto* picture = new QLabel;
    picture->setPixmap(pixmap(icon, 40, colors::color(colors::unselectedControl), this));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* heading = new QLabel(title);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    TilloraType::brand(16, {.color = colors::color(colors::ink), .weight = 600}).applyTo(heading);
    column->addWidget(heading);
    auto* text = new QLabel(detail);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(text);
    column->addWidget(text);
    // Cleared first, so a pane without the button doesn't leave retry_ pointing into the previous
    // one.
    retry_ = nullptr;
    if (withRetry) {
        retry_ = new QPushButton(l10n.t(QStringLiteral("Try again")));
        retry_->setObjectName(QStringLiteral("notifications-try-again"));
        retry_->setProperty("variant", QStringLiteral("outlined"));
        retry_->setCursor(Qt::PointingHandCursor);
        connect(retry_, &QPushButton::clicked, this, &NotificationsDialog::startRefresh);
        column->addSpacing(8);
        column->addWidget(retry_, 0, Qt::AlignCenter);
    }
    return pane;
}

void NotificationsDialog::rebuildBody()
{
    const AppLocalizations l10n = l10nOf(this);
    const auto value = container_.read(notificationFeedProvider);
    // listed_ is replaced only when the feed offers a value. After a failed reload the earlier
    // list stays on screen, and the offline pane appears only if there has never been one.
    if (const auto* latest = value.valueOrNull())
        listed_ = *latest;
    const std::vector<AppNotification>* list = listed();
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;

    QWidget* next = nullptr;
    QScrollArea* nextScroll = nullptr;
    // The order of the cases matters: without a list, an error means offline and anything else
    // counts as still loading; list may be dereferenced only after both tests.
    if (!list && !value.isError()) {
        bodyKind_ = QStringLiteral("skeleton");
        next = makeSkeleton();
    } else if (!list) {
        // Every kind of failure reads as offline here.
        bodyKind_ = QStringLiteral("offline");
        next = makePane(QStringLiteral("cloud-off"), l10n.t(QStringLiteral("Notifications are unavailable offline")),
                        l10n.t(QStringLiteral("They will appear when this till is back online.")), true);
    } else if (list->empty()) {
        bodyKind_ = QStringLiteral("empty");
        next = makePane(QStringLiteral("bell"), l10n.t(QStringLiteral("No new notifications")),
                        l10n.t(QStringLiteral("We'll let you know here when something important happens")), false);
    } else {
        bodyKind_ = QStringLiteral("list");
        nextScroll = new QScrollArea;
        nextScroll->setObjectName(QStringLiteral("notifications-list"));
        nextScroll->setWidgetResizable(true);
        nextScroll->setFrameShape(QFrame::NoFrame);
        nextScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        nextScroll->setFocusPolicy(Qt::NoFocus);
        auto* content = new QWidget;
        content->setAutoFillBackground(false);
        nextScroll->viewport()->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        bool first = true;
        for (const AppNotification& notification : *list) {
            if (!first) {
                column->addWidget(makeDivider());
            }
            first = false;
            // The tile is built with the dialog as parent because its constructor reads the
            // language through that parent; adding it to the column moves it under the scrolled
            // content, where tiles() finds it.
            auto* tile = new NotificationTile(notification, isRead(notification), this);
            connect(tile, &QAbstractButton::clicked, this, [this, tile] { markRead(tile->notification()); });
            column->addWidget(tile);
        }
        column->addStretch();
        nextScroll->setWidget(content);
        next = nextScroll;
    }
    // The old body vanishes at once but is destroyed later from the event loop, so a child whose
    // signal handler is still running isn't deleted under it.
    if (body_) {
        bodyLayout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = next;
    scroll_ = nextScroll;
    // A skeleton is built without makePane, so retry_ may still name the button of the old pane.
    // That pane is only scheduled for deletion, so the ancestor test can still be made here;
    // afterwards retry_ is either inside the new body or null.
    if (!nextScroll)
        retry_ = retry_ && body_->isAncestorOf(retry_) ? retry_ : nullptr;
    else
        retry_ = nullptr;
    bodyLayout_->addWidget(body_, 1);
    if (scroll_)
        scroll_->verticalScrollBar()->setValue(scrolled);
    updateGeometry();
}

void NotificationsDialog::refreshHeaderAndFooter()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Notifications")));
    const QString label = unreadLabel();
    badge_->setText(label);
    badge_->setVisible(!label.isEmpty());
    close_->setToolTip(l10n.t(QStringLiteral("Close")));
    // Tiles follow the marks here rather than being rebuilt, which keeps the scroll position and
    // lets each one fade. setRead returns early for tiles that did not change.
    for (NotificationTile* tile : tiles())
        tile->setRead(isRead(tile->notification()));

    markAll_->setText(l10n.t(QStringLiteral("Mark all as read")));
    // While marking runs the button is disabled, yet it keeps the primary colour for its spinner;
    // the faded ink is for when there is nothing left to mark.
    markAll_->setEnabled(unreadCount() > 0 && !markingAll_);
    showButtonSpinner(markAll_, markingAll_, QStringLiteral("done-all"),
                      markAll_->isEnabled() || markingAll_ ? colors::color(colors::primary)
                                                           : colors::withAlpha(colors::ink, 0.38));
    refresh_->setText(l10n.t(QStringLiteral("Refresh")));
    refresh_->setEnabled(!refreshing_);
    showButtonSpinner(refresh_, refreshing_, QStringLiteral("refresh"), colors::color(colors::primary));
    if (retry_) {
        retry_->setEnabled(!refreshing_);
        showButtonSpinner(retry_, refreshing_, QStringLiteral("refresh"), colors::color(colors::ink));
    }
}

void NotificationsDialog::markRead(const AppNotification& notification)
{
    if (isRead(notification))
        return;
    // The mark is shown first and sent afterwards. The reference may point into the clicked tile;
    // it stays valid for the send below because refreshHeaderAndFooter restyles tiles but does not
    // replace them.
    readHere_.insert(notification.id);
    refreshHeaderAndFooter();
    runDetached(sendMarkRead(container_.weak(), notification.id, QPointer<NotificationsDialog>(this)),
                QStringLiteral("notifications-mark-read"));
}

// Static, with its arguments by value, since they must outlive both the caller and the dialog. The
// request goes on after the dialog closes; self is used only to take a mark back.
QCoro::Task<> NotificationsDialog::sendMarkRead(state::WeakContainer container, QString id,
                                                QPointer<NotificationsDialog> self)
{
    // The failure is noted in a flag and handled after the catch block, so both outcomes share the
    // same check on self.
    bool failed = false;
    try {
        const auto api = container->read(notificationsApiProvider);
        co_await api->markRead(id);
    } catch (...) {
        recordUnexpected(std::current_exception(), QStringLiteral("notifications:read"));
        failed = true;
    }
    // The cloud did not take it: show it unread again rather than pretend.
    if (failed && self) {
        self->readHere_.remove(id);
        self->refreshHeaderAndFooter();
    }
}

void NotificationsDialog::markAllRead()
{
    if (markingAll_)
        return;
    // Collects only what this call is about to change. If A was already marked by itself and B and
    // C are unread, ids is {B, C}; should the request fail, B and C return to unread and the mark
    // on A stays.
    QSet<QString> ids;
    if (const auto* list = listed()) {
        for (const AppNotification& notification : *list) {
            if (!notification.read && !readHere_.contains(notification.id))
                ids.insert(notification.id);
        }
    }
    if (ids.isEmpty())
        return;
    // Marks and flag are set before the single refresh, so the tiles turn read and the spinner
    // appears together.
    readHere_.unite(ids);
    markingAll_ = true;
    refreshHeaderAndFooter();
    runDetached(sendMarkAllRead(container_.weak(), ids, QPointer<NotificationsDialog>(this)),
                QStringLiteral("notifications-mark-all-read"));
}

QCoro::Task<> NotificationsDialog::sendMarkAllRead(state::WeakContainer container, QSet<QString> ids,
                                                   QPointer<NotificationsDialog> self)
{
    bool failed = false;
    try {
        const auto api = container->read(notificationsApiProvider);
        co_await api->markAllRead();
    } catch (...) {
        recordUnexpected(std::current_exception(), QStringLiteral("notifications:read-all"));
        failed = true;
    }
    // The dialog may have been closed during the await, and then there is no state left to
    // restore. Otherwise markingAll_ must be reset on success and failure alike, or the button
    // would stay disabled.
    if (!self)
        co_return;
    if (failed)
        self->readHere_.subtract(ids);
    self->markingAll_ = false;
    self->refreshHeaderAndFooter();
}

// Serves both the footer's refresh button and the offline pane's retry button. The flag lets one
// refresh run at a time and puts the spinner on whichever of them is shown.
void NotificationsDialog::startRefresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    refreshHeaderAndFooter();
    runDetached(runRefresh(container_.weak(), QPointer<NotificationsDialog>(this)), QStringLiteral("notifications-refresh"));
}

QCoro::Task<> NotificationsDialog::runRefresh(state::WeakContainer container, QPointer<NotificationsDialog> self)
{
    container->invalidate(notificationFeedProvider);
    auto node = container->nodeFor(notificationFeedProvider);
    // Every condition is tested again after each await: the feed may have started loading once
    // more, or the node or container may have gone meanwhile. Invalidating comes before this loop,
    // so it waits for the new load and not for the old value.
    while (container && node->peek() && node->peek()->isLoading() && !node->isDisposed())
        co_await node->settled();
    // A failure shows through the body; the marks made here are kept.
    if (!self)
        co_return;
    self->refreshing_ = false;
    self->refreshHeaderAndFooter();
}

QSize NotificationsDialog::sizeHint() const
{
    // Leaves 24 on each side of the window within 280 to 460: a window 400 wide gives 352, one 800
    // wide gives 460. Without a parent, 508 by 800 is assumed, which gives the full 460.
    const QSize window = parentWidget() ? parentWidget()->size() : QSize(508, 800);
    const int width = std::clamp(window.width() - 48, 280, 460);
    // At most 78 % of the window's height, but never below 240, so that the bounds used at the end
    // cannot cross. A window 600 high allows 468.
    const int most = std::max(240, int(window.height() * 0.78));
    int wanted = layout()->sizeHint().height();
    // A scroll area's own hint does not reflect the full length of its content, so it is swapped
    // for the content's. With a layout hint of 400, a scroll hint of 200 and content of 500, 700
    // is wanted before the limits apply.
    if (scroll_ && scroll_->widget()) {
        wanted = wanted - scroll_->sizeHint().height() + scroll_->widget()->sizeHint().height();
    }
    return QSize(width, std::min(std::max(wanted, 240), most));
}

void NotificationsDialog::paintEvent(QPaintEvent* event)
{
    Overlay<bool>::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 wide line on whole pixels; without it the outer half of
    // the stroke would be cut off at the edge.
    painter.setPen(QPen(colors::color(colors::outlineVariant), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

void NotificationsDialog::changeEvent(QEvent* event)
{
    // Pane texts and tile alignment are fixed when they are built, so a new language needs a new
    // body, not just new labels in header and footer.
    if (event->type() == QEvent::LocaleChange) {
        rebuildBody();
        refreshHeaderAndFooter();
    }
    Overlay<bool>::changeEvent(event);
}

namespace {

// Gives the caller a task that is already finished, so it can await the result in the same way
// when there is no overlay host.
QCoro::Task<> nothingToShow()
{
    co_return;
}

// Drops the dialog's result, turning its task into the plain one that showNotificationsDialog
// returns. The task is taken by value so that it lives in the coroutine's frame for as long as it
// is awaited.
QCoro::Task<> awaitDialog(QCoro::Task<std::optional<bool>> shown)
{
    co_await std::move(shown);
}

}  // namespace

// Not a coroutine itself: the host lookup and the creation of the dialog happen during the call,
// and the returned task ends with the dialog.
QCoro::Task<> showNotificationsDialog(state::Container& container, QWidget* context)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        return nothingToShow();
#ifdef Q_OS_WIN
    const bool outsideCloses = true;
#else
    const bool outsideCloses = false;
#endif
    return awaitDialog(host->showDialog(new NotificationsDialog(container), {.dismissible = outsideCloses}));
}

}  // namespace tillora
