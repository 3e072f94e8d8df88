#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "edge/edge_order.h"
#include "files/durable_file.h"

namespace tillora {

// The store will not write an order's file: its uuid is no uuid, or a file
// of that name is there that the store did not load (another branch's order,
// an unreadable file, or on a file system that ignores letter case, a uuid
// differing only in case).
class EdgeOrderFileRefused : public std::runtime_error {
public:
    EdgeOrderFileRefused(QString uuid, const QString& reason);
    const QString& uuid() const { return uuid_; }

private:
    QString uuid_;
};

// Every order and round of the configured branch: in memory, in the order
// loading found them and then of acceptance, and on disk as one file per
// order in the orders folder ("<uuid>.json", the stored form). Used from the
// edge's event loop only.
class EdgeOrderStore {
public:
    // Reads the orders folder: files ending in ".json" and not starting with
    // "._"; unreadable ones are noted and left, other branches' counted and
    // left; orders caught mid-push go back to the queue and are rewritten.
    static std::unique_ptr<EdgeOrderStore> load(qint64 branchId, FolderSync syncFolder);

    // Writes the order's file durably, then puts it into the map (in place
    // when its uuid is there). Throws FileError when the file cannot be
    // written and EdgeOrderFileRefused (see there); memory and disk are then
    // as they were.
    EdgeOrder save(const EdgeOrder& order);
    // A local order saved as queued (queued_at kept, else now; the last error
    // cleared); any other order returned as it is, nothing written.
    EdgeOrder enqueue(const EdgeOrder& order, const QDateTime& now);
    // The order with exactly this uuid.
    std::optional<EdgeOrder> find(const QString& uuid) const;
    // The first order in map order on this table that is no round and not
    // rejected.
    std::optional<EdgeOrder> activeOrderForTable(qint64 tableId) const;
    // Out of the map, and its file deleted (a failure there is ignored).
    void retire(const EdgeOrder& order);

    const std::vector<EdgeOrder>& orders() const { return orders_; }
    // The queued orders by queued_at (else placed_at), ties by uuid; a copy.
    std::vector<EdgeOrder> drainable() const;
    // Every state in its declared order with its number of orders.
    std::vector<std::pair<EdgeOrderSyncState, qint64>> countsByState() const;

    qint64 branchId() const { return branchId_; }
    // Order files of another branch found at loading.
    qint64 foreignHeldBack() const { return foreignHeldBack_; }

private:
    EdgeOrderStore(qint64 branchId, FolderSync syncFolder);
    void put(const EdgeOrder& order);
    void write(const EdgeOrder& order);

    qint64 branchId_;
    FolderSync syncFolder_;
    qint64 foreignHeldBack_ = 0;
    std::vector<EdgeOrder> orders_;
    QHash<QString, std::size_t> index_;
};

}  // namespace tillora
