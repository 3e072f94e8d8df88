/*
 * Asks the register controller for the open session's detail, or gives nothing without asking when
 * the session id is null.
 */
#include "data/pos/pos_session_detail.h"

#include "data/pos/pos_controller.h"
#include "data/pos/pos_session_status.h"

namespace tillora::detail {

QCoro::Task<std::optional<Json>> loadPosSessionDetail(state::Ref ref)
{
    if (ref.watch(posSessionIdProvider).is_null())
        co_return std::nullopt;
    // The shared pointer keeps the controller alive across the await.
    const std::shared_ptr<PosController> controller = ref.notifier(posControllerProvider);
    auto reading = controller->sessionDetail();
    co_return co_await std::move(reading);
}

}  // namespace tillora::detail
