/*
 * Moves shortcut sets from the cache file and the cloud into the bindings in force. Both sources
 * pass through adopt, which either replaces the whole state and notifies the listeners or changes
 * nothing. A refresh runs as a free coroutine that holds the repository weakly while it waits, and
 * writes the cache only after a successful adoption.
 */
#include "data/shortcuts/remote_shortcut_repository.h"

#include "async/detached_task.h"
#include "data/diagnostics.h"
#include "data/expected_failure.h"
#include "data/remote/api_client.h"
#include "data/repositories/cloud_values.h"
#include "data/shortcuts/logical_key.h"

namespace tillora {

namespace {

const QString kTag = QStringLiteral("shortcuts");

// Parameters are taken by value because references could dangle once the coroutine suspends;
// nothing here touches the repository except through the weak pointer.
QCoro::Task<> refreshOf(std::weak_ptr<RemoteShortcutRepository> weak, bool signedIn,
                        RemoteShortcutRepository::ClientSource source)
{
    if (!signedIn)
        co_return;
    // The lock ends with this if statement, so no strong reference spans the request.
    if (auto repository = weak.lock(); !repository || repository->isDisposed())
        co_return;
    try {
        const auto client = source();
        if (!client)
            co_return;
        Json query{{"platform", "windows"}};
        const Json reply = co_await client->get(QStringLiteral("pos/shortcuts"), std::move(query));
        // The repository may have been disposed or destroyed during the wait, so it is locked and
        // tested again.
        auto repository = weak.lock();
        if (!repository || repository->isDisposed() || !reply.is_object())
            co_return;
        auto bindings = readShortcutList(presentValue(reply, "shortcuts"));
        // An empty list keeps the current set, unlike a list of disabled bindings, which goes on
        // to adopt.
        if (bindings.empty())
            co_return;
        std::optional<QString> updatedAt;
        if (const Json* value = presentValue(reply, "updated_at"))
            updatedAt = plainText(*value);
        // Without a time there is no proof that the set is unchanged, so it is adopted again at
        // each refresh.
        if (updatedAt && updatedAt == repository->updatedAt())
            co_return;
        if (!repository->adopt(std::move(bindings), std::move(updatedAt)))
            co_return;
        repository->cache();
    } catch (...) {
        // The set in force stays; a fault of the program is logged in full too.
        const auto error = std::current_exception();
        Diagnostics::note(QStringLiteral("shortcuts refresh skipped: ") + describeError(error));
        recordUnexpected(error, kTag);
    }
}

}  // namespace

RemoteShortcutRepository::RemoteShortcutRepository(ClientSource client, bool signedIn, ShortcutStore store)
    : client_(std::move(client)), signedIn_(signedIn), store_(std::move(store))
{
}

QCoro::Task<> RemoteShortcutRepository::start()
{
    // Adopting the cache first also restores its updatedAt, which lets the refresh skip an
    // unchanged set.
    loadCache();
    return refresh();
}

QCoro::Task<> RemoteShortcutRepository::refresh()
{
    return refreshOf(weak_from_this(), signedIn_, client_);
}

void RemoteShortcutRepository::loadCache()
{
    if (auto cached = store_.load())
        (void)adopt(std::move(cached->bindings), std::move(cached->updatedAt));
}

bool RemoteShortcutRepository::adopt(std::vector<ShortcutBinding> bindings, std::optional<QString> updatedAt)
{
    if (disposed_)
        return false;
    // Built aside so that a refusal below leaves the bindings in force untouched. With F9 and F13
    // enabled, only F9 is bound; with F13 alone the set is refused.
    ShortcutBindingMap adopted;
    bool anyEnabled = false;
    for (const auto& binding : bindings) {
        if (!binding.enabled)
            continue;
        anyEnabled = true;
        const auto key = logicalKey(binding.key);
        if (!key)
            continue;
        adopted.set(binding.actionId, {.key = *key,
                                       .ctrl = binding.ctrl,
                                       .shift = binding.shift,
                                       .alt = binding.alt,
                                       .meta = binding.meta});
    }
    // A set whose every enabled binding names an unknown key is refused
    // whole; one with every binding disabled empties the map.
    if (anyEnabled && adopted.empty())
        return false;
    bindings_ = std::move(adopted);
    // The full list is kept, disabled and unknown keys included, so the cache file loses nothing.
    // All three fields are set before the listeners run, so they see one consistent set.
    lastAdopted_ = std::move(bindings);
    updatedAt_ = std::move(updatedAt);
    notifyListeners();
    return true;
}

void RemoteShortcutRepository::cache() const
{
    store_.save(lastAdopted_, updatedAt_);
}

}  // namespace tillora
