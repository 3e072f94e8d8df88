#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "state/async_node.h"
#include "state/async_value.h"
#include "state/ref.h"

namespace tillora::state {

// Where a stream holder's source puts its events. Events from a computation
// that has since been replaced are dropped.
template <class T>
class StreamSink {
public:
    StreamSink(std::weak_ptr<AsyncNode<T>> node, std::uint64_t generation)
        : node_(std::move(node)), generation_(generation)
    {
    }

    // Takes the value over: pass it with std::move and nothing is copied.
    void add(T value) const
    {
        if (auto node = live())
            node->setValue(AsyncValue<T>::data(std::move(value)));
    }
    void addError(std::exception_ptr error) const
    {
        if (auto node = live())
            node->settle(AsyncValue<T>::error(std::move(error)));
    }

private:
    std::shared_ptr<AsyncNode<T>> live() const
    {
        auto node = node_.lock();
        if (!node || node->isDisposed() || node->generation() != generation_)
            return nullptr;
        return node;
    }

    std::weak_ptr<AsyncNode<T>> node_;
    std::uint64_t generation_;
};

// A holder fed by a stream of events (a Qt signal, a timer, a query):
// `build` connects the source to the sink and registers the disconnection
// with ref.onDispose. It reads as loading until the first event. An event
// equal to the value the holder has changes nothing and tells nobody.
template <class T>
class StreamProvider : public ProviderBase {
public:
    using Data = T;
    using Value = AsyncValue<T>;
    using Build = std::function<void(Ref&, StreamSink<T>)>;

    class Node : public AsyncNode<T> {
    public:
        Node(Container& container, const ProviderBase& key, Build build)
            : AsyncNode<T>(container, key), build_(std::move(build))
        {
        }

    protected:
        void performBuild(Ref& ref) override
        {
            const auto* previous = this->peek();
            this->setValue(previous ? previous->reloading() : AsyncValue<T>::loading());
            build_(ref, StreamSink<T>(std::static_pointer_cast<AsyncNode<T>>(this->shared_from_this()),
                                      this->generation()));
        }

    private:
        Build build_;
    };

    explicit StreamProvider(Build build, ProviderOptions options = {})
        : ProviderBase(std::move(options)), build_(std::move(build))
    {
    }

    std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const override
    {
        return std::make_shared<Node>(container, key, build_);
    }

    Override overrideWith(Build build) const
    {
        return replacedBy(std::make_shared<StreamProvider>(std::move(build), options()));
    }

private:
    Build build_;
};

}  // namespace tillora::state
