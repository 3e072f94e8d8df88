#pragma once

#include <QFrame>

#include "state/state.h"

class QLabel;
class QPushButton;

namespace tillora {

// The amber strip across the register while it sells offline: what that
// means, how many sales wait to be sent, and "Reconnect".
class OfflineBanner : public QFrame {
    Q_OBJECT
public:
    explicit OfflineBanner(state::Container& container, QWidget* parent = nullptr);

    QString messageText() const;
    // "<n> queued"; hidden while nothing waits.
    QLabel* queuedPill() const { return queued_; }
    QPushButton* reconnectButton() const { return reconnect_; }

    // Switches working offline off when it is on, starts a sync pass (not
    // waited for) and loads the register again.
    void reconnect();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void retranslate();

    state::Container& container_;
    state::Subscription pendingSubscription_;
    qint64 pending_ = 0;
    QLabel* message_;
    QLabel* queued_;
    QPushButton* reconnect_;
};

}  // namespace tillora
