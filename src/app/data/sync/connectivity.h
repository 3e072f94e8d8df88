#pragma once

#include <memory>

#include <QStringList>

#include "link_state.h"
#include "state/state.h"

namespace tillora {

// Online when at least one reported link kind is not "none".
bool isOnline(const QStringList& kinds);

namespace detail {
std::shared_ptr<platform::LinkState> systemLinkState(state::Ref& ref);
void connectLink(state::Ref& ref, state::StreamSink<bool> sink);
}  // namespace detail

// The platform's link service; tests put a fake in its place.
inline const state::Provider<std::shared_ptr<platform::LinkState>> linkStateProvider(detail::systemLinkState,
                                                                                    {.name = "linkStateProvider"});

// Online or not: first the result of one check, then one value per change
// event of the service (equal values in a row are kept).
inline const state::StreamProvider<bool> connectivityStreamProvider(detail::connectLink,
                                                                    {.name = "connectivityStreamProvider"});

}  // namespace tillora
