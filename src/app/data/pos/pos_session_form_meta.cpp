/*
 * Fetches the open-session form's data in two steps: one reading narrows the register state to the
 * raw branch id, and the load turns that into an optional number for the request.
 */
#include "data/pos/pos_session_form_meta.h"

#include "data/expected_failure.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/remote/api_exception.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/api_client_provider.h"

namespace tillora::detail {

Json readPosConfigBranchId(state::Ref& ref)
{
    const PosState* state = ref.watch(posControllerProvider).valueOrNull();
    const Json* branch = state ? presentValue(*state->config, "branch_id") : nullptr;
    return branch ? *branch : Json();
}

QCoro::Task<Json> loadPosSessionFormMeta(state::Ref ref)
{
    const Json branchId = ref.watch(posConfigBranchIdProvider);
    std::optional<qint64> branch;
    // An id held as text, such as "7", is not converted: branch stays empty and the request goes
    // out without one.
    if (branchId.is_number_integer())
        branch = branchId.get<qint64>();
    try {
        const PosApi api(ref.read(apiClientProvider));
        auto fetch = api.sessionFormMeta(branch);
        co_return co_await std::move(fetch);
    } catch (const ApiException&) {
        // The form then offers the manual float on the register in effect.
    } catch (...) {
        // Failures other than ApiException are recorded as well, then end in the same empty
        // object.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-session-form"));
    }
    co_return Json::object();
}

}  // namespace tillora::detail
