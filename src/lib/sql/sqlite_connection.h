#pragma once

#include <list>
#include <memory>

#include <QHash>
#include <QString>

#include "sql/sql_row.h"
#include "sql/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tillora::sql {

// One SQLite connection: the only code that talks to the SQLite C API.
// Not thread-safe: one thread (the database worker) uses it at a time.
// Values only ever reach SQL as bound parameters.
class SqliteConnection {
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the file read-write, through the SQLite
    // VFS of that name when one is given (tests put a simulated disk under
    // the file), else the default one. Throws SqlError.
    void open(const QString& path, const QString& vfs = {});
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    // One statement with its parameters bound in order; every result row is
    // read, into the result or, when `eachRow` is given, handed to it one at
    // a time (the result then holds no rows). Prepared statements are kept
    // for reuse (see kStatementCacheSize).
    SqlResult run(const QString& sql, const SqlParams& params = {}, const SqlRowSink* eachRow = nullptr);

    // Statements exactly as written, without parameters; result rows (such as
    // the one "PRAGMA journal_mode" answers) are ignored.
    void runScript(const QString& sql);

    // True between BEGIN and COMMIT or ROLLBACK.
    bool inTransaction() const;

    // How many prepared statements are kept: the least recently used goes
    // when a new text comes. Texts built from data (each field combination of
    // an update, each length of an IN list) would otherwise pile up for the
    // connection's life.
    static constexpr std::size_t kStatementCacheSize = 64;
    std::size_t cachedStatements() const { return cache_.size(); }

    // SQLite's process-wide folder for temporary files. Set it before any
    // connection opens.
    static void setTemporaryDirectory(const QString& path);

private:
    struct Prepared;
    struct Cached {
        QString sql;
        std::unique_ptr<Prepared> prepared;
    };
    using CacheList = std::list<Cached>;  // most recently used first

    Prepared& prepare(const QString& sql);
    void forgetStatements();
    // Steps once: true for a row, false when done; throws SqlError.
    bool step(sqlite3_stmt* statement, const QString& sql) const;
    static SqlColumnView columnView(sqlite3_stmt* statement, int index);
    [[noreturn]] void fail(int code, const QString& sql) const;
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    sqlite3* db_ = nullptr;
    QString path_;
    CacheList cache_;
    QHash<QString, CacheList::iterator> cacheIndex_;
    StatementTables* collecting_ = nullptr;
};

}  // namespace tillora::sql
