#pragma once

#include <memory>

#include <QHash>
#include <QString>

#include "data/local/app_database.h"
#include "data/tenant_store.h"
#include "state/state.h"

namespace tillora {

// The databases of one container whose close has started, by restaurant
// code ("" for none): a database opened again for that code waits for the
// old one to close the file. Each container keeps its own, so one never waits
// for another's. Used on the UI thread only.
struct ClosingDatabases {
    QHash<QString, sql::SqlDatabase> databases;
};

std::shared_ptr<ClosingDatabases> buildClosingDatabases(state::Ref& ref);

inline const state::Provider<std::shared_ptr<ClosingDatabases>> closingDatabasesProvider(
    &buildClosingDatabases, {.name = "closingDatabases"});

// The database of the current restaurant. It follows the restaurant code:
// when the code changes, the old database closes once the statements issued
// to it have run, and a new one opens (on its first statement) for the new
// code, so no row of one restaurant goes to or comes from another's file.
// Holders that work on the database watch this one and rebuild with it.
std::shared_ptr<AppDatabase> buildAppDatabase(state::Ref& ref);

inline const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider(&buildAppDatabase,
                                                                              {.name = "appDatabase"});

}  // namespace tillora
