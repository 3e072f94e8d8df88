#pragma once

#include <QByteArrayView>
#include <QString>

#include "sql/sql_types.h"

namespace tillora {

// The sync state of a product, order, customer or cash movement row.
enum class SyncStatus {
    synced,       // "synced": the row matches the cloud
    pendingPush,  // "pending_push": made or changed here, not yet accepted
    conflict,     // "conflict": a local product change met a newer cloud one
};

// The text the sync_status column stores.
QString toWire(SyncStatus status);
// The member whose text equals `text` exactly; any other text reads as synced.
SyncStatus syncStatusFromWire(const QString& text);
SyncStatus syncStatusFromWire(QByteArrayView utf8);

}  // namespace tillora

template <>
struct tillora::sql::SqlType<tillora::SyncStatus> {
    static constexpr const char* sqlName = "TEXT";
    static SqlValue write(tillora::SyncStatus value) { return tillora::toWire(value); }
    static tillora::SyncStatus read(const SqlValue& value, const char* column)
    {
        return tillora::syncStatusFromWire(SqlType<QString>::read(value, column));
    }
    static tillora::SyncStatus readView(const SqlColumnView& value, const char* column)
    {
        if (value.kind == SqlColumnView::Kind::text)
            return tillora::syncStatusFromWire(QByteArrayView(value.data, value.size));
        return read(value.toValue(), column);
    }
    static QString text(tillora::SyncStatus value) { return tillora::toWire(value); }
};
