#include "data/sync/initial_download_store.h"

#include <stdexcept>

#include <QFileInfo>

#include "data/support_folder.h"
#include "data/tenant_store.h"

namespace tillora {

InitialDownloadStore::InitialDownloadStore(std::shared_ptr<DatabaseFileSystem> files)
    : files_(files ? std::move(files) : std::make_shared<DatabaseFileSystem>())
{
}

QString InitialDownloadStore::markerName(const QString& restaurantCode, std::optional<qint64> branchId)
{
    QString name = QStringLiteral("initdl_") + restaurantCode + QLatin1Char('_')
        + (branchId ? QString::number(*branchId) : QStringLiteral("default"));
    for (auto& c : name) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!keep)
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".flag");
}

QString InitialDownloadStore::pathOf(const QString& restaurantCode, std::optional<qint64> branchId) const
{
    return supportFilePath(markerName(restaurantCode, branchId));
}

QCoro::Task<bool> InitialDownloadStore::isDone(QString restaurantCode, std::optional<qint64> branchId) const
{
    co_return files_->exists(pathOf(restaurantCode, branchId));
}

QCoro::Task<> InitialDownloadStore::markDone(QString restaurantCode, std::optional<qint64> branchId) const
{
    const QString path = pathOf(restaurantCode, branchId);
    const QString folder = QFileInfo(path).absolutePath();
    // The products are on the disk once their commits return; the caches
    // beside the marker came by renames, durable only with their folder. The
    // first sync puts them there, so a power cut can't keep the marker
    // without them; the second puts the marker there before the till moves
    // on. A folder the system won't sync is left as the system keeps it.
    files_->syncFolder(folder);
    if (!files_->writeAtomically(path, QByteArrayLiteral("1")))
        throw std::runtime_error("could not write " + path.toStdString());
    files_->syncFolder(folder);
    co_return;
}

namespace detail {

namespace {

QCoro::Task<bool> isDoneFor(state::Ref ref, std::optional<qint64> branchId)
{
    const auto code = ref.watch(tenantSlugProvider);
    if (!code || code->isEmpty())
        co_return true;
    co_return co_await InitialDownloadStore().isDone(*code, branchId);
}

}  // namespace

state::FutureProvider<bool> initialDownloadDoneFor(const std::optional<qint64>& branchId)
{
    return state::FutureProvider<bool>(&isDoneFor, branchId,
                                       {.name = "initialDownloadDoneProvider", .autoDispose = true});
}

}  // namespace detail

}  // namespace tillora
