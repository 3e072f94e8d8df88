/*
 * Ties a refused sync pass to the token it began with: entering syncing records the current token,
 * and a later unauthorized state clears the stores only if that token still matches.
 */
#include "data/refused_token_reaction.h"

#include "data/branch_store.h"
#include "data/sync/auth_token.h"
#include "data/sync/sync_controller.h"

namespace tillora {

RefusedTokenReaction::RefusedTokenReaction(state::Container& container) : container_(container)
{
    subscription_ = container_.listen(
        syncControllerProvider, [this](const SyncEngineState* previous, const SyncEngineState& next) {
            if (next.phase == SyncPhase::syncing) {
                // Repeated syncing states within one pass must not overwrite the recorded token,
                // or a sign-in midway would pass for the refused one.
                if (!previous || previous->phase != SyncPhase::syncing)
                    passToken_ = container_.read(authTokenProvider);
                return;
            }
            if (next.phase != SyncPhase::unauthorized)
                return;
            if (passToken_ && *passToken_ != container_.read(authTokenProvider))
                return;
            container_.notifier(selectedBranchProvider)->clear();
            container_.notifier(authTokenProvider)->clear();
        });
}

}  // namespace tillora
