/*
 * Takes a node through its builds, value changes and disposal, and keeps the graph of who watches
 * whom. Each rebuild ends the previous generation, dropping its disposers, keep-alives and
 * watches, before the new build records its own. A changed value raises the version and marks
 * stale the dependents that have not read it. Each watch is stored on both nodes as a raw pointer,
 * so the two sides must change together.
 */
#include "state/node.h"

#include <QString>

#include "async/detached_task.h"
#include "state/container.h"
#include "state/provider_base.h"
#include "state/ref.h"

namespace tillora::state {

void reportHolderFailure(const std::string& what, const std::string& holder, std::exception_ptr error)
{
    reportDetachedFailure(QStringLiteral("%1 of holder %2").arg(QString::fromStdString(what), QString::fromStdString(holder)),
                          std::move(error));
}

NodeBase::NodeBase(Container& container, const ProviderBase& key)
    : keyOwner_(key.owner()), container_(container), key_(key)
{
}

NodeBase::~NodeBase() = default;

const std::string& NodeBase::name() const
{
    return key_.name();
}

void NodeBase::checkThread() const
{
    container_.assertThread(name());
}

void NodeBase::ensureFresh()
{
    checkThread();
    if (disposed_)
        throw DisposedRefError("holder " + name() + " was disposed");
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
        throw CircularDependencyError("holder " + name() + " depends on itself");
    auto keep = shared_from_this();
    building_ = true;
    // Cleared before the build, not after, so that a dependency changing meanwhile can mark this
    // node stale and queue it again.
    stale_ = false;
    endGeneration();
    ++generation_;
    currentRef_ = std::make_shared<RefState>(RefState{weak_from_this(), generation_, true});
    Ref ref(currentRef_);
    container_.enterBuild();
    try {
        performBuild(ref);
    } catch (...) {
        // The failure is the holder's value now: readers get it rethrown.
        setBuildError(std::current_exception());
    }
    // Must precede leaveBuild(), whose flush may rebuild this same node and would otherwise hit
    // the check for circular dependencies.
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
    // considerDisposal() only queues a dependency, so one that the next build watches again is
    // observed by the time of collection and survives.
    auto dependencies = std::move(dependencies_);
    dependencies_.clear();
    for (auto& [dependency, seen] : dependencies) {
        dependency->dependents_.erase(this);
        container_.considerDisposal(*dependency);
    }
}

void NodeBase::dispose()
{
    if (disposed_)
        return;
    checkThread();
    auto keep = shared_from_this();
    // Set before anything is let go: a nested dispose() returns at once, and waiters resumed below
    // find the node disposed.
    disposed_ = true;
    endGeneration();
    releaseWaiters();
    container_.forget(*this);
}

void NodeBase::addDependency(NodeBase& dependency)
{
    dependencies_[&dependency] = dependency.version_;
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
    checkThread();
    // A keep-alive taken in generation 3 and released in generation 4 must not lower the new
    // count; endGeneration() has already dropped it.
    if (generation != generation_ || keepAliveCount_ == 0)
        return;
    --keepAliveCount_;
    container_.considerDisposal(*this);
}

void NodeBase::valueChanged()
{
    ++version_;
    // Computations waiting for this value go on first, and read it; they
    // need no rebuild for it.
    onChanged();
    // Say the version goes from 4 to 5: a waiter resumed by onChanged() has recorded 5 and is
    // skipped, while a dependent still at 4 is marked.
    std::vector<NodeBase*> due;
    for (auto* dependent : dependents_) {
        const auto seen = dependent->dependencies_.find(this);
        if (seen == dependent->dependencies_.end() || seen->second != version_)
            due.push_back(dependent);
    }
    for (auto* dependent : due)
        dependent->markStale();
}

void NodeBase::listenerAdded()
{
    ++listenerCount_;
}

void NodeBase::listenerRemoved()
{
    --listenerCount_;
    container_.considerDisposal(*this);
}

void NodeBase::flushContainer()
{
    container_.flush();
}

}  // namespace tillora::state
