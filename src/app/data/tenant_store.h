#pragma once

#include <optional>

#include <QString>

#include "data/start_value_provider.h"
#include "state/state.h"

namespace tillora {

// "tillora_tenant": the chosen restaurant code. Only a valid code is ever
// loaded or saved, so the code read back can go into a host name or a file
// name as it is.
class TenantStore {
public:
    static std::optional<QString> load();
    static bool save(const QString& code);
    static void clear();
};

// The start value of tenantSlugProvider, replaced by the start-up.
inline const auto initialTenantSlugProvider = startValueProvider<QString>("initialTenantSlug");

class TenantSlugNotifier : public state::Notifier<std::optional<QString>> {
public:
    // A start value that is not a valid code (from the command line or the
    // environment) counts as no restaurant.
    std::optional<QString> build(state::Ref& ref) override;

    // Normalises, saves, then takes the code. A text that does not normalise
    // to a valid code changes nothing and gives false.
    bool select(const QString& code);
    // Forgets the restaurant: deletes the file, then no code.
    void changeRestaurant();
};

// The restaurant code, or nothing before a restaurant is chosen.
inline const state::NotifierProvider<TenantSlugNotifier> tenantSlugProvider({}, {.name = "tenantSlug"});

}  // namespace tillora
