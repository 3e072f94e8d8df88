#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "data/local/orders_table.h"
#include "state/state.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class ProgressRing;
class PullScroll;
class QueuedOrderCard;

// The Queued tab: the sales stored on this till that still wait to be
// pushed, newest first, read from the till's own store (so it works
// offline). A banner counts them and offers "Sync now", disabled while any
// sync pass runs. Filtered by the order type the screen has selected.
class QueuedTab : public QWidget {
    Q_OBJECT
public:
    QueuedTab(state::Container& container, std::function<void()> clearFilter, QWidget* parent = nullptr);

    // The selected order type's id, or none for all.
    void setTypeFilter(std::optional<QString> typeId);

    enum class Shown { loading, failed, empty, noMatch, list };
    Shown shown() const { return shown_; }
    std::vector<QueuedOrderCard*> cards() const;
    QWidget* banner() const { return banner_; }
    QLabel* bannerText() const { return bannerText_; }
    QPushButton* syncButton() const { return sync_; }
    QString failureText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showOrders();
    void showSyncPhase();
    void setContent(QWidget* content);

    state::Container& container_;
    std::function<void()> clearFilter_;
    std::optional<QString> typeFilter_;
    Shown shown_ = Shown::loading;
    std::shared_ptr<const std::vector<OrderRow>> built_;
    std::optional<QString> builtFilter_;
    QWidget* banner_;
    QLabel* bannerText_;
    QPushButton* sync_;
    ProgressRing* syncRing_;
    PullScroll* scroll_;
    state::Subscription orders_;
    state::Subscription sync_phase_;
};

}  // namespace tillora
