#pragma once

#include <functional>
#include <memory>
#include <utility>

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

template <class N>
class NotifierProvider : public ProviderBase {
public:
    using State = typename N::State;
    using Value = State;
    using Factory = std::function<std::shared_ptr<N>()>;

    class Node : public ValueNode<State> {
    public:
        Node(Container& container, const ProviderBase& key, Factory factory)
            : ValueNode<State>(container, key), notifier_(factory())
        {
        }

        std::shared_ptr<N> notifier() { return notifier_; }

    protected:
        void performBuild(Ref& ref) override
        {
            notifier_->ref_ = std::make_shared<Ref>(ref);
            this->setValue(notifier_->build(ref));
        }

    private:
        std::shared_ptr<N> notifier_;
    };

    // An empty factory makes a default-constructed N.
    explicit NotifierProvider(Factory factory = {}, ProviderOptions options = {})
        : ProviderBase(options), factory_(factory ? std::move(factory) : Factory([] { return std::make_shared<N>(); }))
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
        return {this, std::make_shared<NotifierProvider>(std::move(factory), ProviderOptions{name(), autoDispose()})};
    }

private:
    Factory factory_;
};

}  // namespace tillora::state
