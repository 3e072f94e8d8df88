#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "state/value_equality.h"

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

// Thrown when a holder is read before its first build has given it a value
// (a notifier reading its own state inside that build).
class NoValueError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Told when a synchronous holder's build fails. A listener given none has the
// failure logged instead.
using ErrorListener = std::function<void(std::exception_ptr error)>;

// Logs what a listener threw, or a failure nobody listens for, under the
// holder's name; the notification goes on.
void reportHolderFailure(const std::string& what, const std::string& holder, std::exception_ptr error);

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
    const std::string& name() const;
    bool isDisposed() const { return disposed_; }
    bool isStale() const { return stale_; }
    bool isBuilding() const { return building_; }
    std::uint64_t generation() const { return generation_; }
    // Counts the changes of the value (and of its error).
    std::uint64_t version() const { return version_; }

    // Watching holders and listeners keep a node active; only active nodes
    // rebuild eagerly, the others rebuild on their next read.
    bool isObserved() const { return !dependents_.empty() || listenerCount_ > 0; }
    bool isKeptAlive() const { return keepAliveCount_ > 0; }

    void ensureFresh();
    void markStale();
    void rebuild();
    void dispose();

    // Records that this node's computation has read `dependency` as it is
    // now; a later change of it makes this node stale.
    void addDependency(NodeBase& dependency);
    void addDisposer(std::function<void()> disposer);
    void addKeepAlive(std::uint64_t generation);
    void removeKeepAlive(std::uint64_t generation);

    virtual void removeListener(std::uint64_t id) = 0;

    // Every operation on a node runs on its container's thread; checked in
    // builds with thread checks on.
    void checkThread() const;

protected:
    virtual void performBuild(Ref& ref) = 0;
    virtual void setBuildError(std::exception_ptr error) = 0;
    // Lets go whatever waits on this node (it is being disposed).
    virtual void releaseWaiters() {}
    // Runs first after every change, before dependents are marked.
    virtual void onChanged() {}

    // After every change of the value: counts it, runs onChanged, and marks
    // the dependents that have not read it yet.
    void valueChanged();
    void listenerAdded();
    void listenerRemoved();
    // Runs the rebuilds that changes have made due.
    void flushContainer();

private:
    void endGeneration();

    // Declared first so that it goes last: `key_` may live in it.
    std::shared_ptr<const ProviderBase> keyOwner_;
    Container& container_;
    const ProviderBase& key_;
    // What this node's computation watches, with the version it read.
    std::map<NodeBase*, std::uint64_t> dependencies_;
    std::set<NodeBase*> dependents_;
    std::vector<std::function<void()>> disposers_;
    std::shared_ptr<RefState> currentRef_;
    int listenerCount_ = 0;
    int keepAliveCount_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t version_ = 0;
    bool stale_ = true;
    bool building_ = false;
    bool disposed_ = false;
};

// A node holding a value of type V (for asynchronous holders V is an
// AsyncValue). The value is immutable and shared: readers get a reference to
// it, listeners the previous and the next value, and nobody copies it.
//
// A change made while the node is telling its listeners about an earlier one
// takes effect at once (readers see it) but is told after the current round,
// so every listener hears every change once, in order.
template <class V>
class ValueNode : public NodeBase {
public:
    using Value = V;
    // `previous` is null for the first value. (A reference to the pointer, so
    // that listeners may take both arguments as `auto&`.)
    using Listener = std::function<void(const V* const& previous, const V& next)>;

    using NodeBase::NodeBase;

    // The value, rebuilt first when stale; rethrows the build's error.
    const V& get()
    {
        ensureFresh();
        return current();
    }

    // The value as it stands, without rebuilding.
    const V& current() const
    {
        if (error_)
            std::rethrow_exception(error_);
        if (!value_)
            throw NoValueError("holder " + name() + " has no value yet");
        return *value_;
    }

    const V* peek() const { return value_.get(); }
    std::exception_ptr error() const { return error_; }

