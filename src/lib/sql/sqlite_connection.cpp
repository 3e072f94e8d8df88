/*
 * Runs SQL on one SQLite handle through a cache of prepared statements. run() takes a statement
 * from prepare(), binds the parameters, steps through the rows and either shows each to a sink or
 * collects them in the result. While prepare() compiles, SQLite calls authorize(), which notes the
 * tables read and written; the set is cached with the statement and handed out with each result.
 * SQLite failures are thrown as SqlError, and open() must succeed before any SQL is run.
 */
#include "sql/sqlite_connection.h"

#include <cstring>

#include <sqlite3.h>

#include "sql/sql_error.h"

namespace tillora::sql {

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace

// A cached statement with what is known about it. Columns and tables are shared, so results that
// hold them stay valid after the statement is evicted.
struct SqliteConnection::Prepared {
    std::unique_ptr<sqlite3_stmt, Finalize> statement;
    std::shared_ptr<const SqlColumns> columns;
    std::shared_ptr<const StatementTables> tables;
    bool writes = false;
    // Running now (its rows handed out one at a time): never evicted then.
    int running = 0;
};

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString& path, const QString& vfs)
{
    // Opening again first drops the old handle and its statements.
    close();
    sqlite3* db = nullptr;
    // One thread uses the connection, so SQLite's own locking is not needed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const QByteArray vfsName = vfs.toUtf8();
    // A null VFS name selects SQLite's default one.
    const int code =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags, vfsName.isEmpty() ? nullptr : vfsName.constData());
    if (code != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It holds the message, so it
        // is read before the handle is closed; db_ stays null.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close_v2(db);
        throw SqlError(code, QStringLiteral("cannot open %1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 1);
    // SQLite keeps this pointer for its callbacks, so the object must stay at the same address
    // while the handle is open.
    sqlite3_set_authorizer(db, &SqliteConnection::authorize, this);
    db_ = db;
    path_ = path;
}

void SqliteConnection::forgetStatements()
{
    // The index holds iterators into the list, so it is emptied first. No statement may be running
    // here, because run() keeps a reference to its cache entry.
    cacheIndex_.clear();
    cache_.clear();
}

void SqliteConnection::close()
{
    // Statements are finalized before the close; SQLite would otherwise keep the handle alive
    // until the last of them was gone.
    forgetStatements();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqliteConnection::inTransaction() const
{
    // SQLite turns autocommit off from BEGIN until COMMIT or ROLLBACK.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::setTemporaryDirectory(const QString& path)
{
    // SQLite documents sqlite3_temp_directory as a process-wide string owned
    // by sqlite3_malloc; the old value is freed here.
    char* previous = sqlite3_temp_directory;
    if (path.isEmpty()) {
        // Null leaves the choice of directory to SQLite again.
        sqlite3_temp_directory = nullptr;
    } else {
        sqlite3_temp_directory = sqlite3_mprintf("%s", path.toUtf8().constData());
    }
    sqlite3_free(previous);
}

void SqliteConnection::fail(int code, const QString& sql) const
{
    // The low byte is the primary code: 2067 (SQLITE_CONSTRAINT_UNIQUE) becomes 19
    // (SQLITE_CONSTRAINT). The message belongs to the latest call on the handle, so fail() must
    // come before any other SQLite call.
    SqlError error(code & 0xff, db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code)),
                   sql);
    error.setExtendedCode(db_ ? sqlite3_extended_errcode(db_) : code);
    throw error;
}

// Collects table names and permits every action. SQLite also reports what triggers and views
// touch, so the sets can hold tables that the SQL text does not name.
int SqliteConnection::authorize(void* self, int action, const char* first, const char*, const char*, const char*)
{
    auto* connection = static_cast<SqliteConnection*>(self);
    StatementTables* tables = connection->collecting_;
    // collecting_ is set only inside prepare(). When SQLite recompiles a statement during a step,
    // after a schema change, nothing is collected. SQLite's own "sqlite_" tables are left out.
    if (!tables || !first || std::strncmp(first, "sqlite_", 7) == 0)
        return SQLITE_OK;
    // Lower case makes one table one entry, however the SQL spells it.
    const QString table = QString::fromUtf8(first).toLower();
    switch (action) {
    case SQLITE_READ:
        tables->reads.insert(table);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        tables->writes.insert(table);
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

SqliteConnection::Prepared& SqliteConnection::prepare(const QString& sql)
{
    if (auto found = cacheIndex_.constFind(sql); found != cacheIndex_.cend()) {
        // Moves the entry to the front as the most recently used. splice keeps list iterators
        // valid, so the index needs no update.
        cache_.splice(cache_.begin(), cache_, *found);
        return *cache_.front().prepared;
    }
    if (!db_)
        throw SqlError(SQLITE_MISUSE, QStringLiteral("the connection is not open"), sql);

    const QByteArray text = sql.toUtf8();
    auto tables = std::make_shared<StatementTables>();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    collecting_ = tables.get();
    const int code = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    // Cleared before anything can throw, as it points to an object owned by this call.
    collecting_ = nullptr;
    // Owned from here on, so each throw below also finalizes the statement.
    std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
    if (code != SQLITE_OK)
        fail(code, sql);
    // Empty text or a lone comment compiles without error but yields no statement.
    if (!statement)
        throw SqlError(SQLITE_MISUSE, QStringLiteral("no statement in the text"), sql);
    // SQLite compiles only the first statement and points tail at the rest. "SELECT 1; " passes,
    // "SELECT 1; SELECT 2" throws.
    for (; tail && *tail; ++tail) {
        if (*tail != ';' && !QChar::isSpace(static_cast<uchar>(*tail)))
            throw SqlError(SQLITE_MISUSE, QStringLiteral("one statement at a time"), sql);
    }

    auto columns = std::make_shared<SqlColumns>();
    const int count = sqlite3_column_count(statement.get());
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement.get(), i));
        columns->names.append(name);
        columns->index.insert(name, i);
    }

    auto prepared = std::make_unique<Prepared>();
    prepared->statement = std::move(statement);
    prepared->columns = std::move(columns);
    prepared->writes = !tables->writes.isEmpty();
    prepared->tables = std::move(tables);

    // Room for the new one: the least recently used that is not running.
    for (auto it = cache_.end(); cache_.size() >= kStatementCacheSize && it != cache_.begin();) {
        --it;
        // A running statement is still referenced by run(). If all of them are running, none is
        // removed and the cache grows past its limit.
        if (it->prepared->running > 0)
            continue;
        cacheIndex_.remove(it->sql);
        it = cache_.erase(it);
    }
    cache_.push_front({sql, std::move(prepared)});
    cacheIndex_.insert(sql, cache_.begin());
    return *cache_.front().prepared;
}

bool SqliteConnection::step(sqlite3_stmt* statement, const QString& sql) const
{
    // True means a row is ready to read, false that the statement has finished.
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        fail(code, sql);
    return false;
}

// Text and blob views point into SQLite's memory and hold only until the statement is stepped or
// reset. NULL leaves the view as constructed.
SqlColumnView SqliteConnection::columnView(sqlite3_stmt* statement, int index)
{
    SqlColumnView view;
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        view.kind = SqlColumnView::Kind::integer;
        view.integer = sqlite3_column_int64(statement, index);
        break;
    case SQLITE_FLOAT:
        view.kind = SqlColumnView::Kind::real;
        view.real = sqlite3_column_double(statement, index);
        break;
    case SQLITE_TEXT:
        view.kind = SqlColumnView::Kind::text;
        view.data = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        // Asked after the text call, so the size counts the UTF-8 bytes of that text.
        view.size = sqlite3_column_bytes(statement, index);
        break;
    case SQLITE_BLOB:
        view.kind = SqlColumnView::Kind::blob;
        view.data = static_cast<const char*>(sqlite3_column_blob(statement, index));
        view.size = sqlite3_column_bytes(statement, index);
        break;
    default:
        break;
    }
    return view;
}

