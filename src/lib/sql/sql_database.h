#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "async/detached_task.h"
#include "sql/sql_error.h"
#include "sql/sql_session.h"
#include "sql/sql_worker.h"
#include "sql/sqlite_connection.h"

namespace tillora::sql {

class SqlDatabase;

// The schema a file is brought to when it opens: `create` for a new file
// (user version 0), `upgrade` with the old version for any other version
// that differs. Both run in one transaction with the new user version, so a
// failure leaves the file as it was.
struct SqlSchema {
    int version = 1;
    std::function<void(SqlSession&)> create;
    std::function<void(SqlSession&, int from)> upgrade;
};

struct SqlDatabaseOptions {
    // Finds the file; runs once, on the caller's thread, before the first
    // statement. It may hand file work to the worker (SqlDatabase::onWorker).
    // Its failure is kept and given to every later call.
    std::function<QCoro::Task<QString>(SqlDatabase)> locate;
    // Run right after SQLite opens the file, each exactly as written.
    QStringList setupStatements;
    SqlSchema schema;
    // Run after the version check, on every open.
    QStringList beforeOpen;
    // How long a query stream waits after a write before it runs again, so a
    // burst of writes gives one refresh. Zero: at the next turn of the loop.
    // Real time, not the injectable clock: it paces the layer's own work.
    std::chrono::milliseconds watchDelay{16};
    // The SQLite VFS the file opens through; empty: the default. Only tests
    // set it, to cut the power under the file.
    QString vfs;
};

namespace detail {

// The worker's side: the connection and what opening it needs. Touched only
// on the worker thread, except `path`, set once before any statement is
// posted.
class DatabaseCore {
public:
    DatabaseCore(QStringList setupStatements, SqlSchema schema, QStringList beforeOpen, QString vfs)
        : setup_(std::move(setupStatements)),
          schema_(std::move(schema)),
          beforeOpen_(std::move(beforeOpen)),
          vfs_(std::move(vfs))
    {
    }

    void setPath(QString path) { path_ = std::move(path); }
    // Opens the connection when it is not open (set-up, version check,
    // before-open statements). A failed version check is kept for good; a
    // failed open is tried again by the next call.
    void ensureOpen();
    SqliteConnection& connection() { return connection_; }
    void close() { connection_.close(); }

    // The count of committed changes so far; a query that runs now sees all
    // of them.
    quint64 sequence() const { return sequence_; }
    // Records committed writes and reports them to the caller's thread.
    void publish(const QSet<QString>& tables);
    std::function<void(QSet<QString>, quint64)> onChanged;

private:
    void checkVersion();

    QStringList setup_;
    SqlSchema schema_;
    QStringList beforeOpen_;
    QString vfs_;
    QString path_;
    SqliteConnection connection_;
    std::exception_ptr broken_;
    quint64 sequence_ = 0;
};

// One unit of work on the worker: a statement or several, optionally inside
// one transaction. Committed writes are reported when it ends, also when it
// fails after some of them were committed.
template <class R, class F>
R runUnit(DatabaseCore& core, F& work, bool transactional)
{
    core.ensureOpen();
    SqlSession session(core.connection());
    struct Publish {
        DatabaseCore& core;
        SqlSession& session;
        ~Publish() { core.publish(session.takeCommittedWrites()); }
    } publish{core, session};
    if (!transactional)
        return work(session);
    session.begin();
    try {
        if constexpr (std::is_void_v<R>) {
            work(session);
            session.commit();
        } else {
            R result = work(session);
            session.commit();
            return result;
        }
    } catch (...) {
        session.rollback();
        throw;
    }
}

class WatchBase;

// The caller's side: the worker, the one-time locating of the file, the
// query streams. Lives on the thread that made the database.
class DatabaseFront : public std::enable_shared_from_this<DatabaseFront> {
public:
    explicit DatabaseFront(SqlDatabaseOptions options);
    ~DatabaseFront();

    static QCoro::Task<> ensureLocated(std::shared_ptr<DatabaseFront> front);
    static QCoro::Task<> close(std::shared_ptr<DatabaseFront> front);

