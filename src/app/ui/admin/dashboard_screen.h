#pragma once

#include <QWidget>

#include "state/state.h"

class QLabel;

namespace tillora {

// The back office's overview: five counters (orders, products, customers,
// ingredients, users), each the total of page 1 of its collection, and the
// latest eight orders of that same "orders" page. Everything comes from the
// shared page cache, so coming back shows what is held without a request.
// Each block fails on its own: a counter shows "—" until the pages are
// invalidated; the recent orders show their failure with "Retry", which
// reloads the "orders" page and with it the Orders counter.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(state::Container& container, QWidget* parent = nullptr);
    ~DashboardScreen() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateDashboard();

    QLabel* overview_;
    QLabel* recentHeading_;
};

}  // namespace tillora
