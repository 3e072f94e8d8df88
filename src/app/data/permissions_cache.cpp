#include "data/permissions_cache.h"

#include <QFile>

#include "crypto/crypto.h"
#include "files/atomic_file.h"
#include "json/json.h"

namespace tillora {

PermissionsCache::PermissionsCache(QString folder) : folder_(std::move(folder)) {}

QString PermissionsCache::fileName(const QString& account)
{
    return QStringLiteral("tillora_permissions_") + QString::fromLatin1(sha256Hex(account.toUtf8()))
           + QStringLiteral(".json");
}

QString PermissionsCache::file(const QString& account) const
{
    return folder_ + QLatin1Char('/') + fileName(account);
}

std::optional<PermissionState> PermissionsCache::load(const QString& account) const
{
    QFile source(file(account));
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return std::nullopt;
    const auto json = parseJson(bytes);
    if (!json || !json->is_array())
        return std::nullopt;
    QStringList keys;
    for (const auto& element : *json)
        keys.append(jsonText(element));
    return PermissionState::ofKeys(keys);
}

void PermissionsCache::save(const QString& account, const PermissionState& keys) const
{
    Json list = Json::array();
    for (const auto& key : keys.keys())
        list.push_back(toUtf8(key));
    // A failed write keeps the previous cache; the fresh set is still used.
    writeFileAtomically(file(account), QByteArray::fromStdString(list.dump()));
}

}  // namespace tillora
