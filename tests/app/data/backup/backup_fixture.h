#pragma once

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/backup/backup_service.h"
#include "data/local/customers_table.h"
#include "data/local/orders_table.h"
#include "json/json.h"
#include "support/run_task.h"
#include "support/zip_read_back.h"

namespace tillora::test {

// Rows as a till holds them: synced and unsynced sales (each with a
// register checkout of about `checkoutBytes` bytes, which makes the file as
// large as a test needs) and customers.
inline void fillTill(const AppDatabase& database, int orders, int customers, int checkoutBytes = 64,
                     const QString& prefix = QStringLiteral("o"))
{
    const QDateTime when(QDate(2026, 3, 7), QTime(12, 0), Qt::LocalTime);
    runTask(database.sql().transaction([&](sql::SqlSession& s) {
        const QString checkout = QStringLiteral("{\"note\":\"%1\"}").arg(QString(checkoutBytes, QLatin1Char('x')));
        for (int i = 0; i < orders; ++i)
            ordersTable.insert(s, OrdersCompanion{.uuid = QStringLiteral("%1-%2").arg(prefix).arg(i),
                                                  .total = 9.5 + i,
                                                  .orderDate = when.addSecs(i),
                                                  .registerCheckout = std::optional<QString>(checkout),
                                                  .updatedAtLocal = when.addSecs(i),
                                                  .syncStatus = i % 3 == 0 ? SyncStatus::pendingPush : SyncStatus::synced});
        for (int i = 0; i < customers; ++i)
            customersTable.insert(s, CustomersCompanion{.uuid = QStringLiteral("%1-c%2").arg(prefix).arg(i),
                                                        .name = QStringLiteral("Customer %1").arg(i),
                                                        .updatedAtLocal = when,
                                                        .syncStatus = SyncStatus::pendingPush});
    }));
}

// What an archive held, once every independent reader agreed on it.
struct CheckedArchive {
    QStringList names;  // in archive order
    QList<qint64> sizes;  // of each entry, as stored
    Json manifest;
    QString extracted;  // the folder the entries went to
};

// Reads `archive` with unzip -t, zipinfo -v and libzip (consistency checks
// on, every CRC checked), extracts it into `into`, checks the database in it
// with the sqlite3 tool (integrity, and the same rows as `sourceDatabase`
// dumps when one is given) and parses the manifest.
inline CheckedArchive checkArchive(const QString& archive, const QString& into,
                                   const QString& sourceDatabase = {})
{
    CheckedArchive checked;
    checked.extracted = into;
    EXPECT_EQ(infoZipComplaints(archive), QString()) << archive.toStdString();
    const ZipReadBack back = readZipWithLibzip(archive, into);
    EXPECT_EQ(back.error, QString());
    for (const ZipReadEntry& entry : back.entries) {
        EXPECT_EQ(entry.method, 0) << entry.name.toStdString() << " is not stored";
        checked.names << entry.name;
        checked.sizes << entry.size;
    }
    if (checked.names.isEmpty() || checked.names.last() != QStringLiteral("manifest.json")) {
        ADD_FAILURE() << "manifest.json is not the last entry: " << checked.names.join(", ").toStdString();
        return checked;
    }
    QFile manifest(QDir(into).filePath(QStringLiteral("manifest.json")));
    EXPECT_TRUE(manifest.open(QIODevice::ReadOnly));
    const std::optional<Json> parsed = parseJson(manifest.readAll());
    EXPECT_TRUE(parsed.has_value()) << "manifest.json is not JSON";
    checked.manifest = parsed.value_or(Json());

    const QString database = QDir(into).filePath(checked.names.first());
    const ToolRun integrity =
        runTool(QStringLiteral("sqlite3"), {database, QStringLiteral("PRAGMA integrity_check;")});
    EXPECT_EQ(integrity.exitCode, 0);
    EXPECT_EQ(integrity.output.trimmed(), QStringLiteral("ok"));
    if (!sourceDatabase.isEmpty()) {
        const ToolRun source = runTool(QStringLiteral("sqlite3"), {sourceDatabase, QStringLiteral(".dump")});
        const ToolRun copy = runTool(QStringLiteral("sqlite3"), {database, QStringLiteral(".dump")});
        EXPECT_EQ(source.exitCode, 0);
        EXPECT_GT(source.output.size(), 200);
        EXPECT_TRUE(copy.output == source.output) << "the archive's rows differ from the live database's";
    }
    return checked;
}

// The rows of a table in an extracted database, by the sqlite3 tool.
inline qint64 countWithTool(const QString& database, const QString& table)
{
    const ToolRun run = runTool(QStringLiteral("sqlite3"), {database, QStringLiteral("SELECT COUNT(*) FROM \"%1\";").arg(table)});
    bool ok = false;
    const qint64 count = run.output.trimmed().toLongLong(&ok);
    return ok ? count : -1;
}

// Folders named "tillora-backup-…" left in `temporary`.
inline QStringList workFoldersIn(const QString& temporary)
{
    return QDir(temporary).entryList({QStringLiteral("tillora-backup-*")}, QDir::AllEntries | QDir::Hidden);
}

// What lies in `folder` (names), for checking that nothing was left beside
// a destination.
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace tillora::test
