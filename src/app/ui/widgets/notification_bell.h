#pragma once

#include <QToolButton>

#include "state/state.h"

namespace tillora {

// The app bar's bell: the number of unread notifications the user may see
// (up to 99, then "99+"); pressing it opens the notifications dialog.
class NotificationBell : public QToolButton {
    Q_OBJECT
public:
    explicit NotificationBell(state::Container& container, QWidget* parent = nullptr);

    qint64 count() const { return count_; }
    // What the badge shows: "" without a badge.
    QString badgeText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> openDialog(state::WeakContainer container, QPointer<NotificationBell> self);
    void refresh();

    state::Container& container_;
    state::Subscription subscription_;
    qint64 count_ = 0;
};

}  // namespace tillora
