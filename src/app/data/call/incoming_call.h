#pragma once

#include <optional>

#include <QString>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// One ringing call as the relay accepted it.
struct IncomingCall {
    // As the phone app sent it, trimmed; may be empty, or a contact's name.
    QString phone;
    // "sim", "whatsapp" or "unknown".
    QString source;
    // The register's customer map that matched when the call came, if any.
    std::optional<Json> customer;
};

// The call on screen, or none. A new call replaces the one shown (every set
// tells the watchers, also for the same caller again); the incoming-call
// screen clears it. Sign-out leaves it.
class IncomingCallNotifier : public state::Notifier<std::optional<IncomingCall>> {
public:
    std::optional<IncomingCall> build(state::Ref&) override { return std::nullopt; }
    void set(IncomingCall call) { setState(std::move(call)); }
    void clear() { setState(std::nullopt); }
};

inline const state::NotifierProvider<IncomingCallNotifier> incomingCallProvider({}, {.name = "incomingCallProvider"});

}  // namespace tillora
