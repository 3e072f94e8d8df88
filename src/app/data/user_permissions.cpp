#include "data/user_permissions.h"

#include "data/auth_identifier.h"
#include "data/lock_account.h"
#include "data/permissions_cache.h"
#include "data/remote/api_client.h"
#include "data/saved_users_notifier.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "data/expected_failure.h"

namespace tillora {

QCoro::Task<PermissionState> loadUserPermissions(state::Ref ref)
{
    // Everything this depends on is watched before the first wait.
    const auto token = ref.watch(authTokenProvider);
    const auto code = ref.watch(tenantSlugProvider);
    const auto identifier = ref.watch(authIdentifierProvider);
    const QString account = ref.watch(lockAccountProvider);
    // Used after the request: it may be gone by then (the application closing).
    const state::WeakContainer container = ref.container().weak();

    try {
        // Inside: a client that can't be built is one more failure the cache answers.
        const auto client = ref.watch(apiClientProvider);
        const Json reply = co_await client->get(QStringLiteral("accounts/me"));
        if (!reply.is_object() && !reply.is_null())
            throw ReplyShapeError("accounts/me: the reply is not an object");

        const Json& name = jsonMember(reply, "name");
        // A reply for a user who has gone since must not rename the new one.
        if (name.is_string() && container->read(lockAccountProvider) == account) {
            const QString trimmed = fromUtf8(name.get<std::string>()).trimmed();
            const bool changed = container->notifier(authTokenProvider)->updateCashierName(token, trimmed);
            if (changed && code && identifier)
                co_await container->notifier(savedUsersProvider)->rememberCashierName(*code, *identifier, trimmed);
        }

        const Json& role = jsonMember(reply, "role");
        if (!role.is_object() && !role.is_null())
            throw ReplyShapeError("accounts/me: the role is not an object");
        const Json& list = jsonMember(role, "permissions");
        if (!list.is_array() && !list.is_null())
            throw ReplyShapeError("accounts/me: the permissions are not a list");

        if (list.is_array()) {
            const Json& roleName = jsonMember(role, "name");
            if (list.empty() && roleName.is_string() && roleName.get<std::string>() == "super_admin")
                co_return PermissionState::everything();
            QStringList keys;
            for (const auto& key : list)
                keys.append(jsonText(key));
            const auto state = PermissionState::ofKeys(keys);
            PermissionsCache::save(account, state);
            co_return state;
        }
    } catch (...) {
        // Offline, refused or a reply of the wrong shape: the cache decides.
        recordUnexpected(std::current_exception(), QStringLiteral("permissions"));
    }
    co_return PermissionsCache::load(account).value_or(PermissionState::none());
}

PermissionState currentPermissions(const state::AsyncValue<PermissionState>& value)
{
    const auto* data = value.dataOrNull();
    return data ? *data : PermissionState::none();
}

}  // namespace tillora
