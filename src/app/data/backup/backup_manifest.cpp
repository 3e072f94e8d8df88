#include "data/backup/backup_manifest.h"

#include <QSysInfo>

#include "data/app_version.h"
#include "data/local/app_database.h"

namespace tillora {

namespace {

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(toUtf8(*text)) : Json(nullptr);
}

Json count(qint64 rows)
{
    return rows >= 0 ? Json(rows) : Json(nullptr);
}

}  // namespace

BackupDevice BackupDevice::current()
{
    const QString host = QSysInfo::machineHostName();
    return {QSysInfo::prettyProductName(), host.isEmpty() ? std::nullopt : std::optional<QString>(host)};
}

Json backupManifest(const BackupManifestFacts& facts)
{
    Json files = Json::array();
    for (const QString& file : facts.files)
        files.push_back(toUtf8(file));
    Json database = Json::object();
    database["file"] = toUtf8(facts.databaseFile);
    database["files"] = std::move(files);
    database["bytes"] = facts.bytes;
    database["schema_version"] = AppDatabase::schemaVersion;
    database["snapshot_method"] = toUtf8(snapshotMethodName(facts.method));

    Json manifest = Json::object();
    manifest["format"] = "tillora-till-backup";
    manifest["format_version"] = 1;
    manifest["created_at"] = toUtf8(facts.createdAt.toLocalTime().toString(Qt::ISODateWithMs));
    manifest["app_version"] = toUtf8(appVersion());
    manifest["tenant"] = optionalText(facts.tenant);
    // The archive format names the till's platform as it ships, whatever
    // machine wrote the file.
    manifest["device"] = Json{{"platform", "windows"},
                              {"os_version", toUtf8(facts.device.osVersion)},
                              {"host", optionalText(facts.device.host)}};
    manifest["database"] = std::move(database);
    manifest["row_counts"] = Json{{"orders", count(facts.counts.orders)}, {"customers", count(facts.counts.customers)}};
    return manifest;
}

QByteArray encodeBackupManifest(const Json& manifest)
{
    // Texts that are not valid UTF-8 (a host name in another code page) are
    // replaced, never a reason to stop the backup.
    const std::string text = manifest.dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace tillora
