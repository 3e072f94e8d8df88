/*
 * Maps each provider's address to its live node, creating the node on first use, and decides when
 * nodes rebuild and when they go. Stale nodes and disposal candidates wait in separate queues of
 * weak pointers; a queued node may vanish or change before its turn, so it is checked again then.
 * Queued rebuilds run once no build is in progress, disposals on a later turn of the event loop.
 */
#include "state/container.h"

#include <sstream>

#include <QTimer>
#include <QtGlobal>

namespace tillora::state {

Container::Container(std::vector<Override> overrides)
    : thread_(std::this_thread::get_id()), life_(std::make_shared<int>(0))
{
    for (auto& item : overrides) {
        const auto* target = item.target;
        // The last override given for a target wins.
        overrides_[target] = std::move(item);
    }
}

Container::~Container()
{
    assertThread();
    // Coroutines resumed by the disposals below see the container as gone.
    life_.reset();
    // From here flush(), considerDisposal() and forget() return at once, so the disposals start no
    // queued rebuild and leave nodes_ to the clear() below.
    tearingDown_ = true;
    // Keep every node alive until all have run their disposers, so that no
    // disposer sees a half-destroyed neighbour.
    auto nodes = nodes_;
    for (auto& [key, node] : nodes)
        node->dispose();
    nodes_.clear();
}

void Container::wrongThread(const std::string& holder) const
{
    std::ostringstream thread;
    thread << std::this_thread::get_id();
    qFatal("state container used off its thread (from thread %s%s%s)", thread.str().c_str(),
           holder.empty() ? "" : ", holder ", holder.c_str());
}

std::shared_ptr<NodeBase> Container::nodeForBase(const ProviderBase& provider)
{
    assertThread(provider.name());
    if (auto found = nodes_.find(&provider); found != nodes_.end())
        return found->second;
    const ProviderBase* source = &provider;
    if (auto replaced = overrides_.find(&provider); replaced != overrides_.end())
        source = replaced->second.replacement.get();
    // The replacement creates the node, but the original provider stays its key, so lookups and
    // forget() still find it.
    auto node = source->createNode(*this, provider);
    nodes_.emplace(&provider, node);
    return node;
}

void Container::invalidate(const ProviderBase& provider)
{
    assertThread(provider.name());
    if (auto found = nodes_.find(&provider); found != nodes_.end()) {
        auto node = found->second;
        node->markStale();
        flush();
    }
}

bool Container::exists(const ProviderBase& provider) const
{
    assertThread(provider.name());
    return nodes_.count(&provider) > 0;
}

void Container::scheduleRebuild(NodeBase& node)
{
    pending_.push_back(node.weak_from_this());
}

void Container::leaveBuild()
{
    --buildDepth_;
    flush();
}

void Container::flush()
{
    // A nested call leaves its work to the outer loop, which runs until the queue is empty. During
    // builds, the outermost leaveBuild() does the flushing.
    if (flushing_ || buildDepth_ > 0 || tearingDown_)
        return;
    flushing_ = true;
    while (!pending_.empty()) {
        auto node = pending_.front().lock();
        pending_.pop_front();
        // An unobserved node leaves the queue still stale; ensureFresh() rebuilds it on its next
        // read.
        if (node && !node->isDisposed() && node->isStale() && node->isObserved())
            node->rebuild();
    }
    flushing_ = false;
}

void Container::considerDisposal(NodeBase& node)
{
    if (tearingDown_ || node.isDisposed() || !node.key().autoDispose() || node.isObserved()
        || node.isKeptAlive())
        return;
    disposalCandidates_.push_back(node.weak_from_this());
    scheduleCollection();
}

void Container::scheduleCollection()
{
    if (collectionScheduled_)
        return;
    collectionScheduled_ = true;
    QTimer::singleShot(0, &timerContext_, [this] { collectUnused(); });
}

void Container::collectUnused()
{
    assertThread();
    collectionScheduled_ = false;
    // Disposing a node can free what it watched, so passes repeat: if A watches B and B watches C,
    // all auto-dispose and otherwise unused, they go in three passes.
    while (!disposalCandidates_.empty()) {
        auto candidates = std::move(disposalCandidates_);
        disposalCandidates_.clear();
        for (auto& weak : candidates) {
            auto node = weak.lock();
            if (node && !node->isDisposed() && !node->isObserved() && !node->isKeptAlive())
                node->dispose();
        }
    }
}

void Container::forget(NodeBase& node)
{
    if (tearingDown_)
        return;
    if (auto found = nodes_.find(&node.key()); found != nodes_.end() && found->second.get() == &node)
        nodes_.erase(found);
}

}  // namespace tillora::state
