/*
 * Keeps the register's configuration, menu and table plan as three JSON files in the support
 * folder. Each save goes through one write step that replaces its file atomically, and each load
 * through one reader that accepts nothing but a JSON object. Failures inside a save or load are
 * recorded under "pos-cache" instead of reaching the caller. The configuration save also reads its
 * own previous file.
 */
#include "data/pos/pos_cache_store.h"

#include <QFile>

#include "data/support_folder.h"
#include "files/atomic_file.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

// No restaurant becomes JSON null, so two saves without a code still compare equal in saveConfig.
Json codeValue(const std::optional<QString>& restaurantCode)
{
    return restaurantCode ? Json(toUtf8(*restaurantCode)) : Json(nullptr);
}

}  // namespace

QString PosCacheStore::pathOf(const char* name) const
{
    return supportFilePath(QLatin1String(name));
}

std::optional<Json> PosCacheStore::readObject(const char* name) const
{
    QFile file(pathOf(name));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto decoded = parseJson(file.readAll());
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    return decoded;
}

// The value is turned into text before the file is touched, so a dump() that throws leaves the
// last file in place.
void PosCacheStore::write(const char* name, const Json& value) const
{
    writeFileAtomically(pathOf(name), QByteArray::fromStdString(value.dump()));
}

QCoro::Task<> PosCacheStore::saveConfig(Json configuration, std::optional<QString> restaurantCode) const
{
    try {
        Json copy = configuration.is_object() ? configuration : Json::object();
        copy.erase("cart");
        copy.erase("register_id");
        copy.erase("session_id");
        copy["_cached_tenant"] = codeValue(restaurantCode);
        // Only an absent key brings the old list back; a reply with "customers": [] is stored
        // empty. The old file must be read before the write below replaces it.
        if (!copy.contains("customers")) {
            auto previous = readObject(configFile);
            if (previous && previous->value("_cached_tenant", Json()) == codeValue(restaurantCode)) {
                auto customers = previous->find("customers");
                if (customers != previous->end() && customers->is_array() && !customers->empty())
                    copy["customers"] = *customers;
            }
        }
        write(configFile, copy);
    } catch (...) {
        // A cache that can't be written is simply not there offline.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-cache"));
    }
    co_return;
}

QCoro::Task<> PosCacheStore::saveMenu(Json menu, qint64 menuId, std::optional<QString> restaurantCode) const
{
    try {
        Json copy = menu.is_object() ? menu : Json::object();
        copy["_cached_menu"] = menuId;
        copy["_cached_tenant"] = codeValue(restaurantCode);
        write(menuFile, copy);
    } catch (...) {
        // As above.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-cache"));
    }
    co_return;
}

QCoro::Task<> PosCacheStore::saveTables(Json tables) const
{
    try {
        write(tablesFile, tables);
    } catch (...) {
        // As above.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-cache"));
    }
    co_return;
}

// QCoro tasks start at once and this body never waits, so the work is done before the task is
// returned. PosController relies on that by calling loads and saves on a temporary store.
QCoro::Task<std::optional<Json>> PosCacheStore::load(const char* name) const
{
    std::optional<Json> cached;
    try {
        cached = readObject(name);
    } catch (...) {
        // A cache that can't be read is no cache.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-cache"));
    }
    co_return cached;
}

QCoro::Task<std::optional<Json>> PosCacheStore::loadConfig() const
{
    return load(configFile);
}

QCoro::Task<std::optional<Json>> PosCacheStore::loadMenu() const
{
    return load(menuFile);
}

QCoro::Task<std::optional<Json>> PosCacheStore::loadTables() const
{
    return load(tablesFile);
}

}  // namespace tillora
