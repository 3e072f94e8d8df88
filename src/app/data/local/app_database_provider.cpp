#include "data/local/app_database_provider.h"

#include <QHash>

#include "async/detached_task.h"

namespace tillora {

namespace {

// The databases whose close has started, by restaurant code ("" for none).
// Used on the UI thread only.
QHash<QString, sql::SqlDatabase>& closingDatabases()
{
    static QHash<QString, sql::SqlDatabase> closing;
    return closing;
}

QString keyFor(const std::optional<QString>& code)
{
    return code.value_or(QString());
}

QCoro::Task<> closeDatabase(QString key, std::shared_ptr<AppDatabase> database)
{
    closingDatabases().insert(key, database->sql());
    co_await database->close();
    auto& closing = closingDatabases();
    if (auto it = closing.find(key); it != closing.end() && *it == database->sql())
        closing.erase(it);
}

// The old database of the same restaurant may still be running the statements
// issued to it before the code changed back. Its file gets no second
// connection meanwhile: the two would meet with "database is locked".
QCoro::Task<QString> locateAfterClose(sql::SqlDatabase previous,
                                      std::function<QCoro::Task<QString>(sql::SqlDatabase)> locate,
                                      sql::SqlDatabase database)
{
    co_await previous.close();
    co_return co_await locate(std::move(database));
}

}  // namespace

std::shared_ptr<AppDatabase> buildAppDatabase(state::Ref& ref)
{
    const auto code = ref.watch(tenantSlugProvider);
    auto options = openConnection({.restaurantCode = code});
    const QString key = keyFor(code);
    if (auto found = closingDatabases().constFind(key); found != closingDatabases().cend()) {
        options.locate = [previous = *found, locate = std::move(options.locate)](sql::SqlDatabase database) {
            return locateAfterClose(previous, locate, std::move(database));
        };
    }
    auto database = std::make_shared<AppDatabase>(std::move(options));
    ref.onDispose([key, database] { runDetached(closeDatabase(key, database), QStringLiteral("database close")); });
    return database;
}

}  // namespace tillora
