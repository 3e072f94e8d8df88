#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "json/json.h"
#include "state/state.h"

class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace tillora {

class OrdersTabButton;
class QueuedTab;
class ServerOrdersTab;
class TypeFilterBar;

// The branch's orders as the cloud holds them, in the Active, Upcoming and
// Completed tabs, beside the Queued tab of the sales stored on this till that
// wait to be pushed; a bar of order-type chips filters all four. The three
// server lists are watched from the start, so all of them load when the view
// opens; "Refresh" loads them again (not the Queued tab). The register's
// orders screen and the shell's orders page both show it.
class OrdersView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { active = 0, upcoming = 1, completed = 2, queued = 3 };

    // `leaveAfterEdit` brings the cashier to the register after an order was
    // loaded there for editing.
    OrdersView(state::Container& container, std::function<void()> leaveAfterEdit, QWidget* parent = nullptr);
    ~OrdersView() override;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);
    ServerOrdersTab* serverTab(Tab tab) const;
    QueuedTab* queuedTab() const { return queued_; }
    TypeFilterBar* filterBar() const { return filterBar_; }
    QToolButton* refreshButton() const { return refresh_; }
    OrdersTabButton* tabButton(Tab tab) const;
    const std::optional<Json>& typeFilter() const { return typeFilter_; }

    // Loads the three server lists again, in order.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void selectType(std::optional<Json> type);
    void showLists();
    void showPendingCount();
    void retranslate();

    state::Container& container_;
    std::optional<Json> typeFilter_;
    std::vector<OrdersTabButton*> tabs_;
    QButtonGroup* group_;
    QToolButton* refresh_;
    TypeFilterBar* filterBar_;
    QStackedWidget* pages_;
    std::vector<ServerOrdersTab*> server_;
    QueuedTab* queued_;
    std::vector<state::Subscription> subscriptions_;
};

}  // namespace tillora
