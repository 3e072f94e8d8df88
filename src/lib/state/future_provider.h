#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "state/async_value.h"
#include "state/notifier_base.h"
#include "state/ref.h"

namespace tillora::state {

// A node whose value is an AsyncValue<T>; coroutines can wait for it to settle.
template <class T>
class AsyncNode : public ValueNode<AsyncValue<T>> {
public:
    using ValueNode<AsyncValue<T>>::ValueNode;

    struct Settled {
        std::weak_ptr<AsyncNode> node;
        bool await_ready() const
        {
            auto n = node.lock();
            return !n || n->isDisposed() || !n->peek() || !n->peek()->isLoading();
        }
        void await_suspend(std::coroutine_handle<> handle) { node.lock()->waiters_.push_back(handle); }
        void await_resume() const {}
    };

    Settled settled() { return Settled{std::static_pointer_cast<AsyncNode>(this->shared_from_this())}; }

    // Starts a computation; its result is applied only if no newer one began.
    void begin(QCoro::Task<T> task)
    {
        const auto& previous = this->peek();
        this->setValue(previous ? previous->reloading() : AsyncValue<T>::loading());
        finish(std::static_pointer_cast<AsyncNode>(this->shared_from_this()), this->generation(),
               std::move(task));
    }

    void settle(AsyncValue<T> value)
    {
        const auto& previous = this->peek();
        if (value.isError() && previous)
            value = value.withPreviousValue(*previous);
        this->setValue(std::move(value));
    }

protected:
    void onValueSet() override
    {
        if (this->peek()->isLoading())
            return;
        releaseWaiters();
    }

    void releaseWaiters() override
    {
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto handle : waiters)
            handle.resume();
    }

    void setBuildError(std::exception_ptr error) override { settle(AsyncValue<T>::error(std::move(error))); }

private:
    static QCoro::Task<> finish(std::weak_ptr<AsyncNode> weak, std::uint64_t generation, QCoro::Task<T> task)
    {
        std::optional<AsyncValue<T>> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await std::move(task));
        } catch (...) {
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        auto node = weak.lock();
        if (node && !node->isDisposed() && node->generation() == generation)
            node->settle(std::move(*outcome));
    }

    std::vector<std::coroutine_handle<>> waiters_;
};

// Watches an asynchronous holder and waits for its data (rethrowing its error).
// The Ref is taken by value so the coroutine owns it.
template <class P>
QCoro::Task<typename P::Data> awaitData(Ref ref, const P& provider)
{
    ref.watch(provider);
    auto node = ref.container().nodeFor(provider);
    while (node->peek() && node->peek()->isLoading() && !node->isDisposed())
        co_await node->settled();
    co_return node->get().requireValue();
}

// A holder computed by a coroutine. The build function must not be a
// capturing lambda: its frame would outlive the captures.
template <class T>
class FutureProvider : public ProviderBase {
public:
    using Data = T;
    using Value = AsyncValue<T>;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    class Node : public AsyncNode<T> {
    public:
        Node(Container& container, const ProviderBase& key, Build build)
            : AsyncNode<T>(container, key), build_(std::move(build))
        {
        }

    protected:
        void performBuild(Ref& ref) override { this->begin(build_(ref)); }

    private:
        Build build_;
    };

    explicit FutureProvider(Build build, ProviderOptions options = {})
        : ProviderBase(options), build_(std::move(build))
    {
    }

    std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const override
    {
        return std::make_shared<Node>(container, key, build_);
    }

    Override overrideWith(Build build) const
    {
        return {this, std::make_shared<FutureProvider>(std::move(build), ProviderOptions{name(), autoDispose()})};
    }

    Override overrideWithValue(T value) const
    {
        auto shared = std::make_shared<T>(std::move(value));
        return overrideWith([shared](Ref) { return ready(*shared); });
    }

private:
    static QCoro::Task<T> ready(T value) { co_return value; }

    Build build_;
};

// A notifier whose state is asynchronous: `build` is a coroutine, and the
// operations set loading, data or error states themselves.
template <class T>
class AsyncNotifier : public NotifierBase<AsyncValue<T>> {
public:
    using Data = T;
    using State = AsyncValue<T>;
    virtual QCoro::Task<T> build(Ref ref) = 0;
};

template <class N>
class AsyncNotifierProvider : public ProviderBase {
public:
    using Data = typename N::Data;
    using Value = AsyncValue<Data>;
    using Factory = std::function<std::shared_ptr<N>()>;

    class Node : public AsyncNode<Data> {
    public:
        Node(Container& container, const ProviderBase& key, Factory factory)
            : AsyncNode<Data>(container, key), notifier_(factory())
        {
        }
        std::shared_ptr<N> notifier() { return notifier_; }

    protected:
        void performBuild(Ref& ref) override
        {
            notifier_->ref_ = std::make_shared<Ref>(ref);
            this->begin(runBuild(notifier_, ref));
        }

    private:
        // Holds the notifier for as long as its build runs, so `this` inside
        // the build stays valid even if the holder is disposed meanwhile.
        static QCoro::Task<Data> runBuild(std::shared_ptr<N> notifier, Ref ref)
        {
            co_return co_await notifier->build(ref);
        }

        std::shared_ptr<N> notifier_;
    };

    // An empty factory makes a default-constructed N.
    explicit AsyncNotifierProvider(Factory factory = {}, ProviderOptions options = {})
        : ProviderBase(options), factory_(factory ? std::move(factory) : Factory([] { return std::make_shared<N>(); }))
    {
    }

    std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const override
    {
        auto node = std::make_shared<Node>(container, key, factory_);
        node->notifier()->node_ = node;
        return node;
    }

    Override overrideWith(Factory factory) const
    {
        return {this,
                std::make_shared<AsyncNotifierProvider>(std::move(factory), ProviderOptions{name(), autoDispose()})};
    }

private:
    Factory factory_;
};

}  // namespace tillora::state
