/*
 * Holds the lock flag, which starts as false and changes through setState.
 */
#include "data/app_lock.h"

namespace tillora {

bool AppLock::build(state::Ref&)
{
    return false;
}

void AppLock::lock()
{
    setState(true);
}

void AppLock::unlock()
{
    setState(false);
}

}  // namespace tillora
