#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QFile>
#include <QString>
#include <QStringList>

#include "app/data/local/local_database_fixture.h"
#include "app/data/sync/cloud_client_test.h"
#include "async/manual_clock.h"
#include "cloud/sync_endpoints.h"
#include "data/local/app_database_provider.h"
#include "data/local/database_file.h"
#include "data/local/sync_cursors_table.h"
#include "data/pos/pos_cache_store.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/sync_controller.h"
#include "support/run_task.h"
#include "time/iso_date_time.h"

namespace tillora::test {

// The clock goes first and last: timers of the cloud's connections stop on
// it when the cloud goes.
struct SyncPassClock {
    ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::LocalTime)};
};

// The stand-in cloud over TCP and a real database file for the demo
// restaurant, with the repositories and the sync controller over both.
class SyncPassTest : public SyncPassClock, public CloudClientTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        return {appDatabaseProvider.overrideWithValue(database)};
    }
    void TearDown() override
    {
        container.reset();
        runTask(database->close());
    }

    // One pass through syncNow, and (after a success) the cache refresh it
    // starts, so that no request of it is still on its way.
    SyncEngineState syncNow()
    {
        QFile::remove(folder.filePath(QLatin1String(PosCacheStore::tablesFile)));
        runTask(container->notifier(syncControllerProvider)->syncNow());
        const SyncEngineState state = container->read(syncControllerProvider);
        if (state.phase == SyncPhase::idle)
            waitForCacheRefresh();
        return state;
    }
    void waitForCacheRefresh()
    {
        EXPECT_TRUE(waitUntil([&] { return folder.contents(QLatin1String(PosCacheStore::tablesFile)).has_value(); }))
            << "the table plan is the refresh's last file";
    }

    // The requests of the pass itself (pushes and pulls), as "METHOD path?query".
    QStringList passCalls() const
    {
        QStringList calls;
        for (const auto& request : cloud.requests()) {
            if (request.path.startsWith(QStringLiteral("/api/v1/sync/"))
                || request.path.startsWith(QStringLiteral("/api/v1/orders/")))
                calls << request.method + QLatin1Char(' ') + request.path.mid(7) + QLatin1Char('?') + request.query;
        }
        return calls;
    }

    std::shared_ptr<OrderRepository> orders() { return container->read(orderRepositoryProvider); }

    // A sale as the register stores it offline (with its checkout snapshot),
    // one minute after the one before.
    OrderRow storeSale(double total = 10.0)
    {
        clock.advance(std::chrono::minutes(1));
        NewSale sale;
        sale.type = QStringLiteral("takeaway");
        sale.status = QStringLiteral("completed");
        sale.currency = QStringLiteral("USD");
        sale.branchId = 1;
        sale.total = total;
        sale.lines = {NewSaleLine{QStringLiteral("p-1"), QStringLiteral("Tea"), 1, total, 0.0}};
        sale.tenders = {NewSaleTender{QStringLiteral("cash"), total, QStringLiteral("USD")}};
        sale.checkout = Json{{"register_id", 1}, {"session_id", nullptr}, {"submit_action", "pay_and_fire"}};
        return runTask(orders()->createSale(std::move(sale)));
    }
    // A sale stored before checkout snapshots were kept.
    OrderRow storePlainSale()
    {
        const OrderRow row = storeSale();
        runTask(database->sql().run([&](sql::SqlSession& s) {
            s.execute(QStringLiteral("UPDATE \"orders\" SET \"register_checkout\" = NULL WHERE \"uuid\" = ?"), {row.uuid});
        }));
        return runTask(orders()->getByUuid(row.uuid)).value();
    }
    QString storeCustomer(const QString& name)
    {
        clock.advance(std::chrono::minutes(1));
        return runTask(container->read(customerRepositoryProvider)
                           ->create(name, QStringLiteral("555-0101"), QStringLiteral("US"), std::nullopt))
            .uuid;
    }
    QString storeCashMovement(double amount)
    {
        clock.advance(std::chrono::minutes(1));
        return runTask(container->read(cashMovementRepositoryProvider)
                           ->create(QStringLiteral("in"), QStringLiteral("float"), amount, QStringLiteral("USD"),
                                    std::nullopt, std::nullopt, 1))
            .uuid;
    }

    // The stored sync_status of a row, read from the file itself.
    QString statusOf(const char* table, const QString& uuid) const
    {
        const auto rows = files.query(
            fileName(), QStringLiteral("SELECT \"sync_status\" FROM \"%1\" WHERE \"uuid\" = ?").arg(QLatin1String(table)),
            {uuid});
        return rows.empty() ? QStringLiteral("<none>") : std::get<QString>(rows.at(0).at(0));
    }
    SyncCursor productsCursor() const
    {
        SyncCursor cursor{QStringLiteral("products"), std::nullopt, std::nullopt};
        const auto rows = files.query(
            fileName(), QStringLiteral("SELECT \"cursor\", \"last_synced_at\" FROM \"sync_cursors\" WHERE \"resource\" = 'products'"));
        if (rows.empty())
            return cursor;
        if (const auto* text = std::get_if<QString>(&rows.at(0).at(0)))
            cursor.cursor = *text;
        if (const auto* text = std::get_if<QString>(&rows.at(0).at(1)))
            cursor.lastSyncedAt = parseIsoDateTime(*text);
        return cursor;
    }
    static QString fileName() { return databaseFileNameFor(QStringLiteral("demo")); }

    // Cloud products with "updated_at" texts, from `first` on.
    void seedProducts(int count, int first = 1)
    {
        for (int i = first; i < first + count; ++i) {
            cloud::sync_state::products(cloud.state())
                .push_back(Json{{"id", i},
                                {"uuid", "prod-" + std::to_string(i)},
                                {"name", "Product " + std::to_string(i)},
                                {"price", 2.5},
                                {"updated_at", QStringLiteral("2026-02-%1T08:00:00.000000Z")
                                                   .arg(1 + i % 27, 2, 10, QLatin1Char('0'))
                                                   .toStdString()}});
        }
    }

    LocalDatabaseFolder files;
    std::shared_ptr<AppDatabase> database = files.open(QStringLiteral("demo"));
};

}  // namespace tillora::test
