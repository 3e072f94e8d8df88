/*
 * Stores an account's permission keys as a JSON array and reads them back, with load and save
 * reaching the same file through fileName.
 */
#include "data/permissions_cache.h"

#include "crypto/crypto.h"
#include "data/settings_file.h"
#include "json/json.h"

namespace tillora {

QString PermissionsCache::fileName(const QString& account)
{
    return QStringLiteral("tillora_permissions_") + QString::fromLatin1(sha256Hex(account.toUtf8()))
           + QStringLiteral(".json");
}

std::optional<PermissionState> PermissionsCache::load(const QString& account)
{
    const auto json = SettingsFile(fileName(account)).readJson();
    if (!json || !json->is_array())
        return std::nullopt;
    QStringList keys;
    for (const auto& element : *json)
        keys.append(jsonText(element));
    // ofKeys drops repeated texts and rebuilds the lookup set, which is not stored.
    return PermissionState::ofKeys(keys);
}

bool PermissionsCache::save(const QString& account, const PermissionState& keys)
{
    // Only the key list is written, not the form, so load gives a keys state whatever was saved.
    Json list = Json::array();
    for (const auto& key : keys.keys())
        list.push_back(toUtf8(key));
    return SettingsFile(fileName(account)).writeJson(list);
}

}  // namespace tillora
