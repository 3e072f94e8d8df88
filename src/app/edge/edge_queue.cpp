/*
 * Sends queued orders to the cloud one after another and records in the store where each one
 * stands. A push saves the order as pushing, waits for the cloud, then saves the state that fits
 * the outcome. Draining takes a sorted copy of the queue and looks each order up again before its
 * turn, since the store can change during a wait. A single order can also be pushed directly, and
 * blocked orders can be put back in the queue.
 */
#include "edge/edge_queue.h"

#include "data/diagnostics.h"
#include "edge/edge_identity.h"

namespace tillora {

namespace {

// One flag for all EdgeQueue objects, so drains exclude each other even when started from
// different queues.
bool draining = false;

// Clears the flag and closes the client however the drain ends.
struct DrainGuard {
    EdgeCloudOrders& client;
    ~DrainGuard()
    {
        client.close();
        draining = false;
    }
};

}  // namespace

EdgeQueue::EdgeQueue(EdgeOrderStore& store, EdgeBranchConfig config, EdgeCloudOrdersFactory factory)
    : store_(store), config_(std::move(config)), factory_(std::move(factory))
{
}

bool EdgeQueue::isDraining()
{
    return draining;
}

std::unique_ptr<EdgeCloudOrders> EdgeQueue::makeClient() const
{
    if (factory_)
        return factory_(config_);
    return std::make_unique<EdgeCloudOrders>(config_);
}

// The order is taken by value because the coroutine outlives the call expression; the client is a
// reference, so the caller must keep it alive until the push ends.
QCoro::Task<EdgePushOutcome> EdgeQueue::push(EdgeCloudOrders& client, EdgeOrder order)
{
    EdgeOrderChanges start;
    start.state = EdgeOrderSyncState::pushing;
    start.attempts = order.attempts + 1;
    start.clearError = true;
    // Saved before anything is sent: if the program stops during the wait, loading finds pushing
    // on disk and queues the order again. A failed save throws here and nothing goes out.
    const EdgeOrder pushing = store_.save(order.copyWith(start));
    const EdgePushResult result = co_await client.push(pushing);

    EdgeOrderChanges end;
    switch (result.outcome) {
    case EdgePushOutcome::confirmed:
        end.state = EdgeOrderSyncState::confirmed;
        end.cloudOrderId = result.cloudOrderId;
        end.referenceNo = result.referenceNo;
        end.serverTotal = result.total;
        end.confirmedAt = edgeNow();
        end.clearError = true;
        break;
    case EdgePushOutcome::rejected:
        end.state = EdgeOrderSyncState::rejected;
        end.lastError = result.message;
        end.lastErrorStatus = result.status;
        break;
    case EdgePushOutcome::blocked:
        end.state = EdgeOrderSyncState::blocked;
        end.lastError = result.message.value_or(QStringLiteral("the cloud refused this Edge"));
        end.lastErrorStatus = result.status;
        break;
    // Back to the queue with queuedAt untouched, so the order keeps its turn for the next drain,
    // while attempts stays raised: an order with 2 is saved with 3.
    case EdgePushOutcome::unavailable:
        end.state = EdgeOrderSyncState::queued;
        end.lastError = result.message.value_or(QStringLiteral("unavailable"));
        end.lastErrorStatus = result.status;
        break;
    }
    store_.save(pushing.copyWith(end));
    co_return result.outcome;
}

QCoro::Task<EdgeDrainReport> EdgeQueue::drain()
{
    EdgeDrainReport report;
    if (!config_.canPushOrders()) {
        report.skipped = true;
        report.reason = QStringLiteral("no_edge_credential");
        co_return report;
    }
    // Nothing suspends between this test and setting the flag, so a second drain on the event loop
    // cannot slip in between.
    if (draining) {
        report.skipped = true;
        report.reason = QStringLiteral("already_draining");
        co_return report;
    }
    draining = true;
    const std::unique_ptr<EdgeCloudOrders> client = makeClient();
    {
        DrainGuard guard{*client};
        const std::vector<EdgeOrder> turns = store_.drainable();
        Diagnostics::note(QStringLiteral("edge: draining %1 order(s)").arg(turns.size()));
        for (const EdgeOrder& turn : turns) {
            // While an earlier push waited, this order may have been retired or pushed through
            // pushOne; sending the old copy could repeat it.
            const auto present = store_.find(turn.uuid);
            if (!present || present->state != EdgeOrderSyncState::queued) {
                ++report.alreadyHandled;
                continue;
            }
            const EdgePushOutcome outcome = co_await push(*client, *present);
            report.record(outcome);
            // The orders behind a blocked one stay queued: of five turns with the second blocked,
            // three are not tried.
            if (outcome == EdgePushOutcome::blocked) {
                report.stoppedEarly = true;
                break;
            }
        }
    }
    Diagnostics::note(QStringLiteral("edge: drain finished — ") + report.toText());
    co_return report;
}

QCoro::Task<std::optional<EdgePushOutcome>> EdgeQueue::pushOne(QString uuid)
{
    auto order = store_.find(uuid);
    if (!order)
        co_return std::nullopt;
    if (order->state == EdgeOrderSyncState::confirmed)
        co_return EdgePushOutcome::confirmed;
    if (!config_.canPushOrders())
        co_return std::nullopt;
    // This changes local orders only; one that is already queued, blocked or rejected goes to the
    // push in its present state.
    store_.enqueue(*order, edgeNow());
    const std::unique_ptr<EdgeCloudOrders> client = makeClient();
    struct Closer {
        EdgeCloudOrders& client;
        ~Closer() { client.close(); }
    } closer{*client};
    const EdgeOrder present = *store_.find(uuid);
    co_return co_await push(*client, present);
}

qint64 EdgeQueue::retryBlocked()
{
    qint64 released = 0;
    // A copy: saving replaces orders in place.
    const std::vector<EdgeOrder> orders = store_.orders();
    const QDateTime now = edgeNow();
    for (const EdgeOrder& order : orders) {
        if (order.state != EdgeOrderSyncState::blocked)
            continue;
        EdgeOrderChanges release;
        release.state = EdgeOrderSyncState::queued;
        // A released order returns to its old place in the queue, and its attempts are kept.
        release.queuedAt = order.queuedAt.value_or(now);
        release.clearError = true;
        store_.save(order.copyWith(release));
        ++released;
    }
    return released;
}

}  // namespace tillora
