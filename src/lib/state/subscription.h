#pragma once

#include <cstdint>
#include <memory>

namespace tillora::state {

class NodeBase;

// A listener's registration; closing it (or destroying it) removes the
// listener, which may let an auto-dispose holder go.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<NodeBase> node, std::uint64_t id);
    ~Subscription();

    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void close();
    bool isActive() const;

private:
    std::weak_ptr<NodeBase> node_;
    std::uint64_t id_ = 0;
};

}  // namespace tillora::state
