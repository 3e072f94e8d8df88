#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"

namespace tillora {

// JSON copies of the register configuration, menu and table plan, so the
// till can sell without the link. Every save swallows its errors.
class PosCacheStore {
public:
    static constexpr auto configFile = "tillora_pos_config.json";
    static constexpr auto menuFile = "tillora_pos_menu.json";
    static constexpr auto tablesFile = "tillora_pos_tables.json";

    // Without "cart", "register_id" and "session_id"; the previous file's
    // non-empty "customers" list of the same restaurant is carried over when
    // the new configuration has none.
    QCoro::Task<> saveConfig(Json configuration, std::optional<QString> restaurantCode) const;
    QCoro::Task<> saveMenu(Json menu, qint64 menuId, std::optional<QString> restaurantCode) const;
    QCoro::Task<> saveTables(Json tables) const;

    // Each cache as stored; nothing when the file is missing, unreadable or
    // not a JSON object.
    QCoro::Task<std::optional<Json>> loadConfig() const;
    QCoro::Task<std::optional<Json>> loadMenu() const;
    QCoro::Task<std::optional<Json>> loadTables() const;

private:
    QString pathOf(const char* name) const;
    std::optional<Json> readObject(const char* name) const;
    QCoro::Task<std::optional<Json>> load(const char* name) const;
    void write(const char* name, const Json& value) const;
};

}  // namespace tillora
