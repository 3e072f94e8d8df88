#include "data/sync/sync_service.h"

#include <stdexcept>

namespace tillora {

// The pass reads and marks rows through the local repositories, which are
// not part of this build yet: until they are, a pass fails with this error
// (the sync state shows it as an error) and nothing is sent.
namespace {

[[noreturn]] void passUnavailable()
{
    throw std::logic_error("The sync pass needs the local repositories, which this build does not have yet");
}

}  // namespace

QCoro::Task<SyncReport> SyncService::sync()
{
    passUnavailable();
    co_return SyncReport{};
}

QCoro::Task<PullResult> SyncService::pullProducts()
{
    passUnavailable();
    co_return PullResult{};
}

namespace detail {

std::shared_ptr<SyncService> buildSyncService(state::Ref&)
{
    passUnavailable();
}

}  // namespace detail

}  // namespace tillora
