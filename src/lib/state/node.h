#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace tillora::state {

class Container;
class ProviderBase;
class Ref;
struct RefState;

class CircularDependencyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Thrown by a Ref whose holder has been rebuilt or disposed since the Ref was
// handed out: code after a co_await must not reach into a holder that is gone.
class DisposedRefError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One live holder inside a container: its value, who it watches, who watches
// it, and the listeners. Typed subclasses hold the value.
class NodeBase : public std::enable_shared_from_this<NodeBase> {
public:
    NodeBase(Container& container, const ProviderBase& key);
    virtual ~NodeBase();

    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    Container& container() const { return container_; }
    const ProviderBase& key() const { return key_; }
    bool isDisposed() const { return disposed_; }
    bool isStale() const { return stale_; }
    std::uint64_t generation() const { return generation_; }

    // Watching holders and listeners keep a node active; only active nodes
    // rebuild eagerly, the others rebuild on their next read.
    bool isObserved() const { return !dependents_.empty() || listenerCount_ > 0; }
    bool isKeptAlive() const { return keepAliveCount_ > 0; }

    void ensureFresh();
    void markStale();
    void rebuild();
    void dispose();

    void addDependency(NodeBase& dependency);
    void addDisposer(std::function<void()> disposer);
    void addKeepAlive(std::uint64_t generation);
    void removeKeepAlive(std::uint64_t generation);

    virtual void removeListener(std::uint64_t id) = 0;

protected:
    virtual void performBuild(Ref& ref) = 0;
    virtual void setBuildError(std::exception_ptr error) = 0;
    virtual void releaseWaiters() {}

    void notifyDependents();
    void listenerAdded() { ++listenerCount_; }
    void listenerRemoved();

private:
    void endGeneration();

    Container& container_;
    const ProviderBase& key_;
    std::set<NodeBase*> dependencies_;
    std::set<NodeBase*> dependents_;
    std::vector<std::function<void()>> disposers_;
    std::shared_ptr<RefState> currentRef_;
    int listenerCount_ = 0;
    int keepAliveCount_ = 0;
    std::uint64_t generation_ = 0;
    bool stale_ = true;
    bool building_ = false;
    bool disposed_ = false;
};

// A node holding a value of type V (for asynchronous holders V is an
// AsyncValue). Listeners get the previous and the next value.
template <class V>
class ValueNode : public NodeBase {
public:
    using Value = V;
    using Listener = std::function<void(const std::optional<V>& previous, const V& next)>;

    using NodeBase::NodeBase;

    const V& get()
    {
        ensureFresh();
        if (error_)
            std::rethrow_exception(error_);
        if (!value_)
            throw std::logic_error("holder has no value");
        return *value_;
    }

    const std::optional<V>& peek() const { return value_; }

    void setValue(V next)
    {
        if constexpr (std::equality_comparable<V>) {
            if (!error_ && value_ && *value_ == next)
                return;
        }
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        error_ = nullptr;
        // Copy: a listener may close its own or another subscription.
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners) {
            if (listeners_.count(id))
                listener(previous, *value_);
        }
        notifyDependents();
        onValueSet();
    }

    std::uint64_t addListener(Listener listener)
    {
        const auto id = ++nextListenerId_;
        listeners_.emplace(id, std::move(listener));
        listenerAdded();
        return id;
    }

    void removeListener(std::uint64_t id) override
    {
        if (listeners_.erase(id))
            listenerRemoved();
    }

protected:
    void setBuildError(std::exception_ptr error) override
    {
        error_ = std::move(error);
        notifyDependents();
    }
    virtual void onValueSet() {}

private:
    std::optional<V> value_;
    std::exception_ptr error_;
    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextListenerId_ = 0;
};

}  // namespace tillora::state
