#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace tillora {

// This computer's IPv4 addresses in dotted form, over every network
// interface in the order the system lists interfaces and their addresses,
// loopback (127.0.0.0/8) and link-local (169.254.0.0/16) left out: what a
// phone or tablet on the restaurant's network can use to reach it. A listing
// that fails gives what was collected before it failed; it never throws.
// The interfaces come from platform::NetworkInterfaceListing, which tests
// replace.
QCoro::Task<QStringList> lanIpAddresses();

}  // namespace tillora
