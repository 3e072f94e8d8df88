/*
 * Gives each test a temporary folder for database files. open() builds on location(), which a test
 * can also call itself to change the connection options first, while query() and the helpers based
 * on it read a file by name through a connection of their own.
 */
#pragma once

#include <memory>
#include <optional>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "data/local/app_database.h"
#include "sql/sqlite_connection.h"
#include "support/run_task.h"

namespace tillora::test {

// A folder for database files and ways to look into them without the
// application's own layer in between.
class LocalDatabaseFolder {
public:
    QString folder() const { return dir_.path(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }

    DatabaseLocation location(std::optional<QString> code,
                              std::shared_ptr<DatabaseFileSystem> files = nullptr) const
    {
        // The lambda holds its own copy of the path, so the location does not depend on this
        // object staying alive.
        const QString where = folder();
        return DatabaseLocation{.restaurantCode = std::move(code),
                                .folder = [where] { return where; },
                                .files = std::move(files),
                                .watchDelay = std::chrono::milliseconds(0)};
    }

    std::shared_ptr<AppDatabase> open(std::optional<QString> code,
                                      std::shared_ptr<DatabaseFileSystem> files = nullptr) const
    {
        return std::make_shared<AppDatabase>(openConnection(location(std::move(code), std::move(files))));
    }

    // Rows of a statement on the file, read directly.
    std::vector<sql::SqlRow> query(const QString& name, const QString& sql, const sql::SqlParams& params = {}) const
    {
        sql::SqliteConnection connection;
        connection.open(path(name));
        return connection.run(sql, params).rows;
    }
    qint64 integer(const QString& name, const QString& sql) const
    {
        // Throws when the statement yields no row, or when its first value is not an integer, such
        // as NULL.
        return std::get<qint64>(query(name, sql).at(0).at(0));
    }
    QStringList columns(const QString& name, const QString& table) const
    {
        QStringList out;
        for (const auto& row : query(name, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            out.append(std::get<QString>(row.at(0)));
        return out;
    }

private:
    // Deletes the folder on destruction, so declare the fixture before the databases opened in it.
    QTemporaryDir dir_;
};

}  // namespace tillora::test
