/*
 * Carries out both ways of signing in, which meet in startSession. The password way asks the cloud
 * for a token, may offer a quick PIN and save the account under it; the saved-account way gets the
 * token back from that PIN. No token is set before startSession, so a sign-in given up earlier
 * leaves the cashier signed out.
 */
#include "data/sign_in.h"

#include "async/detached_task.h"
#include "data/auth_identifier.h"
#include "data/lock_pin.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/remote/login_with_profile.h"
#include "data/saved_user_cipher.h"
#include "data/saved_users_notifier.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"
#include "data/expected_failure.h"

namespace tillora {

void startSession(state::Container& container, const QString& identifier, const QString& token,
                  const std::optional<QString>& cashierName)
{
    // The identifier goes first, so whatever reacts to the new token already finds the right
    // account. The sync comes last because it needs that token.
    container.notifier(authIdentifierProvider)->set(identifier);
    container.notifier(authTokenProvider)->set(token, cashierName);
    runDetached(container.notifier(syncControllerProvider)->syncNow(), QStringLiteral("sign_in_sync"));
}

QString signInErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        if (failure.kind() == ApiErrorKind::unauthorized)
            return QStringLiteral("Invalid credentials");
        return failure.message();
    } catch (...) {
        // Shown to the cashier; a fault of the program is logged as well.
        recordUnexpected(std::current_exception(), QStringLiteral("sign-in"));
        return describeError(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> signInWithPassword(state::WeakContainer container, QString identifier,
                                                       QString password, QuickPinQuestion askQuickPin,
                                                       StillShown stillShown)
{
    identifier = identifier.trimmed();
    // After every wait: the screen may be gone, and with the application
    // closing, the container too.
    const auto goneMeanwhile = [&] { return !container || !stillShown(); };
    try {
        const auto client = container->read(apiClientProvider);
        const LoginProfile profile = co_await loginWithProfile(*client, identifier, password);
        if (goneMeanwhile())
            co_return std::nullopt;
        // The lock account is this cashier's from here on, so the PIN set
        // below is theirs.
        container->notifier(authIdentifierProvider)->set(identifier);

        // Without a restaurant code there is nothing to file a saved account under, so the PIN
        // question is left out.
        const auto code = container->read(tenantSlugProvider);
        if (code && !code->isEmpty()) {
            const auto pin = co_await askQuickPin();
            // A skipped PIN, or one of another length such as "123", saves nothing, and the
            // sign-in still goes on.
            if (pin && pin->size() == 4 && !goneMeanwhile()) {
                co_await container->notifier(savedUsersProvider)
                    ->save(*code, identifier, profile.token, *pin, profile.cashierName);
                // Only the container is checked here: the account is already saved, so the lock
                // PIN is set to match it even if the screen has closed.
                if (!container)
                    co_return std::nullopt;
                co_await container->notifier(lockPinProvider)->setPin(*pin);
            }
        }
        if (goneMeanwhile())
            co_return std::nullopt;
        startSession(*container, identifier, profile.token, profile.cashierName);
        co_return std::nullopt;
    } catch (...) {
        // A failure while saving the account or the lock PIN also ends here, before startSession,
        // so the cashier gets an error line and no token is set.
        co_return signInErrorText(std::current_exception());
    }
}

bool signInWithSavedAccount(state::Container& container, const SavedUser& account, const QString& pin)
{
    const auto token = decryptToken(account, pin);
    if (!token || token->isEmpty())
        return false;
    startSession(container, account.identifier, *token, account.cashierName);
    return true;
}

}  // namespace tillora
