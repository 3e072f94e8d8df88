#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "state/container.h"

namespace tillora::state {

struct RefState {
    std::weak_ptr<NodeBase> node;
    std::uint64_t generation = 0;
    bool active = true;
};

// Keeps an auto-dispose holder alive until closed or until the holder rebuilds.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    KeepAliveLink(std::weak_ptr<NodeBase> node, std::uint64_t generation);
    ~KeepAliveLink();
    KeepAliveLink(KeepAliveLink&& other) noexcept;
    KeepAliveLink& operator=(KeepAliveLink&& other) noexcept;
    KeepAliveLink(const KeepAliveLink&) = delete;
    KeepAliveLink& operator=(const KeepAliveLink&) = delete;
    void close();

private:
    std::weak_ptr<NodeBase> node_;
    std::uint64_t generation_ = 0;
};

// What a holder's build function gets: a handle on its own node for one
// computation. It is cheap to copy, so coroutines take it by value; once the
// holder has rebuilt or been disposed, `mounted()` is false and every other
// call throws DisposedRefError.
class Ref {
public:
    explicit Ref(std::shared_ptr<RefState> state) : state_(std::move(state)) {}

    bool mounted() const;
    Container& container() const { return self().container(); }

    // Reads the value and rebuilds this holder when it changes. The
    // reference is the holder's own value, valid as Container::read says.
    template <class X>
    const typename ProviderOf<X>::Value& watch(const X& provider) const
    {
        auto me = self().shared_from_this();
        auto node = me->container().nodeFor(provider);
        node->ensureFresh();
        me->addDependency(*node);
        return node->current();
    }

    template <class X>
    const typename ProviderOf<X>::Value& read(const X& provider) const
    {
        return self().container().read(provider);
    }

    template <class X>
    auto notifier(const X& provider) const
    {
        return self().container().notifier(provider);
    }

    // A listener that lives as long as this computation.
    template <class X, class F>
    void listen(const X& provider, F&& listener, bool fireImmediately = false, ErrorListener onError = {}) const
    {
        auto& me = self();
        auto subscription = std::make_shared<Subscription>(
            me.container().listen(provider, std::forward<F>(listener), fireImmediately, std::move(onError)));
        me.addDisposer([subscription] { subscription->close(); });
    }

    void invalidate(const ProviderBase& provider) const { self().container().invalidate(provider); }
    void invalidate(const std::shared_ptr<const ProviderBase>& member) const { invalidate(*member); }
    void invalidateSelf() const;

    void onDispose(std::function<void()> callback) const;
    [[nodiscard]] KeepAliveLink keepAlive() const;

    // The node this Ref belongs to; throws when the computation is over.
    NodeBase& self() const;

private:
    std::shared_ptr<RefState> state_;
};

}  // namespace tillora::state
