#pragma once

#include <deque>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QObject>

#include "state/node.h"
#include "state/provider_base.h"
#include "state/subscription.h"
#include "state/weak_container.h"

namespace tillora::state {

// Owns the live holders of one application (or one test). Everything runs on
// the thread that made the container; with thread checks on (every build but
// Release) any operation from another thread stops the program with a
// message that names the holder.
//
// Holders are given as their declaration (`tenantSlugProvider`) or as a
// family member (`initialDownloadDoneProvider(branchId)`).
class Container {
public:
    explicit Container(std::vector<Override> overrides = {});
    ~Container();

    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // The current value, computed first when needed; rethrows a synchronous
    // holder's build error. The reference is to the holder's own immutable
    // value: it stays valid until the holder's value next changes or the
    // holder is disposed. Copy it to keep it longer (an AsyncValue copies
    // only a reference to its data).
    template <class X>
    const typename ProviderOf<X>::Value& read(const X& provider)
    {
        auto node = nodeFor(provider);
        struct Consider {
            Container& container;
            NodeBase& node;
            ~Consider() { container.considerDisposal(node); }
        } consider{*this, *node};
        return node->get();
    }

    // The notifier object behind a notifier holder.
    template <class X>
    auto notifier(const X& provider)
    {
        auto node = nodeFor(provider);
        node->ensureFresh();
        considerDisposal(*node);
        return node->notifier();
    }

    // Calls `listener(previous, next)` after every change of the value
    // (`previous` is null for the first). A synchronous holder's build error
    // goes to `onError`, or is logged when there is none. What a listener
    // throws is logged with the holder's name; the others still hear.
    template <class X, class F>
    [[nodiscard]] Subscription listen(const X& provider, F&& listener, bool fireImmediately = false,
                                      ErrorListener onError = {})
    {
        auto node = nodeFor(provider);
        node->ensureFresh();
        const auto id = node->addListener(typename ProviderOf<X>::Node::Listener(std::forward<F>(listener)),
                                          std::move(onError));
        Subscription subscription(node, id);
        if (fireImmediately)
            node->tellNow(id);
        return subscription;
    }

    // Marks the holder for recomputation; watched holders rebuild at once,
    // others on their next read.
    void invalidate(const ProviderBase& provider);
    void invalidate(const std::shared_ptr<const ProviderBase>& member) { invalidate(*member); }

    bool exists(const ProviderBase& provider) const;
    bool exists(const std::shared_ptr<const ProviderBase>& member) const { return exists(*member); }

    // Disposes auto-dispose holders that nobody watches any more. Runs by
    // itself on the next turn of the event loop; tests may call it directly.
    void collectUnused();

    // A handle that tells when this container is gone, for coroutines.
    WeakContainer weak() { return WeakContainer(this, life_); }

    // Stops the program when called off the container's thread (with thread
    // checks on); `holder` names what was touched.
    void assertThread(const std::string& holder = {}) const
    {
#ifdef TILLORA_THREAD_CHECKS
        if (std::this_thread::get_id() != thread_)
            wrongThread(holder);
#else
        (void)holder;
#endif
    }

    // Node lookup for the typed layers (Ref and the holder kinds).
    template <class X>
    std::shared_ptr<typename ProviderOf<X>::Node> nodeFor(const X& provider)
    {
        return std::static_pointer_cast<typename ProviderOf<X>::Node>(nodeForBase(declarationOf(provider)));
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
    [[noreturn]] void wrongThread(const std::string& holder) const;
    void scheduleCollection();

    std::thread::id thread_;
    // Expires when the container starts going; WeakContainer watches it.
    std::shared_ptr<const void> life_;
    std::unordered_map<const ProviderBase*, Override> overrides_;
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
