/*
 * Opens a SQLite file when it is needed, brings its schema to the wanted version, and tells
 * watches when tables they read have changed. DatabaseFront finds the path once and runs a worker;
 * DatabaseCore holds the connection. Each published write gets a rising sequence number, sent
 * through the event loop of context to the watches, which compare it with what their last run
 * covered to decide on another run. Callers that arrive while the path is being found or the
 * database is closing park in a Gate and are resumed from the event loop.
 */
#include "sql/sql_database.h"

#include <algorithm>

#include <QTimer>

namespace tillora::sql {

namespace detail {

// Does nothing once the connection is open. A failed setup or beforeOpen statement closes it
// again, so the next call starts from the top; a failed version check is also kept in broken_,
// which later calls rethrow before touching the file.
void DatabaseCore::ensureOpen()
{
    if (broken_)
        std::rethrow_exception(broken_);
    if (connection_.isOpen())
        return;
    if (path_.isEmpty())
        throw SqlError(21, QStringLiteral("no database file was chosen"));

    connection_.open(path_, vfs_);
    try {
        for (const auto& statement : std::as_const(setup_))
            connection_.runScript(statement);
    } catch (...) {
        connection_.close();
        throw;
    }
    try {
        checkVersion();
    } catch (...) {
        // The file keeps its old version; the next start tries again.
        broken_ = std::current_exception();
        connection_.close();
        throw;
    }
    try {
        for (const auto& statement : std::as_const(beforeOpen_))
            connection_.runScript(statement);
    } catch (...) {
        connection_.close();
        throw;
    }
}

void DatabaseCore::checkVersion()
{
    SqlSession session(connection_);
    const auto row = session.selectOne(QStringLiteral("PRAGMA user_version"));
    const int from = row ? static_cast<int>(std::get<qint64>(row->at(0))) : 0;
    if (from == schema_.version)
        return;
    // The steps and the new version commit together: a crash half-way leaves
    // the old version and the old tables, and the next start runs them again.
    session.begin();
    try {
        // SQLite reports version 0 for a new file, so 0 means create; any other difference, 2 to 4
        // for instance, goes to a single upgrade call that is given the old version.
        if (from == 0) {
            if (schema_.create)
                schema_.create(session);
        } else if (schema_.upgrade) {
            schema_.upgrade(session, from);
        }
        session.execute(QStringLiteral("PRAGMA user_version = %1").arg(schema_.version));
        session.commit();
    } catch (...) {
        session.rollback();
        throw;
    }
}

void DatabaseCore::publish(const QSet<QString>& tables)
{
    if (tables.isEmpty())
        return;
    ++sequence_;
    if (onChanged)
        onChanged(tables, sequence_);
}

struct DatabaseFront::Gate {
    std::vector<std::coroutine_handle<>>& waiters;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

// core is built from the member options, since opts has been moved from by then; options must
// therefore stay declared before core.
DatabaseFront::DatabaseFront(SqlDatabaseOptions opts)
    : options(std::move(opts)),
      core(std::make_shared<DatabaseCore>(options.setupStatements, options.schema, options.beforeOpen, options.vfs)),
      // Deleted through its own thread's event loop, whichever thread lets go last.
      context(new QObject, [](QObject* object) { object->deleteLater(); })
{
}

DatabaseFront::~DatabaseFront()
{
    // Runs what is still queued, closes the connection, ends the thread.
    worker.post([core = core] { core->close(); });
    worker.stop();
}

void DatabaseFront::later(std::function<void()> callback)
{
    QMetaObject::invokeMethod(context.get(), std::move(callback), Qt::QueuedConnection);
}

void DatabaseFront::release(std::vector<std::coroutine_handle<>>& waiters)
{
    for (auto handle : std::exchange(waiters, {}))
        later([handle] { handle.resume(); });
}

QCoro::Task<> DatabaseFront::ensureLocated(std::shared_ptr<DatabaseFront> front)
{
    switch (front->locating_) {
    case Locating::done:
        co_return;
    case Locating::failed:
        std::rethrow_exception(front->locateError_);
    case Locating::running: {
        Gate gate{front->waiters_};
        co_await gate;
        if (front->locating_ == Locating::failed)
            std::rethrow_exception(front->locateError_);
        co_return;
    }
    case Locating::notStarted:
        break;
    }

    // Set before the first suspension, so a second caller parks in the Gate instead of starting
    // another search.
    front->locating_ = Locating::running;
    std::weak_ptr<DatabaseFront> weak = front;
    auto context = front->context;
    // The front owns the core, so a strong pointer to the front here would form a cycle and keep
    // both alive; context is held strongly so that the queued call has a live target.
    front->core->onChanged = [weak, context](QSet<QString> tables, quint64 sequence) {
        QMetaObject::invokeMethod(
            context.get(),
            [weak, tables = std::move(tables), sequence] {
                if (auto live = weak.lock())
                    live->tablesChanged(tables, sequence);
            },
            Qt::QueuedConnection);
    };
    try {
        if (!front->options.locate)
            throw SqlError(21, QStringLiteral("no way to find the database file"));
        SqlDatabase handle(front);
        QString path = co_await front->options.locate(handle);
        // Set before any statement is posted; the queue's lock orders it.
        front->core->setPath(std::move(path));
        front->locating_ = Locating::done;
    } catch (...) {
        front->locateError_ = std::current_exception();
        front->locating_ = Locating::failed;
    }
    front->release(front->waiters_);
    if (front->locating_ == Locating::failed)
        std::rethrow_exception(front->locateError_);
}

QCoro::Task<> DatabaseFront::close(std::shared_ptr<DatabaseFront> front)
{
    if (front->closed) {
        if (!front->closeFinished_) {
            Gate gate{front->closeWaiters_};
            co_await gate;
        }
        co_return;
    }
    if (front->locating_ == Locating::running) {
        Gate gate{front->waiters_};
        co_await gate;
    }
    // Looks again because another close() may have gone ahead while this one was parked: of two
    // that waited for the search, the first to resume sets closed and the second waits for it to
    // finish.
    if (front->closed) {
        if (!front->closeFinished_) {
            Gate gate{front->closeWaiters_};
            co_await gate;
        }
        co_return;
    }
    front->closed = true;
    for (const auto& weak : std::exchange(front->watches_, {})) {
        if (auto watch = weak.lock())
            watch->cancel();
    }
    auto core = front->core;
    auto job = [core] { core->close(); };
    try {
        co_await WorkerCall<void, decltype(job)>(front->worker, front->context, std::move(job));
    } catch (const SqlClosedError&) {
        // Already stopped: nothing is open.
    }
    front->worker.stop();
    front->closeFinished_ = true;
    front->release(front->closeWaiters_);
}

void DatabaseFront::addWatch(const std::shared_ptr<WatchBase>& watch)
{
    std::erase_if(watches_, [](const auto& weak) { return weak.expired(); });
    watches_.push_back(watch);
}

void DatabaseFront::tablesChanged(const QSet<QString>& tables, quint64 sequence)
{
    std::erase_if(watches_, [](const auto& weak) { return weak.expired(); });
    const auto watches = watches_;
    for (const auto& weak : watches) {
        if (auto watch = weak.lock())
            watch->changed(tables, sequence);
    }
}

void WatchBase::start()
{
    running_ = true;
    run();
}

void WatchBase::changed(const QSet<QString>& tables, quint64 sequence)
{
    if (cancelled_ || sequence <= seen_)
        return;
    if (knowsReads_ && !tables.intersects(reads_))
        return;
    // wanted_ is the newest write that matters, seen_ the newest a run has covered. With seen_ at
    // 4 and a run in progress, writes 5 and 6 only raise wanted_ to 6; if that run finishes with
    // sequence 5, finished() schedules one more, and with 6 none.
    wanted_ = std::max(wanted_, sequence);
    if (!running_ && !scheduled_)
        schedule();
}

void WatchBase::schedule()
{
    auto front = front_.lock();
    if (!front)
        return;
    scheduled_ = true;
    // Weak, so a pending timer or queued call does not keep a dropped watch alive.
    std::weak_ptr<WatchBase> weak = shared_from_this();
    auto fire = [weak] {
        if (auto watch = weak.lock())
            watch->fire();
    };
    if (delay_.count() <= 0)
        front->later(std::move(fire));
    else
        QTimer::singleShot(delay_, front->context.get(), std::move(fire));
}

void WatchBase::fire()
{
    scheduled_ = false;
    // Checked again because a cancel or another run may have come between scheduling and this
    // call.
    if (cancelled_ || wanted_ <= seen_ || running_)
        return;
    running_ = true;
    run();
}

void WatchBase::finished(std::optional<QSet<QString>> reads, quint64 sequence)
{
    running_ = false;
    if (reads) {
        reads_ = std::move(*reads);
        knowsReads_ = true;
        seen_ = std::max(seen_, sequence);
    } else {
        // A failed run tries again after the next write, not at once.
        seen_ = std::max(seen_, wanted_);
    }
    if (wanted_ > seen_ && !scheduled_)
        schedule();
}

}  // namespace detail

SqlDatabase::SqlDatabase(SqlDatabaseOptions options)
    : front_(std::make_shared<detail::DatabaseFront>(std::move(options)))
{
}

}  // namespace tillora::sql
