#include "state/node.h"

#include "state/container.h"
#include "state/provider_base.h"
#include "state/ref.h"

namespace tillora::state {

NodeBase::NodeBase(Container& container, const ProviderBase& key) : container_(container), key_(key) {}

NodeBase::~NodeBase() = default;

void NodeBase::ensureFresh()
{
    if (disposed_)
        throw DisposedRefError(std::string("holder ") + key_.name() + " was disposed");
    if (stale_)
        rebuild();
}

void NodeBase::markStale()
{
    if (disposed_ || stale_)
        return;
    stale_ = true;
    container_.scheduleRebuild(*this);
}

void NodeBase::rebuild()
{
    if (building_)
        throw CircularDependencyError(std::string("holder ") + key_.name() + " depends on itself");
    auto keep = shared_from_this();
    building_ = true;
    stale_ = false;
    endGeneration();
    ++generation_;
    currentRef_ = std::make_shared<RefState>(RefState{weak_from_this(), generation_, true});
    Ref ref(currentRef_);
    container_.enterBuild();
    try {
        performBuild(ref);
    } catch (...) {
        setBuildError(std::current_exception());
    }
    building_ = false;
    container_.leaveBuild();
}

void NodeBase::endGeneration()
{
    if (currentRef_)
        currentRef_->active = false;
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (auto& disposer : disposers)
        disposer();
    keepAliveCount_ = 0;
    auto dependencies = std::move(dependencies_);
    dependencies_.clear();
    for (auto* dependency : dependencies) {
        dependency->dependents_.erase(this);
        container_.considerDisposal(*dependency);
    }
}

void NodeBase::dispose()
{
    if (disposed_)
        return;
    auto keep = shared_from_this();
    disposed_ = true;
    endGeneration();
    releaseWaiters();
    container_.forget(*this);
}

void NodeBase::addDependency(NodeBase& dependency)
{
    if (dependencies_.insert(&dependency).second)
        dependency.dependents_.insert(this);
}

void NodeBase::addDisposer(std::function<void()> disposer)
{
    disposers_.push_back(std::move(disposer));
}

void NodeBase::addKeepAlive(std::uint64_t generation)
{
    if (generation == generation_)
        ++keepAliveCount_;
}

void NodeBase::removeKeepAlive(std::uint64_t generation)
{
    if (generation != generation_ || keepAliveCount_ == 0)
        return;
    --keepAliveCount_;
    container_.considerDisposal(*this);
}

void NodeBase::notifyDependents()
{
    auto dependents = dependents_;
    for (auto* dependent : dependents)
        dependent->markStale();
    container_.flush();
}

void NodeBase::listenerRemoved()
{
    --listenerCount_;
    container_.considerDisposal(*this);
}

}  // namespace tillora::state
