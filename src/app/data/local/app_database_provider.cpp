#include "data/local/app_database_provider.h"

#include "async/detached_task.h"

namespace tillora {

namespace {

QString keyFor(const std::optional<QString>& code)
{
    return code.value_or(QString());
}

QCoro::Task<> closeDatabase(std::shared_ptr<ClosingDatabases> closing, QString key,
                            std::shared_ptr<AppDatabase> database)
{
    closing->databases.insert(key, database->sql());
    co_await database->close();
    auto& open = closing->databases;
    if (auto it = open.find(key); it != open.end() && *it == database->sql())
        open.erase(it);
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

std::shared_ptr<ClosingDatabases> buildClosingDatabases(state::Ref&)
{
    return std::make_shared<ClosingDatabases>();
}

std::shared_ptr<AppDatabase> buildAppDatabase(state::Ref& ref)
{
    const auto code = ref.watch(tenantSlugProvider);
    auto options = openConnection({.restaurantCode = code});
    const QString key = keyFor(code);
    auto closing = ref.read(closingDatabasesProvider);
    if (auto found = closing->databases.constFind(key); found != closing->databases.cend()) {
        options.locate = [previous = *found, locate = std::move(options.locate)](sql::SqlDatabase database) {
            return locateAfterClose(previous, locate, std::move(database));
        };
    }
    auto database = std::make_shared<AppDatabase>(std::move(options));
    ref.onDispose([closing, key, database] {
        runDetached(closeDatabase(closing, key, database), QStringLiteral("database close"));
    });
    return database;
}

}  // namespace tillora
