#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "data/shortcuts/shortcut_repository.h"
#include "data/shortcuts/shortcut_store.h"

namespace tillora {

class ApiClient;

// The restaurant's bindings: the defaults, then the set cached at an earlier
// run, then (when a user was signed in as it was made) the set the cloud
// publishes for Windows. The till never edits a set; it adopts one whole.
class RemoteShortcutRepository final : public ShortcutRepository,
                                       public std::enable_shared_from_this<RemoteShortcutRepository> {
public:
    using ClientSource = std::function<std::shared_ptr<const ApiClient>()>;

    // `client` is asked at every refresh.
    RemoteShortcutRepository(ClientSource client, bool signedIn, ShortcutStore store = {});

    const ShortcutBindingMap& bindings() const override { return bindings_; }
    // Every binding of the last adopted set as received, in order.
    const std::vector<ShortcutBinding>& lastAdopted() const { return lastAdopted_; }
    const std::optional<QString>& updatedAt() const { return updatedAt_; }

    // Adopts the cached set, then refreshes. Both need the repository made
    // as a shared_ptr: a wait keeps only a weak hold on it.
    QCoro::Task<> start() override;
    // Asks the cloud once (only when signed in) and adopts and caches a set
    // that is new. A failure goes to the diagnostics log as a note and the
    // set in force stays.
    QCoro::Task<> refresh() override;
    void dispose() override { disposed_ = true; }
    bool isDisposed() const { return disposed_; }

    // The enabled bindings with a known key become the bindings, a later one
    // of an action replacing an earlier; the defaults are not merged back.
    // False (nothing changes) when bindings were enabled but none named a
    // known key.
    bool adopt(std::vector<ShortcutBinding> bindings, std::optional<QString> updatedAt);
    // Writes the last adopted set to the cache file.
    void cache() const;

private:
    void loadCache();

    ClientSource client_;
    bool signedIn_;
    ShortcutStore store_;
    ShortcutBindingMap bindings_ = defaultShortcutBindings();
    std::vector<ShortcutBinding> lastAdopted_;
    std::optional<QString> updatedAt_;
    bool disposed_ = false;
};

}  // namespace tillora
