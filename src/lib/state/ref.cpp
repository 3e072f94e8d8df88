/*
 * Ties a Ref and its KeepAliveLinks to one computation through the node's generation number.
 * invalidateSelf, onDispose and keepAlive reach the node through self(), which throws once that
 * computation is over; mounted() makes the same test but answers false.
 */
#include "state/ref.h"

namespace tillora::state {

KeepAliveLink::KeepAliveLink(std::weak_ptr<NodeBase> node, std::uint64_t generation)
    : node_(std::move(node)), generation_(generation)
{
}

KeepAliveLink::~KeepAliveLink()
{
    close();
}

// The moved-from link is left with an empty weak_ptr, so its destructor releases nothing.
KeepAliveLink::KeepAliveLink(KeepAliveLink&& other) noexcept
    : node_(std::move(other.node_)), generation_(other.generation_)
{
}

KeepAliveLink& KeepAliveLink::operator=(KeepAliveLink&& other) noexcept
{
    if (this != &other) {
        close();
        node_ = std::move(other.node_);
        generation_ = other.generation_;
    }
    return *this;
}

void KeepAliveLink::close()
{
    // The generation tells the node which computation's hold to drop; a node already destroyed
    // needs no call.
    if (auto node = node_.lock())
        node->removeKeepAlive(generation_);
    node_.reset();
}

bool Ref::mounted() const
{
    auto node = state_->node.lock();
    return state_->active && node && !node->isDisposed() && node->generation() == state_->generation;
}

NodeBase& Ref::self() const
{
    auto node = state_->node.lock();
    if (node)
        node->checkThread();
    if (!state_->active || !node || node->isDisposed() || node->generation() != state_->generation)
        throw DisposedRefError("this holder was rebuilt or disposed");
    return *node;
}

void Ref::invalidateSelf() const
{
    auto& me = self();
    me.markStale();
    me.container().flush();
}

void Ref::onDispose(std::function<void()> callback) const
{
    self().addDisposer(std::move(callback));
}

KeepAliveLink Ref::keepAlive() const
{
    auto& me = self();
    me.addKeepAlive(state_->generation);
    return KeepAliveLink(me.weak_from_this(), state_->generation);
}

}  // namespace tillora::state
