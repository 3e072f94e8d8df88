/*
 * Keeps the restaurant code in a settings file and publishes it as state. The notifier's changes
 * go to the file first and to the watchers second.
 */
#include "data/tenant_store.h"

#include "data/settings_file.h"
#include "data/tenant_slug.h"

namespace tillora {

namespace {
const SettingsFile tenantFile(QStringLiteral("tillora_tenant"));
}  // namespace

std::optional<QString> TenantStore::load()
{
    // Checked again on reading, since the file may hold any text.
    return checkedTenantSlug(tenantFile.readText());
}

bool TenantStore::save(const QString& code)
{
    // An invalid code stops before the write, leaving the stored one in place.
    return isValidTenantSlug(code) && tenantFile.writeText(code);
}

void TenantStore::clear()
{
    tenantFile.remove();
}

std::optional<QString> TenantSlugNotifier::build(state::Ref& ref)
{
    return checkedTenantSlug(ref.watch(initialTenantSlugProvider));
}

bool TenantSlugNotifier::select(const QString& code)
{
    const QString normalized = normalizeTenantSlug(code);
    // Checked after normalising, so " ACME " is accepted as "acme".
    if (!isValidTenantSlug(normalized))
        return false;
    TenantStore::save(normalized);
    setState(normalized);
    return true;
}

void TenantSlugNotifier::changeRestaurant()
{
    TenantStore::clear();
    static const std::optional<QString> noRestaurant;
    setState(noRestaurant);
}

}  // namespace tillora
