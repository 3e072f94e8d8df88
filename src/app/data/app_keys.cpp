/*
 * Looks up the root notice area at each call and hands the notice over, or drops it.
 */
#include "data/app_keys.h"

namespace tillora {

bool showAppNotice(Notice notice)
{
    auto* area = tilloraMessengerKey.currentState();
    if (!area)
        return false;
    area->showNotice(std::move(notice));
    return true;
}

}  // namespace tillora
