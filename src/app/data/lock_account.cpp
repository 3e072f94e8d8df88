/*
 * Builds the key that tells lock accounts apart from the restaurant code and the identifier. Both
 * are watched, so a change of either builds the key anew.
 */
#include "data/lock_account.h"

#include "data/auth_identifier.h"
#include "data/tenant_store.h"

namespace tillora {

// No code with identifier "sam" gives "default:sam"; an empty text counts as missing.
QString lockAccountKey(const std::optional<QString>& restaurantCode, const std::optional<QString>& identifier)
{
    const QString fallback = QStringLiteral("default");
    const QString code = restaurantCode && !restaurantCode->isEmpty() ? *restaurantCode : fallback;
    const QString who = identifier && !identifier->isEmpty() ? *identifier : fallback;
    return code + QLatin1Char(':') + who;
}

QString buildLockAccount(state::Ref& ref)
{
    return lockAccountKey(ref.watch(tenantSlugProvider), ref.watch(authIdentifierProvider));
}

}  // namespace tillora
