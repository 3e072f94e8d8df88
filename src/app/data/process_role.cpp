/*
 * Picks the process's role by trying the launch sources in turn and returning at the first match.
 */
#include "data/process_role.h"

namespace tillora {

ProcessRole chooseProcessRole(const QStringList& arguments)
{
    if (auto edge = edgeArgs(arguments))
        return *edge;
    if (auto display = customerDisplayArgs(arguments)) {
        // Left in place, the request could open this cart's display again at a later launch.
        forgetCustomerDisplayRequestFor(display->cartId);
        return *display;
    }
    if (auto display = readCustomerDisplayRequest())
        return *display;
    return TillLaunch{};
}

}  // namespace tillora
