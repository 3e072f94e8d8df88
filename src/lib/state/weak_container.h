#pragma once

#include <memory>
#include <stdexcept>

namespace tillora::state {

class Container;

// Thrown when code reaches through a WeakContainer whose container is gone.
class ContainerGoneError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A handle on a container that knows when the container is gone. A coroutine
// that uses a container across co_awaits takes one of these instead of a
// reference, and checks it after every wait:
//
//     const auto client = container->read(apiClientProvider);
//     co_await client->get(...);
//     if (!container)
//         co_return;
class WeakContainer {
public:
    WeakContainer() = default;

    // The container, or null once it is destroyed (or tearing down).
    Container* get() const { return life_.expired() ? nullptr : container_; }
    explicit operator bool() const { return get() != nullptr; }

    // The container; throws ContainerGoneError once it is gone.
    Container* operator->() const { return &**this; }
    Container& operator*() const
    {
        auto* container = get();
        if (!container)
            throw ContainerGoneError("the state container is gone");
        return *container;
    }

private:
    friend class Container;
    WeakContainer(Container* container, std::weak_ptr<const void> life) : container_(container), life_(std::move(life)) {}

    Container* container_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace tillora::state
