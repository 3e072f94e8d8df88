#pragma once

#include "data/local/sync_status.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora {

// One local row's sync state as a status chip: Synced, Pending or Conflict.
// The label is taken in the language of `parent` (English without one).
class SyncBadge : public TiloStatusChip {
    Q_OBJECT
public:
    explicit SyncBadge(SyncStatus status, QWidget* parent = nullptr);

    SyncStatus status() const { return status_; }

private:
    SyncStatus status_;
};

}  // namespace tillora
