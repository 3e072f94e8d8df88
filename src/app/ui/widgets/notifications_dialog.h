#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QSet>

#include "data/notifications/app_notification.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace tillora {

// One notification of the dialog: category icon, title, content and time,
// and a dot while unread. Only an unread tile can be pressed.
class NotificationTile : public QAbstractButton {
    Q_OBJECT
public:
    NotificationTile(AppNotification notification, bool read, QWidget* parent = nullptr);

    const AppNotification& notification() const { return notification_; }
    bool isRead() const { return read_; }
    void setRead(bool read);
    QString titleText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLook();

    AppNotification notification_;
    bool read_;
    double unreadShade_;  // 1 unread, 0 read; animated between
    QVariantAnimation* fade_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* content_;
    QLabel* time_;
    QWidget* dot_;
};

// The latest notifications with mark one read, mark all read and refresh.
// What is marked here shows as read at once; a request the cloud refuses
// puts the notifications back to unread.
class NotificationsDialog : public Overlay<bool> {
    Q_OBJECT
public:
    explicit NotificationsDialog(state::Container& container, QWidget* parent = nullptr);

    std::vector<NotificationTile*> tiles() const;
    // The unread count of the dialog (what it shows, marks here included).
    qint64 unreadCount() const;
    // The header's "{n} new" text; "" when nothing is unread.
    QString unreadLabel() const;
    QPushButton* markAllButton() const { return markAll_; }
    QPushButton* refreshButton() const { return refresh_; }
    // Which body shows: "skeleton", "offline", "empty" or "list".
    QString bodyKind() const { return bodyKind_; }

    void markRead(const AppNotification& notification);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> sendMarkRead(state::WeakContainer container, QString id, QPointer<NotificationsDialog> self);
    static QCoro::Task<> sendMarkAllRead(state::WeakContainer container, QSet<QString> ids,
                                         QPointer<NotificationsDialog> self);
    static QCoro::Task<> runRefresh(state::WeakContainer container, QPointer<NotificationsDialog> self);
    void markAllRead();
    void startRefresh();
    bool isRead(const AppNotification& notification) const;
    const std::vector<AppNotification>* listed() const;

    void rebuildBody();
    void refreshHeaderAndFooter();
    QWidget* makeSkeleton();
    QWidget* makePane(const QString& icon, const QString& title, const QString& detail, bool withRetry);

    state::Container& container_;
    state::Subscription feedSubscription_;
    std::optional<std::vector<AppNotification>> listed_;  // the feed's last list
    QSet<QString> readHere_;
    bool markingAll_ = false;
    bool refreshing_ = false;
    QString bodyKind_;

    QLabel* title_;
    QLabel* badge_;
    QAbstractButton* close_;
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* markAll_;
    QPushButton* refresh_;
};

// Opens the dialog on the overlay host that holds `context`; on Windows a
// click outside closes it.
QCoro::Task<> showNotificationsDialog(state::Container& container, QWidget* context);

}  // namespace tillora