    void setValue(V next)
    {
        checkThread();
        if constexpr (ValueComparable<V>) {
            if (!error_ && value_ && *value_ == next)
                return;
        }
        publish(std::make_shared<const V>(std::move(next)));
    }

    std::uint64_t addListener(Listener listener, ErrorListener onError = {});
    void removeListener(std::uint64_t id) override;
    // Tells one listener the value as it stands (or the error), as if it had
    // just changed.
    void tellNow(std::uint64_t id);

protected:
    void setBuildError(std::exception_ptr error) override
    {
        error_ = error;
        valueChanged();
        deliver(Change{value_, value_, std::move(error)});
    }

private:
    struct Change {
        std::shared_ptr<const V> previous;
        std::shared_ptr<const V> next;
        std::exception_ptr error;
    };
    struct Entry {
        Listener listener;
        ErrorListener onError;
        bool active = true;
    };

    void publish(std::shared_ptr<const V> next);
    // Tells the listeners about `change`, or queues it while they are being
    // told about an earlier one.
    void deliver(Change change);
    void tellRound(const Change& change);
    void tell(Entry& entry, const Change& change);

    std::shared_ptr<const V> value_;
    std::exception_ptr error_;
    std::map<std::uint64_t, std::shared_ptr<Entry>> listeners_;
    std::uint64_t nextListenerId_ = 0;
    std::deque<Change> queued_;
    // The listeners of the round being told; kept to save an allocation per change.
    std::vector<std::shared_ptr<Entry>> round_;
    bool delivering_ = false;
};

template <class V>
std::uint64_t ValueNode<V>::addListener(Listener listener, ErrorListener onError)
{
    checkThread();
    const auto id = ++nextListenerId_;
    listeners_.emplace(id, std::make_shared<Entry>(Entry{std::move(listener), std::move(onError)}));
    listenerAdded();
    return id;
}

template <class V>
void ValueNode<V>::removeListener(std::uint64_t id)
{
    checkThread();
    auto found = listeners_.find(id);
    if (found == listeners_.end())
        return;
    found->second->active = false;
    listeners_.erase(found);
    listenerRemoved();
}

template <class V>
void ValueNode<V>::tellNow(std::uint64_t id)
{
    auto found = listeners_.find(id);
    if (found == listeners_.end() || (!value_ && !error_))
        return;
    auto entry = found->second;
    tell(*entry, Change{nullptr, value_, error_});
}

template <class V>
void ValueNode<V>::publish(std::shared_ptr<const V> next)
{
    auto previous = std::exchange(value_, next);
    error_ = nullptr;
    valueChanged();
    deliver(Change{std::move(previous), std::move(next), nullptr});
    flushContainer();
}

template <class V>
void ValueNode<V>::deliver(Change change)
{
    if (delivering_) {
        queued_.push_back(std::move(change));
        return;
    }
    auto keep = shared_from_this();  // a listener may let the node go
    delivering_ = true;
    tellRound(change);
    while (!queued_.empty()) {
        const Change next = std::move(queued_.front());
        queued_.pop_front();
        tellRound(next);
    }
    delivering_ = false;
}

template <class V>
void ValueNode<V>::tellRound(const Change& change)
{
    // Listeners added during the round hear the next change, not this one.
    round_.clear();
    for (const auto& [id, entry] : listeners_)
        round_.push_back(entry);
    bool untold = false;
    for (const auto& entry : round_) {
        if (!entry->active)
            continue;
        if (change.error && !entry->onError)
            untold = true;
        else
            tell(*entry, change);
    }
    round_.clear();
    if (untold)
        reportHolderFailure("build", name(), change.error);
}

template <class V>
void ValueNode<V>::tell(Entry& entry, const Change& change)
{
    try {
        if (change.error) {
            if (entry.onError)
                entry.onError(change.error);
            else
                reportHolderFailure("build", name(), change.error);
        } else {
            const V* previous = change.previous.get();
            entry.listener(previous, *change.next);
        }
    } catch (...) {
        // One listener's failure must not keep the others from hearing.
        reportHolderFailure("listener", name(), std::current_exception());
    }
}

}  // namespace tillora::state
