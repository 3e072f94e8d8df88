#pragma once

#include <memory>

#include <QFile>
#include <QString>

#include "async/manual_clock.h"
#include "data/local/app_database.h"
#include "json/json.h"
#include "sql/sql_session.h"
#include "support/test_source.h"
#include "../local/local_database_fixture.h"

namespace tillora::test {

// A fresh database in a temporary folder and a clock that stands still.
struct RepositoryFixture {
    RepositoryFixture() : database(folder.open(QStringLiteral("acme"))) {}
    ~RepositoryFixture() { runTask(database->close()); }

    template <class F>
    auto inDatabase(F work)
    {
        return runTask(database->sql().run(std::move(work)));
    }

    LocalDatabaseFolder folder;
    ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3, 250), Qt::LocalTime)};
    std::shared_ptr<AppDatabase> database;
};

// A fixture file beside this test, read as text.
inline QString fixtureText(const QString& relative)
{
    QFile file(testSourcePath(QStringLiteral("app/data/repositories/fixtures/") + relative));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(relative);
    return QString::fromUtf8(file.readAll()).trimmed();
}

inline QString pretty(const Json& value)
{
    return fromUtf8(value.dump(2));
}

}  // namespace tillora::test