    void addWatch(const std::shared_ptr<WatchBase>& watch);
    void tablesChanged(const QSet<QString>& tables, quint64 sequence);
    void later(std::function<void()> callback);

    SqlDatabaseOptions options;
    std::shared_ptr<DatabaseCore> core;
    std::shared_ptr<QObject> context;
    SqlWorker worker;
    bool closed = false;

private:
    enum class Locating { notStarted, running, done, failed };
    struct Gate;

    void release(std::vector<std::coroutine_handle<>>& waiters);

    Locating locating_ = Locating::notStarted;
    std::exception_ptr locateError_;
    std::vector<std::coroutine_handle<>> waiters_;
    bool closeFinished_ = false;
    std::vector<std::coroutine_handle<>> closeWaiters_;
    std::vector<std::weak_ptr<WatchBase>> watches_;
};

template <class R, class F>
QCoro::Task<R> runOnConnection(std::shared_ptr<DatabaseFront> front, F work, bool transactional)
{
    co_await DatabaseFront::ensureLocated(front);
    if (front->closed)
        throw SqlClosedError();
    auto core = front->core;
    auto job = [core, work = std::move(work), transactional]() mutable -> R {
        return runUnit<R>(*core, work, transactional);
    };
    co_return co_await WorkerCall<R, decltype(job)>(front->worker, front->context, std::move(job));
}

template <class R, class F>
QCoro::Task<R> runOnWorker(std::shared_ptr<DatabaseFront> front, F work)
{
    co_return co_await WorkerCall<R, F>(front->worker, front->context, std::move(work));
}

// A query stream's state on the caller's thread: the tables its last run
// read, the last change it has seen, and whether a run is due or running.
class WatchBase : public std::enable_shared_from_this<WatchBase> {
public:
    virtual ~WatchBase() = default;
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    void start();
    void changed(const QSet<QString>& tables, quint64 sequence);

protected:
    explicit WatchBase(std::weak_ptr<DatabaseFront> front, std::chrono::milliseconds delay)
        : front_(std::move(front)), delay_(delay)
    {
    }
    // Starts one run of the query; it ends in finished().
    virtual void run() = 0;
    void finished(std::optional<QSet<QString>> reads, quint64 sequence);

    std::weak_ptr<DatabaseFront> front_;

private:
    void schedule();
    void fire();

    std::chrono::milliseconds delay_;
    QSet<QString> reads_;
    bool knowsReads_ = false;
    quint64 seen_ = 0;
    quint64 wanted_ = 0;
    bool running_ = false;
    bool scheduled_ = false;
    bool cancelled_ = false;
};

template <class T>
class Watch final : public WatchBase {
public:
    using Query = std::function<T(SqlSession&)>;
    // Gets each result to keep: the rows are moved, never copied.
    using OnData = std::function<void(T)>;
    using OnError = std::function<void(std::exception_ptr)>;

    Watch(std::weak_ptr<DatabaseFront> front, std::chrono::milliseconds delay, Query query, OnData onData,
          OnError onError)
        : WatchBase(std::move(front), delay),
          query_(std::move(query)),
          onData_(std::move(onData)),
          onError_(std::move(onError))
    {
    }

protected:
    void run() override
    {
        auto front = front_.lock();
        if (!front || front->closed) {
            cancel();
            return;
        }
        runDetached(refresh(front, std::static_pointer_cast<Watch>(shared_from_this()), query_),
                    QStringLiteral("sql watch"));
    }

private:
    struct Outcome {
        T value;
        QSet<QString> reads;
        quint64 sequence;
    };

    // Errors are handed to the stream, so nothing escapes this task.
    static QCoro::Task<> refresh(std::shared_ptr<DatabaseFront> front, std::weak_ptr<Watch> weak, Query query)
    {
        std::optional<Outcome> outcome;
        std::exception_ptr error;
        try {
            auto core = front->core;
            auto work = [query, core](SqlSession& session) {
                return Outcome{query(session), session.tablesRead(), core->sequence()};
            };
            outcome = co_await runOnConnection<Outcome>(std::move(front), std::move(work), false);
        } catch (...) {
            error = std::current_exception();
        }
        auto watch = weak.lock();
        if (!watch || watch->cancelled())
            co_return;
        if (outcome) {
            watch->finished(std::move(outcome->reads), outcome->sequence);
            if (!watch->cancelled() && watch->onData_)
                watch->onData_(std::move(outcome->value));
        } else {
            watch->finished(std::nullopt, 0);
            if (!watch->cancelled() && watch->onError_)
                watch->onError_(error);
        }
    }

