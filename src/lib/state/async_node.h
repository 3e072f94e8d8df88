#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "state/async_value.h"
#include "state/ref.h"

namespace tillora::state {

// A node whose value is an AsyncValue<T>; coroutines can wait for it to settle.
template <class T>
class AsyncNode : public ValueNode<AsyncValue<T>> {
public:
    using Data = T;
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

    // Resumes once the value is no longer loading (or the node goes).
    Settled settled() { return Settled{std::static_pointer_cast<AsyncNode>(this->shared_from_this())}; }

    // Starts a computation; its result is applied only if no newer one began.
    void begin(QCoro::Task<T> task)
    {
        const auto* previous = this->peek();
        this->setValue(previous ? previous->reloading() : AsyncValue<T>::loading());
        finish(std::static_pointer_cast<AsyncNode>(this->shared_from_this()), this->generation(),
               std::move(task));
    }

    void settle(AsyncValue<T> value)
    {
        const auto* previous = this->peek();
        if (value.isError() && previous)
            value = value.withPreviousValue(*previous);
        this->setValue(std::move(value));
    }

protected:
    // The computations waiting for this value go on before anyone is told,
    // so that they have read it by the time dependents are marked.
    void onChanged() override
    {
        if (!this->peek() || !this->peek()->isLoading())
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
            // The failure becomes the holder's value.
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        auto node = weak.lock();
        if (node && !node->isDisposed() && node->generation() == generation)
            node->settle(std::move(*outcome));
    }

    std::vector<std::coroutine_handle<>> waiters_;
};

namespace detail {

template <class T>
QCoro::Task<T> awaitNode(Ref ref, std::shared_ptr<AsyncNode<T>> node)
{
    while (node->peek() && node->peek()->isLoading()) {
        co_await node->settled();
        // A computation that was replaced meanwhile stops here rather than
        // carry on with side effects whose result would be dropped.
        if (!ref.mounted())
            throw DisposedRefError("holder " + node->name() + " was awaited by a computation that is over");
        if (node->isDisposed())
            throw DisposedRefError("holder " + node->name() + " was disposed while awaited");
        // This computation has now read the settled value: its arrival is
        // no reason to rebuild, a later change is.
        ref.self().addDependency(*node);
    }
    co_return node->get().requireValue();
}

}  // namespace detail

// Watches an asynchronous holder and waits for its data (rethrowing its
// error). The awaiting holder rebuilds when the awaited one changes after
// this (a new computation, an invalidation, an error), not when the
// computation it waits for completes. The Ref is taken by value so the
// coroutine owns it.
template <class X>
QCoro::Task<typename ProviderOf<X>::Node::Data> awaitData(Ref ref, const X& provider)
{
    ref.watch(provider);
    auto node = ref.container().nodeFor(provider);
    return detail::awaitNode<typename ProviderOf<X>::Node::Data>(std::move(ref), std::move(node));
}

}  // namespace tillora::state
