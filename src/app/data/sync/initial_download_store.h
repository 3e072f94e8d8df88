#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/database_file.h"
#include "state/state.h"

namespace tillora {

// One marker file per restaurant and branch in the application-support
// folder: it exists once the first offline download was done (or skipped).
class InitialDownloadStore {
public:
    // The marker's file work goes through `files`; the disk when none.
    explicit InitialDownloadStore(std::shared_ptr<DatabaseFileSystem> files = nullptr);

    // "initdl_" + code + "_" + branch (or "default"), every character other
    // than an ASCII letter, digit or "_" made "_", then ".flag".
    static QString markerName(const QString& restaurantCode, std::optional<qint64> branchId);

    QCoro::Task<bool> isDone(QString restaurantCode, std::optional<qint64> branchId) const;
    // Writes "1" to the marker; throws when it can't be written. The marker is
    // on the disk when this ends, and never before what the download wrote.
    QCoro::Task<> markDone(QString restaurantCode, std::optional<qint64> branchId) const;

private:
    QString pathOf(const QString& restaurantCode, std::optional<qint64> branchId) const;

    std::shared_ptr<DatabaseFileSystem> files_;
};

namespace detail {
state::FutureProvider<bool> initialDownloadDoneFor(const std::optional<qint64>& branchId);
}

// Whether the first download is done for the current restaurant and this
// branch; true when no restaurant code is set.
inline const state::Family<std::optional<qint64>, state::FutureProvider<bool>> initialDownloadDoneProvider(
    detail::initialDownloadDoneFor);

}  // namespace tillora
