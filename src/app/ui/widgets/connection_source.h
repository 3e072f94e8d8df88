#pragma once

#include <vector>

#include <QObject>
#include <qcoro/qcorotask.h>

#include "state/state.h"
#include "ui/widgets/link_status.h"

namespace tillora {

// What the connectivity chip and the connection panel read and do, taken
// from four holders: the work-offline switch, the link, the sync state and
// the number of sales waiting. Both controls own no state of their own and
// redraw on every `changed`. A pass outlives the panel that started it, so
// the container is held weakly: once it is gone, the inputs read as
// nothing known and the operations do nothing.
class ConnectionSource : public QObject {
    Q_OBJECT
public:
    explicit ConnectionSource(state::Container& container, QObject* parent = nullptr);

    ConnectionInputs inputs() const;
    // One sync pass; never fails (the outcome is in the sync state).
    QCoro::Task<> syncNow();
    void toggleOffline();

signals:
    void changed();

private:
    state::WeakContainer container_;
    std::vector<state::Subscription> subscriptions_;
};

}  // namespace tillora
