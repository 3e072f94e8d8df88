/*
 * Keeps each order of a branch twice: in a vector in memory, with an index from uuid to position,
 * and as a JSON file of its own. Loading fills the vector from the folder; later saves take one
 * path that writes the file before the memory. Lookups and the queue listing hand out copies,
 * which stay valid when the vector changes. Positions in the index must match the vector, so
 * whatever moves an entry has to renew the index.
 */
#include "edge/edge_order_store.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "data/diagnostics.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"
#include "files/file_error.h"

namespace tillora {

// The base class is built before uuid_, so the message has its text by the time the uuid is moved.
EdgeOrderFileRefused::EdgeOrderFileRefused(QString uuid, const QString& reason)
    : std::runtime_error(("edge: order " + uuid + " not written: " + reason).toStdString()), uuid_(std::move(uuid))
{
}

EdgeOrderStore::EdgeOrderStore(qint64 branchId, FolderSync syncFolder) : branchId_(branchId), syncFolder_(syncFolder)
{
}

std::unique_ptr<EdgeOrderStore> EdgeOrderStore::load(qint64 branchId, FolderSync syncFolder)
{
    std::unique_ptr<EdgeOrderStore> store(new EdgeOrderStore(branchId, syncFolder));
    const QString folder = EdgePaths::ordersDir();
    // An unlistable folder is recorded but does not stop loading: the listing finds nothing and
    // the store starts empty.
    if (!QFileInfo(folder).isReadable()) {
        Diagnostics::record(QStringLiteral("edge: the orders folder %1 cannot be listed").arg(folder), std::nullopt,
                            QStringLiteral("edge-orders-load"));
    }
    QDirIterator listing(folder, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
    while (listing.hasNext()) {
        const QString path = listing.next();
        // Qt matches the name filter without regard to letter case, so "A.JSON" gets this far; the
        // second test drops it, as the store's own files end in lower case.
        if (listing.fileName().startsWith(QStringLiteral("._")) || !listing.fileName().endsWith(u".json"))
            continue;
        const EdgeJsonFile file = EdgeJsonFile::read(path);
        std::optional<EdgeOrder> order;
        // Parsing may throw as well as return nothing; both end as no order, so one bad file does
        // not stop the load.
        try {
            if (file.value)
                order = EdgeOrder::tryParse(*file.value);
        } catch (const std::exception&) {
            order.reset();
        }
        if (!order) {
            Diagnostics::note(QStringLiteral("edge: unreadable order file ") + path + QStringLiteral(" — skipped"));
            continue;
        }
        // A foreign order stays out of the index, which is what makes write refuse its file name
        // later instead of replacing the file.
        if (order->branchId != branchId) {
            ++store->foreignHeldBack_;
            continue;
        }
        store->put(*order);
    }
    if (store->foreignHeldBack_ > 0)
        Diagnostics::note(QStringLiteral("edge: %1 order(s) belong to another branch — held back, not served")
                              .arg(store->foreignHeldBack_));

    int interrupted = 0;
    // Saving a known uuid replaces the entry where it stands, so positions and size hold still
    // during this loop.
    for (std::size_t i = 0; i < store->orders_.size(); ++i) {
        if (store->orders_[i].state != EdgeOrderSyncState::pushing)
            continue;
        EdgeOrderChanges back;
        back.state = EdgeOrderSyncState::queued;
        back.lastError = QStringLiteral("interrupted before the outcome was known");
        const EdgeOrder queued = store->orders_[i].copyWith(back);
        ++interrupted;
        try {
            store->save(queued);
        } catch (const std::exception&) {
            // Served as queued all the same; the file still says pushing, so
            // the next start takes it up again the same way.
            Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-orders-load"));
            store->orders_[i] = queued;
        }
    }
    if (interrupted > 0)
        Diagnostics::note(
            QStringLiteral("edge: %1 order(s) were mid-push at shutdown — returned to the queue").arg(interrupted));
    Diagnostics::note(
        QStringLiteral("edge: loaded %1 order(s) for branch %2").arg(store->orders_.size()).arg(branchId));
    return store;
}

void EdgeOrderStore::put(const EdgeOrder& order)
{
    if (const auto found = index_.constFind(order.uuid); found != index_.cend()) {
        orders_[*found] = order;
        return;
    }
    index_.insert(order.uuid, orders_.size());
    orders_.push_back(order);
}

void EdgeOrderStore::write(const EdgeOrder& order)
{
    // Checked before the uuid becomes a file name.
    if (!EdgeOrder::isValidUuid(order.uuid))
        throw EdgeOrderFileRefused(order.uuid, QStringLiteral("not a uuid"));
    const QString path = EdgePaths::orderFile(order.uuid);
    // Being in the index marks the file as this store's own and free to replace; without that mark
    // an existing file is left alone.
    if (!index_.contains(order.uuid) && QFileInfo::exists(path))
        throw EdgeOrderFileRefused(order.uuid, QStringLiteral("a file of that name is there that was not loaded"));
    if (!writeFileDurably(path, edgeJsonText(order.toJson()), syncFolder_))
        throw FileError(path, QStringLiteral("could not be written"));
}

EdgeOrder EdgeOrderStore::save(const EdgeOrder& order)
{
    // The disk first: an order answered is an order on the disk, and a
    // failed write leaves memory as it was.
    write(order);
    put(order);
    return order;
}

EdgeOrder EdgeOrderStore::enqueue(const EdgeOrder& order, const QDateTime& now)
{
    if (order.state != EdgeOrderSyncState::local)
        return order;
    EdgeOrderChanges queued;
    queued.state = EdgeOrderSyncState::queued;
    // An earlier queuedAt is kept, so the order holds its turn in drainable.
    queued.queuedAt = order.queuedAt.value_or(now);
    queued.clearError = true;
    return save(order.copyWith(queued));
}

std::optional<EdgeOrder> EdgeOrderStore::find(const QString& uuid) const
{
    const auto found = index_.constFind(uuid);
    if (found == index_.cend())
        return std::nullopt;
    return orders_[*found];
}

// A confirmed order still counts as active until it is retired; a rejected one no longer holds the
// table.
std::optional<EdgeOrder> EdgeOrderStore::activeOrderForTable(qint64 tableId) const
{
    for (const EdgeOrder& order : orders_) {
        if (order.tableId == tableId && !order.isRound() && order.state != EdgeOrderSyncState::rejected)
            return order;
    }
    return std::nullopt;
}

void EdgeOrderStore::retire(const EdgeOrder& order)
{
    const auto found = index_.constFind(order.uuid);
    if (found == index_.cend())
        return;
    // Erasing moves the later orders down one place, so the index is rebuilt whole: taking B out
    // of A, B, C changes C from 2 to 1.
    orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(*found));
    index_.clear();
    for (std::size_t i = 0; i < orders_.size(); ++i)
        index_.insert(orders_[i].uuid, i);
    try {
        const QString path = EdgePaths::orderFile(order.uuid);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    } catch (const std::exception&) {
        // Retiring succeeds without the file: a left-over file of a retired
        // order is loaded again as confirmed, which is what it was.
    }
}

std::vector<EdgeOrder> EdgeOrderStore::drainable() const
{
    std::vector<EdgeOrder> queued;
    for (const EdgeOrder& order : orders_) {
        if (order.state == EdgeOrderSyncState::queued)
            queued.push_back(order);
    }
    // Uuids differ within the store, so no two orders tie: those queued in the same millisecond
    // come out by uuid.
    std::stable_sort(queued.begin(), queued.end(), [](const EdgeOrder& a, const EdgeOrder& b) {
        const qint64 at = a.queuedAt.value_or(a.placedAt).toMSecsSinceEpoch();
        const qint64 bt = b.queuedAt.value_or(b.placedAt).toMSecsSinceEpoch();
        if (at != bt)
            return at < bt;
        return QString::compare(a.uuid, b.uuid, Qt::CaseSensitive) < 0;
    });
    return queued;
}

std::vector<std::pair<EdgeOrderSyncState, qint64>> EdgeOrderStore::countsByState() const
{
    std::vector<std::pair<EdgeOrderSyncState, qint64>> counts;
    for (const EdgeOrderSyncState state : kEdgeOrderSyncStates)
        counts.emplace_back(state, 0);
    // The state's number serves as the position, which holds because kEdgeOrderSyncStates follows
    // the enum's order from 0: a blocked order raises entry 5.
    for (const EdgeOrder& order : orders_)
        ++counts[static_cast<std::size_t>(order.state)].second;
    return counts;
}

}  // namespace tillora
