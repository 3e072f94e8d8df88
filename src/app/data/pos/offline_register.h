#pragma once

#include <optional>

#include <QString>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// The register's own settings kept for selling offline: the money it sells
// in, and the branch, register and cash session it last sold on.
struct OfflineRegisterSettings {
    // Empty when none is cached.
    QString currency;
    qint64 precision = 2;
    std::optional<qint64> branchId;
    std::optional<QString> branchName;
    std::optional<QString> tenantSlug;
    std::optional<qint64> registerId;
    std::optional<qint64> sessionId;
    // Language code → sample texts (see formatOfflineMoney); absent when none.
    std::optional<Json> moneyExamples;

    bool operator==(const OfflineRegisterSettings&) const = default;

    // An amount as the register writes it offline.
    QString format(const QString& languageCode, double amount) const;
    // The currency of local rows: the code trimmed and upper-cased when that
    // is three characters, else "USD".
    QString storageCurrency() const;

    // These settings count for a register of this restaurant running on
    // this configuration: the same restaurant code, and a cached branch that
    // is the configuration's "branch_id". Otherwise its register and session
    // belong to other books.
    bool countsFor(const std::optional<QString>& restaurantCode, const Json& configuration) const;

    // What a configuration read online tells about this register; the ids
    // as the cloud gave them (a number or the text of one; anything else is
    // absent).
    static OfflineRegisterSettings fromConfiguration(const Json& configuration, const Json& registerId,
                                                     const Json& sessionId,
                                                     const std::optional<QString>& restaurantCode);
    // The file's object, keys in their fixed order.
    Json toJson() const;
    // The whole file or nothing: a value of the wrong kind anywhere gives
    // nothing, never half of the settings.
    static std::optional<OfflineRegisterSettings> fromJson(const Json& stored);
};

// "tillora_register_cache.json" in the application-support folder, written
// whole through a temporary file and a rename.
class RegisterCacheStore {
public:
    static constexpr auto fileName = "tillora_register_cache.json";

    // The defaults when the file is missing, unreadable or damaged.
    OfflineRegisterSettings load() const;
    // False when the file could not be written (the caller goes on).
    bool save(const OfflineRegisterSettings& settings) const;
};

namespace detail {
OfflineRegisterSettings loadOfflineRegisterSettings(state::Ref& ref);
}

// The settings as the first read found them, for the life of the app; code
// that needs the file's present values reads RegisterCacheStore.
inline const state::Provider<OfflineRegisterSettings> offlineRegisterSettingsProvider(
    &detail::loadOfflineRegisterSettings, {.name = "offlineRegisterSettingsProvider"});

}  // namespace tillora
