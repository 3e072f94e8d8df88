#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

#include "state/async_node.h"
#include "state/async_value.h"
#include "state/ref.h"

namespace tillora::state {

// A coroutine build given as a plain function or a capture-free lambda. A
// capturing lambda is refused: its coroutine frame would outlive the lambda
// and read its captures after they are gone.
template <class F, class R, class... Args>
concept CaptureFreeCoroutine = std::is_convertible_v<F, R (*)(Args...)>;

// A holder computed by a coroutine.
template <class T>
class FutureProvider : public ProviderBase {
public:
    using Data = T;
    using Value = AsyncValue<T>;
    using BuildFunction = QCoro::Task<T> (*)(Ref);

    class Node : public AsyncNode<T> {
    public:
        Node(Container& container, const ProviderBase& key, std::function<QCoro::Task<T>(Ref)> start)
            : AsyncNode<T>(container, key), start_(std::move(start))
        {
        }

    protected:
        void performBuild(Ref& ref) override { this->begin(start_(ref)); }

    private:
        std::function<QCoro::Task<T>(Ref)> start_;
    };

    template <CaptureFreeCoroutine<QCoro::Task<T>, Ref> F>
    explicit FutureProvider(F build, ProviderOptions options = {})
        : FutureProvider(Start(static_cast<BuildFunction>(build)), std::move(options))
    {
    }

    // A build with one argument of its own, such as a family member's key.
    // The coroutine takes it by value, so its frame keeps a copy.
    template <class A>
    FutureProvider(QCoro::Task<T> (*build)(Ref, A), std::type_identity_t<A> argument, ProviderOptions options = {})
        : FutureProvider(Start([build, argument = std::move(argument)](Ref ref) { return build(std::move(ref), argument); }),
                         std::move(options))
    {
        static_assert(!std::is_reference_v<A>, "the coroutine must take its argument by value");
    }

    std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const override
    {
        return std::make_shared<Node>(container, key, start_);
    }

    template <CaptureFreeCoroutine<QCoro::Task<T>, Ref> F>
    Override overrideWith(F build) const
    {
        return replacedBy(std::make_shared<FutureProvider>(std::move(build), options()));
    }

    Override overrideWithValue(T value) const
    {
        auto shared = std::make_shared<const T>(std::move(value));
        return replacedBy(std::shared_ptr<const FutureProvider>(
            new FutureProvider(Start([shared](Ref) { return ready(*shared); }), options())));
    }

private:
    using Start = std::function<QCoro::Task<T>(Ref)>;

    // Every start below hands its captures to the coroutine as arguments,
    // which the coroutine frame copies.
    FutureProvider(Start start, ProviderOptions options) : ProviderBase(std::move(options)), start_(std::move(start)) {}

    static QCoro::Task<T> ready(T value) { co_return value; }

    Start start_;
};

}  // namespace tillora::state