SqlResult SqliteConnection::run(const QString& sql, const SqlParams& params, const SqlRowSink* eachRow)
{
    Prepared& prepared = prepare(sql);
    sqlite3_stmt* statement = prepared.statement.get();

    // Leaves the statement ready for its next use whatever happens below.
    struct Reset {
        Prepared& prepared;
        // Also runs when binding, a step or the sink throws. Without the reset an unfinished read
        // would stay open, and without the clearing old values would remain bound.
        ~Reset()
        {
            --prepared.running;
            sqlite3_reset(prepared.statement.get());
            sqlite3_clear_bindings(prepared.statement.get());
        }
    } reset{prepared};
    ++prepared.running;

    const int expected = sqlite3_bind_parameter_count(statement);
    // SQLite treats an unbound parameter as NULL without complaint, so a wrong count is refused
    // here.
    if (expected != static_cast<int>(params.size()))
        throw SqlError(SQLITE_RANGE,
                       QStringLiteral("the statement takes %1 parameters, %2 given").arg(expected).arg(params.size()),
                       sql);
    for (int i = 0; i < expected; ++i) {
        const SqlValue& value = params[static_cast<std::size_t>(i)];
        int code = SQLITE_OK;
        if (std::holds_alternative<qint64>(value)) {
            // SQL parameters count from 1, the vector from 0.
            code = sqlite3_bind_int64(statement, i + 1, std::get<qint64>(value));
        } else if (std::holds_alternative<double>(value)) {
            code = sqlite3_bind_double(statement, i + 1, std::get<double>(value));
        } else if (std::holds_alternative<QString>(value)) {
            const QByteArray utf8 = std::get<QString>(value).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, as utf8 is gone at the end of this
            // block.
            code = sqlite3_bind_text64(statement, i + 1, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (std::holds_alternative<QByteArray>(value)) {
            const QByteArray& bytes = std::get<QByteArray>(value);
            // constData() is not null even for an empty array, so that is stored as an empty blob
            // and not as NULL.
            code = sqlite3_bind_blob64(statement, i + 1, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                       SQLITE_TRANSIENT);
        } else {
            code = sqlite3_bind_null(statement, i + 1);
        }
        if (code != SQLITE_OK)
            fail(code, sql);
    }

    SqlResult result;
    result.tables = prepared.tables;
    const int columnCount = static_cast<int>(prepared.columns->names.size());
    if (eachRow) {
        // In place: no value is copied out that the reader does not take.
        std::vector<SqlColumnView> views(static_cast<std::size_t>(columnCount));
        // The row reads through views, which is refilled at each step, so a sink must copy
        // whatever it wants to keep. With a sink, result.rows stays empty.
        const SqlRowView row(*prepared.columns, views);
        while (step(statement, sql)) {
            for (int i = 0; i < columnCount; ++i)
                views[static_cast<std::size_t>(i)] = columnView(statement, i);
            (*eachRow)(row);
        }
    } else {
        while (step(statement, sql)) {
            std::vector<SqlValue> values;
            values.reserve(static_cast<std::size_t>(columnCount));
            for (int i = 0; i < columnCount; ++i)
                values.push_back(columnView(statement, i).toValue());
            result.rows.emplace_back(prepared.columns, std::move(values));
        }
    }
    // SQLite keeps the count of the last insert, update or delete, so after a plain SELECT it
    // would be that of an earlier statement.
    if (prepared.writes)
        result.changes = sqlite3_changes64(db_);
    return result;
}

void SqliteConnection::runScript(const QString& sql)
{
    if (!db_)
        throw SqlError(SQLITE_MISUSE, QStringLiteral("the connection is not open"), sql);
    char* message = nullptr;
    // Runs the statements in order and stops at the first failure; those before it stay in effect
    // unless a transaction around them is rolled back. The statement cache is not used.
    const int code = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        SqlError error(code & 0xff, message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(code)),
                       sql);
        error.setExtendedCode(sqlite3_extended_errcode(db_));
        // The message was allocated by SQLite and has been copied into the error by now.
        sqlite3_free(message);
        throw error;
    }
}

}  // namespace tillora::sql
