#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QObject>

#include "state/node.h"
#include "state/provider_base.h"
#include "state/subscription.h"

namespace tillora::state {

// Owns the live holders of one application (or one test). Everything runs on
// the thread that made the container.
class Container {
public:
    explicit Container(std::vector<Override> overrides = {});
    ~Container();

    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    template <class P>
    typename P::Value read(const P& provider)
    {
        auto node = nodeFor(provider);
        auto value = node->get();
        considerDisposal(*node);
        return value;
    }

    // The notifier object behind a notifier holder.
    template <class P>
    auto notifier(const P& provider)
    {
        auto node = nodeFor(provider);
        node->ensureFresh();
        considerDisposal(*node);
        return node->notifier();
    }

    // Calls `listener(previous, next)` after every change of the value.
    template <class P, class F>
    [[nodiscard]] Subscription listen(const P& provider, F&& listener, bool fireImmediately = false)
    {
        auto node = nodeFor(provider);
        node->ensureFresh();
        typename P::Node::Listener callback(std::forward<F>(listener));
        Subscription subscription(node, node->addListener(callback));
        if (fireImmediately && node->peek())
            callback(std::nullopt, *node->peek());
        return subscription;
    }

    // Marks the holder for recomputation; watched holders rebuild at once,
    // others on their next read.
    void invalidate(const ProviderBase& provider);

    bool exists(const ProviderBase& provider) const;

    // Disposes auto-dispose holders that nobody watches any more. Runs by
    // itself on the next turn of the event loop; tests may call it directly.
    void collectUnused();

    // Node lookup for the typed layers (Ref and the holder kinds).
    template <class P>
    std::shared_ptr<typename P::Node> nodeFor(const P& provider)
    {
        return std::static_pointer_cast<typename P::Node>(nodeForBase(provider));
    }
    std::shared_ptr<NodeBase> nodeForBase(const ProviderBase& provider);

    // Internal bookkeeping called by nodes.
    void scheduleRebuild(NodeBase& node);
    void considerDisposal(NodeBase& node);
    void forget(NodeBase& node);
    void enterBuild() { ++buildDepth_; }
    void leaveBuild();
    void flush();

private:
    void scheduleCollection();

    std::unordered_map<const ProviderBase*, std::shared_ptr<const ProviderBase>> overrides_;
    std::unordered_map<const ProviderBase*, std::shared_ptr<NodeBase>> nodes_;
    std::deque<std::weak_ptr<NodeBase>> pending_;
    std::vector<std::weak_ptr<NodeBase>> disposalCandidates_;
    QObject timerContext_;
    int buildDepth_ = 0;
    bool flushing_ = false;
    bool collectionScheduled_ = false;
    bool tearingDown_ = false;
};

}  // namespace tillora::state