    Query query_;
    OnData onData_;
    OnError onError_;
};

}  // namespace detail

// A live query stream; it stops when the last copy of the handle goes or on
// cancel().
class SqlWatch {
public:
    SqlWatch() = default;
    explicit SqlWatch(std::shared_ptr<detail::WatchBase> watch) : watch_(std::move(watch)) {}
    void cancel()
    {
        if (watch_)
            watch_->cancel();
        watch_.reset();
    }
    bool isActive() const { return watch_ && !watch_->cancelled(); }

private:
    std::shared_ptr<detail::WatchBase> watch_;
};

// The database: one connection owned by one background worker. Every call
// runs there, one at a time, in the order issued; the caller's coroutine
// resumes on its own thread with the result. A handle: copies share the one
// database, which closes when the last copy goes (after the work queued
// before) or on close().
class SqlDatabase {
    // The work is written where it is awaited: `co_await db.run([&](SqlSession& s) {…})`.
    // GCC 12 destroys a lambda that is a temporary of a co_await expression
    // twice, so the lambda may only capture by reference (its captures then
    // need no destruction). The awaiting coroutine is suspended while the
    // work runs, so its locals are there for it.
public:
    explicit SqlDatabase(SqlDatabaseOptions options);
    // Another handle on a database that exists (used by the layer itself).
    explicit SqlDatabase(std::shared_ptr<detail::DatabaseFront> front) : front_(std::move(front)) {}

    // Statements outside a transaction: each commits on its own.
    template <class F>
    auto run(F work) const -> QCoro::Task<std::invoke_result_t<F&, SqlSession&>>
    {
        static_assert(std::is_trivially_destructible_v<F>, "capture by reference only ([&])");
        return detail::runOnConnection<std::invoke_result_t<F&, SqlSession&>>(front_, std::move(work), false);
    }

    // One transaction: the whole of `work` runs on the worker between BEGIN
    // and COMMIT, so nothing else runs in between; an exception rolls it back.
    template <class F>
    auto transaction(F work) const -> QCoro::Task<std::invoke_result_t<F&, SqlSession&>>
    {
        static_assert(std::is_trivially_destructible_v<F>, "capture by reference only ([&])");
        return detail::runOnConnection<std::invoke_result_t<F&, SqlSession&>>(front_, std::move(work), true);
    }

    // Work on the worker thread that needs no connection (file moves before
    // the file opens); it keeps its place in the order of calls.
    template <class F>
    auto onWorker(F work) const -> QCoro::Task<std::invoke_result_t<F&>>
    {
        static_assert(std::is_trivially_destructible_v<F>, "capture by reference only ([&])");
        return detail::runOnWorker<std::invoke_result_t<F&>>(front_, std::move(work));
    }

    // Delivers the query's result at once and again after every committed
    // write to a table it read, handing each result over to onData (moved,
    // not copied). Errors go to onError; the stream stays and tries again
    // after the next write.
    template <class T>
    SqlWatch watch(std::function<T(SqlSession&)> query, std::function<void(T)> onData,
                   std::function<void(std::exception_ptr)> onError = {}) const
    {
        auto watch = std::make_shared<detail::Watch<T>>(front_, front_->options.watchDelay, std::move(query),
                                                        std::move(onData), std::move(onError));
        front_->addWatch(watch);
        watch->start();
        return SqlWatch(watch);
    }

    // Closes once every call issued before has ended; later calls fail with
    // SqlClosedError. Every close() ends when the file is closed.
    QCoro::Task<> close() const { return detail::DatabaseFront::close(front_); }
    bool isClosed() const { return front_->closed; }

    bool operator==(const SqlDatabase& other) const { return front_ == other.front_; }

private:
    std::shared_ptr<detail::DatabaseFront> front_;
};

}  // namespace tillora::sql
