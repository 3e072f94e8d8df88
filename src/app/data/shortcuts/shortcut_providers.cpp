/*
 * Keeps the register's shortcuts tied to the current sign-in. The token is watched while a
 * repository is built, so a new token replaces the repository, and the bindings watch that
 * repository in turn. Changes inside one repository arrive through a listener instead. The start
 * runs detached, after the build has returned.
 */
#include "data/shortcuts/shortcut_providers.h"

#include "async/detached_task.h"
#include "async/next_turn.h"
#include "data/shortcuts/remote_shortcut_repository.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"

namespace tillora {

namespace {

QCoro::Task<> startAfterBuild(std::weak_ptr<ShortcutRepository> weak)
{
    // The holder's build returns first and does not wait for the start.
    co_await nextTurn();
    auto repository = weak.lock();
    if (!repository)
        co_return;
    auto started = repository->start();
    // Dropped before the wait, so this coroutine does not itself keep a replaced repository alive.
    repository.reset();
    co_await std::move(started);
}

}  // namespace

namespace detail {

std::shared_ptr<ShortcutRepository> buildShortcutRepository(state::Ref& ref)
{
    const bool signedIn = ref.watch(authTokenProvider).has_value();
    const state::WeakContainer container = ref.container().weak();
    auto repository = std::make_shared<RemoteShortcutRepository>(
        [container]() -> std::shared_ptr<const ApiClient> {
            // Looked up at each call and not watched, so a new client alone does not rebuild the
            // repository.
            if (!container)
                return nullptr;
            return container->read(apiClientProvider);
        },
        signedIn);
    ref.onDispose([repository] { repository->dispose(); });
    runDetached(startAfterBuild(repository), QStringLiteral("shortcuts"));
    return repository;
}

ShortcutBindingMap readShortcutBindings(state::Ref& ref)
{
    const std::shared_ptr<ShortcutRepository> repository = ref.watch(shortcutRepositoryProvider);
    const auto listener = repository->addListener([ref] {
        if (ref.mounted())
            ref.invalidateSelf();
    });
    const std::weak_ptr<ShortcutRepository> weak = repository;
    // Holds the repository weakly; if it is gone, its listeners went with it.
    ref.onDispose([weak, listener] {
        if (auto held = weak.lock())
            held->removeListener(listener);
    });
    return repository->bindings();
}

}  // namespace detail

}  // namespace tillora
