#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "state/ref.h"

namespace tillora::state {

template <class N, class Kind>
class NotifierProviderOf;

// What every notifier shares: the state it owns (a plain value, or an
// AsyncValue for asynchronous notifiers), set through setState, and the Ref
// of the current computation.
template <class V>
class NotifierBase {
public:
    virtual ~NotifierBase() = default;

    // The current state, rebuilt first when what it watches has changed.
    // Rethrows the error of a build that failed; throws NoValueError when
    // read inside the first build, before there is a state, and
    // DisposedRefError once the holder is gone.
    const V& state() const
    {
        auto node = node_.lock();
        if (!node || node->isDisposed())
            throw DisposedRefError("notifier's holder was disposed");
        if (!node->isBuilding())
            node->ensureFresh();
        if (!node->peek() && !node->error())
            throw NoValueError("holder " + node->name() + " has no state yet: it was read during its first build");
        return node->current();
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
    template <class N, class Kind>
    friend class NotifierProviderOf;

    std::weak_ptr<ValueNode<V>> node_;
    std::optional<Ref> ref_;
};

}  // namespace tillora::state
