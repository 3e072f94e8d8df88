/*
 * Starts at zero and adds one per request, so each request changes the state.
 */
#include "data/call/go_to_pos.h"

namespace tillora {

qint64 GoToPos::build(state::Ref&)
{
    return 0;
}

void GoToPos::request()
{
    setState(state() + 1);
}

}  // namespace tillora
