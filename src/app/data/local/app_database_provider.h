#pragma once

#include <memory>

#include "data/local/app_database.h"
#include "data/tenant_store.h"
#include "state/state.h"

namespace tillora {

// The database of the current restaurant. It follows the restaurant code:
// when the code changes, the old database closes once the statements issued
// to it have run, and a new one opens (on its first statement) for the new
// code, so no row of one restaurant goes to or comes from another's file.
// Holders that work on the database watch this one and rebuild with it.
std::shared_ptr<AppDatabase> buildAppDatabase(state::Ref& ref);

inline const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider(&buildAppDatabase,
                                                                              {.name = "appDatabase"});

}  // namespace tillora
