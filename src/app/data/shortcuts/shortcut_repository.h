#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <qcoro/qcorotask.h>

#include "data/shortcuts/shortcut_binding_map.h"

namespace tillora {

// Where the register's bindings come from. It tells its listeners after
// every change of the bindings; they are called on the UI thread, inside
// the change, and may remove themselves.
class ShortcutRepository {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    virtual ~ShortcutRepository() = default;

    virtual const ShortcutBindingMap& bindings() const = 0;
    // Loads what the repository starts from; run once.
    virtual QCoro::Task<> start() = 0;
    // One attempt to bring the bindings up to date; never fails.
    virtual QCoro::Task<> refresh() = 0;
    // After this the repository changes nothing and tells nobody; what is
    // still on its way is dropped.
    virtual void dispose() = 0;

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

protected:
    void notifyListeners();

private:
    std::map<ListenerId, Listener> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace tillora
