#include "data/shortcuts/shortcut_repository.h"

#include <vector>

namespace tillora {

ShortcutRepository::ListenerId ShortcutRepository::addListener(Listener listener)
{
    const ListenerId id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ShortcutRepository::removeListener(ListenerId id)
{
    listeners_.erase(id);
}

void ShortcutRepository::notifyListeners()
{
    // A listener may remove itself or another; only those still there are told.
    std::vector<ListenerId> ids;
    for (const auto& [id, listener] : listeners_)
        ids.push_back(id);
    for (const ListenerId id : ids) {
        const auto found = listeners_.find(id);
        if (found == listeners_.end())
            continue;
        const Listener listener = found->second;
        listener();
    }
}

}  // namespace tillora
