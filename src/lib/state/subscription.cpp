/*
 * Removes a listener from its node at most once: id 0 marks a registration that is empty, closed
 * or moved from, and close() returns early on it.
 */
#include "state/subscription.h"

#include <utility>

#include "state/node.h"

namespace tillora::state {

Subscription::Subscription(std::weak_ptr<NodeBase> node, std::uint64_t id) : node_(std::move(node)), id_(id) {}

Subscription::~Subscription()
{
    close();
}

Subscription::Subscription(Subscription&& other) noexcept
    : node_(std::move(other.node_)), id_(std::exchange(other.id_, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Drops the listener held so far; overwriting its id first would leave it registered with
        // nothing here to remove it.
        close();
        node_ = std::move(other.node_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::close()
{
    if (id_ == 0)
        return;
    if (auto node = node_.lock())
        node->removeListener(id_);
    node_.reset();
    id_ = 0;
}

bool Subscription::isActive() const
{
    auto node = node_.lock();
    return id_ != 0 && node && !node->isDisposed();
}

}  // namespace tillora::state
