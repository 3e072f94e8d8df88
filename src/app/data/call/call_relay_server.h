#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "data/call/call_relay_store.h"
#include "data/call/wrong_pin_lockout.h"
#include "http/http_server.h"
#include "state/state.h"

namespace tillora {

// The caller-ID relay: a plain-HTTP server on every IPv4 interface that the
// phone companion app calls when the restaurant's phone rings.
//
//   GET /ping            200 {"ok":true,"app":"tillora"}
//   POST /incoming-call  {"pin", "phone", "source"}: 200 {"ok":true} and the
//                        call published in incomingCallProvider; 403
//                        {"ok":false,"error":"bad pin"}; 400 (empty) for a
//                        body that is not a JSON object in strict UTF-8
//   anything else        404 (empty)
//
// Every reply carries "Access-Control-Allow-Origin: *" and closes its
// connection; the layer's own refusals too (a body above maxBodyBytes is 400,
// unread). Wrong PINs lock their source address out for a while (see
// WrongPinLockout). Made and owned by callRelayProvider, through a
// shared_ptr.
class CallRelayServer : public std::enable_shared_from_this<CallRelayServer> {
public:
    static constexpr qint64 maxBodyBytes = 16 * 1024;

    explicit CallRelayServer(state::Container& container, WrongPinLockout::Limits limits = {});
    ~CallRelayServer();
    CallRelayServer(const CallRelayServer&) = delete;
    CallRelayServer& operator=(const CallRelayServer&) = delete;

    // Loads the settings (the first time only) and listens on their port.
    // Does nothing while listening; a start that overlaps another, or that a
    // stop overtakes, leaves at most one listener. A port that can't be
    // bound leaves the relay stopped until the next start, noted once in
    // the diagnostics log. Never fails.
    QCoro::Task<> start();
    // Closes the listener and drops open connections; nothing when stopped.
    void stop();

    bool isRunning() const { return server_ != nullptr; }
    // The settings of the first start, kept for the process's life.
    const std::optional<CallRelayConfig>& config() const { return config_; }
    // The port listened on; 0 while stopped.
    quint16 port() const { return server_ ? server_->port() : 0; }

    // The reply to one request.
    HttpResponse handle(const HttpRequest& request);

    static HttpServerOptions serverOptions();
    // The layer's own replies: its status (400 for a body too large), the
    // CORS header, no body.
    static HttpResponse refusal(int status);

private:
    static QCoro::Task<> startFor(std::weak_ptr<CallRelayServer> self);
    void listen();
    HttpResponse incomingCall(const HttpRequest& request);
    Json registerCustomers() const;

    state::Container& container_;
    CallRelayStore store_;
    WrongPinLockout lockout_;
    std::optional<CallRelayConfig> config_;
    std::unique_ptr<HttpServer> server_;
    // Moves on at every stop, so a start that was waiting learns it is stale.
    quint64 generation_ = 0;
};

}  // namespace tillora
