#include "data/sync/initial_download_store.h"

#include <stdexcept>

#include <QFileInfo>

#include "data/support_folder.h"
#include "data/tenant_store.h"
#include "files/atomic_file.h"

namespace tillora {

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
    co_return QFileInfo::exists(pathOf(restaurantCode, branchId));
}

QCoro::Task<> InitialDownloadStore::markDone(QString restaurantCode, std::optional<qint64> branchId) const
{
    const QString path = pathOf(restaurantCode, branchId);
    if (!writeFileAtomically(path, QByteArrayLiteral("1")))
        throw std::runtime_error("could not write " + path.toStdString());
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
