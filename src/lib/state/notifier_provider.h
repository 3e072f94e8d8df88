#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

#include "state/async_node.h"
#include "state/notifier_base.h"
#include "state/ref.h"

namespace tillora::state {

// The object that owns a holder's state and the operations that change it.
// `build` gives the state at creation and again whenever a watched holder
// changes; the same notifier object stays for the holder's life.
template <class T>
class Notifier : public NotifierBase<T> {
public:
    using State = T;
    virtual T build(Ref& ref) = 0;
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

// How a notifier's build reaches its node: at once for a plain notifier...
template <class N>
struct PlainNotifierKind {
    using Node = ValueNode<typename N::State>;
    static void build(Node& node, const std::shared_ptr<N>& notifier, Ref& ref) { node.setValue(notifier->build(ref)); }
};

// ...as a computation for an asynchronous one.
template <class N>
struct AsyncNotifierKind {
    using Node = AsyncNode<typename N::Data>;
    static void build(Node& node, const std::shared_ptr<N>& notifier, Ref& ref) { node.begin(run(notifier, ref)); }

    // Holds the notifier for as long as its build runs, so `this` inside the
    // build stays valid even if the holder is disposed meanwhile.
    static QCoro::Task<typename N::Data> run(std::shared_ptr<N> notifier, Ref ref)
    {
        co_return co_await notifier->build(ref);
    }
};

// A holder whose state a notifier object owns. `Kind` says whether the
// notifier's build is plain or a coroutine; use the two names below.
template <class N, class Kind>
class NotifierProviderOf : public ProviderBase {
public:
    using State = typename N::State;
    using Value = State;
    using Factory = std::function<std::shared_ptr<N>()>;

    class Node : public Kind::Node {
    public:
        Node(Container& container, const ProviderBase& key, const Factory& factory)
            : Kind::Node(container, key), notifier_(factory())
        {
        }

        std::shared_ptr<N> notifier() const { return notifier_; }

    protected:
        void performBuild(Ref& ref) override
        {
            notifier_->ref_ = ref;
            Kind::build(*this, notifier_, ref);
        }

    private:
        std::shared_ptr<N> notifier_;
    };

    // An empty factory makes a default-constructed N.
    explicit NotifierProviderOf(Factory factory = {}, ProviderOptions options = {})
        : ProviderBase(std::move(options)),
          factory_(factory ? std::move(factory) : Factory([] { return std::make_shared<N>(); }))
    {
    }

    std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const override
    {
        auto node = std::make_shared<Node>(container, key, factory_);
        node->notifier()->node_ = node;
        return node;
    }

    // A fake notifier (a subclass of N) for tests.
    Override overrideWith(Factory factory) const
    {
        return replacedBy(std::make_shared<NotifierProviderOf>(std::move(factory), options()));
    }

private:
    Factory factory_;
};

template <class N>
using NotifierProvider = NotifierProviderOf<N, PlainNotifierKind<N>>;
template <class N>
using AsyncNotifierProvider = NotifierProviderOf<N, AsyncNotifierKind<N>>;

}  // namespace tillora::state
