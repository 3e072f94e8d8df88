#pragma once

#include <memory>
#include <utility>

#include "state/ref.h"

namespace tillora::state {

template <class N>
class NotifierProvider;
template <class N>
class AsyncNotifierProvider;

// What every notifier shares: the state it owns (a plain value, or an
// AsyncValue for asynchronous notifiers), set through setState, and the Ref
// of the current computation.
template <class V>
class NotifierBase {
public:
    virtual ~NotifierBase() = default;

    // The current state; throws DisposedRefError once the holder is gone.
    const V& state() const
    {
        auto node = node_.lock();
        if (!node || node->isDisposed())
            throw DisposedRefError("notifier's holder was disposed");
        return *node->peek();
    }
    bool mounted() const
    {
        auto node = node_.lock();
        return node && !node->isDisposed();
    }

protected:
    // Notifies watchers when the value differs. After the holder has been
    // disposed (a coroutine still running) the new state is dropped.
    void setState(V value)
    {
        if (auto node = node_.lock(); node && !node->isDisposed())
            node->setValue(std::move(value));
    }
    // The current computation's Ref.
    Ref ref() const { return *ref_; }

private:
    template <class N>
    friend class NotifierProvider;
    template <class N>
    friend class AsyncNotifierProvider;

    std::weak_ptr<ValueNode<V>> node_;
    std::shared_ptr<Ref> ref_;
};

}  // namespace tillora::state
