/*
 * Reduces the watched update decision to its yes or no for the register.
 */
#include "data/settings/can_start_new_sale.h"

#include "data/updates/update_manager.h"

namespace tillora::detail {

bool readCanStartNewSale(state::Ref& ref)
{
    return ref.watch(updateDecisionProvider).allows();
}

}  // namespace tillora::detail
