/*
 * Answers the phone app's HTTP requests and turns an accepted one into the published incoming
 * call. start() loads the settings, then listen() binds the port and installs a server whose
 * handler sends each request through handle(). For a call, the body is parsed first, then the
 * lockout is asked, then the PIN is compared, and only after that is the customer looked up and
 * the call published. server_ doubles as the running flag, and generation_ lets stop() cancel a
 * start that is still loading.
 */
#include "data/call/call_relay_server.h"

#include <exception>

#include "crypto/crypto.h"
#include "data/call/incoming_call.h"
#include "data/call/match_call_customer.h"
#include "data/diagnostics.h"
#include "data/pos/pos_controller.h"
#include "exclusive_listener.h"

namespace tillora {

namespace {

HttpResponse relayReply(int status, QByteArray body = {})
{
    HttpResponse reply;
    reply.status = status;
    reply.headers.set("Access-Control-Allow-Origin", "*");
    // No content type of ours: the layer's plain-text default stays.
    reply.body = std::move(body);
    reply.close = true;
    return reply;
}

// One reply for a locked-out address, a missing PIN and a wrong PIN, so its content doesn't tell
// the sender which it was.
HttpResponse badPin()
{
    return relayReply(403, QByteArrayLiteral(R"({"ok":false,"error":"bad pin"})"));
}

// The server's handler must return a task, so this wraps a finished reply; taking it by value lets
// the coroutine frame own it.
QCoro::Task<HttpResponse> answered(HttpResponse reply)
{
    co_return reply;
}

// A missing state or config, or customers that are not a list, gives an empty array: the match
// then finds nobody and the call still goes out.
Json registerCustomersOf(const PosState* state)
{
    if (!state || !state->config)
        return Json::array();
    const Json& customers = jsonMember(*state->config, "customers");
    return customers.is_array() ? customers : Json::array();
}

}  // namespace

CallRelayServer::CallRelayServer(state::Container& container, WrongPinLockout::Limits limits)
    : container_(container), lockout_(limits)
{
}

CallRelayServer::~CallRelayServer()
{
    stop();
}

// Hands a weak pointer to a static coroutine, so a suspended start neither keeps the relay alive
// nor touches it once it is gone. A relay that no shared_ptr owns gives an empty pointer, and the
// start does nothing.
QCoro::Task<> CallRelayServer::start()
{
    return startFor(weak_from_this());
}

QCoro::Task<> CallRelayServer::startFor(std::weak_ptr<CallRelayServer> self)
{
    auto relay = self.lock();
    if (!relay || relay->server_)
        co_return;
    // Taken before the wait: if stop() runs meanwhile, the counter moves, say from 3 to 4, and the
    // check after loading drops this start.
    const quint64 generation = relay->generation_;
    if (!relay->config_) {
        // The store is copied and the strong pointer dropped before suspending, so the wait uses
        // the frame's own copy and the relay may be destroyed meanwhile.
        const CallRelayStore store = relay->store_;
        relay.reset();
        std::optional<CallRelayConfig> loaded;
        try {
            loaded = co_await store.loadOrCreate();
        } catch (const std::exception& error) {
            Diagnostics::record(QStringLiteral("the caller-ID relay's settings could not be made: %1")
                                    .arg(QString::fromUtf8(error.what())),
                                std::nullopt, QStringLiteral("call-relay:settings"));
            // config_ stays empty, so the next start tries to load again.
            co_return;
        }
        relay = self.lock();
        if (!relay)
            co_return;
        // An overlapping start may have stored its settings first; those stay, so both go by the
        // same PIN.
        if (!relay->config_)
            relay->config_ = loaded;
    }
    // Nothing suspends from here on: no second listener can slip in.
    if (relay->server_ || generation != relay->generation_)
        co_return;
    relay->listen();
}

void CallRelayServer::listen()
{
    const qint64 port = config_->port;
    auto failed = [port](const QString& why) {
        Diagnostics::record(QStringLiteral("the caller-ID relay could not listen on port %1: %2").arg(port).arg(why),
                            std::nullopt, QStringLiteral("call-relay:bind"));
    };
    // Checked before the cast to quint16, which would wrap: 65536 would turn into 0.
    if (port < 0 || port > 65535) {
        failed(QStringLiteral("not a port"));
        return;
    }
    const platform::ListeningSocket socket = platform::listenExclusively(quint16(port));
    if (!socket.ok()) {
        failed(socket.error);
        return;
    }
    // The relay owns the server, so a strong pointer in the handler would make a cycle and neither
    // would be freed. A request that finds the relay gone gets 404.
    auto server = std::make_unique<HttpServer>(
        [self = weak_from_this()](HttpRequest request) {
            auto relay = self.lock();
            return answered(relay ? relay->handle(request) : relayReply(404));
        },
        serverOptions());
    if (!server->listenOn(socket.descriptor)) {
        // The socket was opened by this method, so when the server does not take it, it is closed
        // here; otherwise the port would stay taken.
        platform::closeListeningSocket(socket.descriptor);
        failed(server->errorString());
        return;
    }
    server->setErrorSink([](const QString& text) {
        Diagnostics::record(text, std::nullopt, QStringLiteral("call-relay"));
    });
    // Set last, so isRunning() and port() report a listener only after the steps above have
    // succeeded.
    server_ = std::move(server);
}

void CallRelayServer::stop()
{
    // Moves even when nothing is listening, because a start may be waiting for its settings.
    ++generation_;
    if (server_) {
        server_->close();
        server_.reset();
    }
}

HttpServerOptions CallRelayServer::serverOptions()
{
    HttpServerOptions options;
    options.limits.maxBodyBytes = maxBodyBytes;
    options.refusal = &CallRelayServer::refusal;
    return options;
}

HttpResponse CallRelayServer::refusal(int status)
{
    // The protocol knows one answer for a body it will not take.
    return relayReply(status == 413 ? 400 : status);
}

HttpResponse CallRelayServer::handle(const HttpRequest& request)
{
    const QByteArray path = request.path();
    // Method and path must both match: a POST to /ping ends in the 404 below.
    if (request.method == "GET" && path == "/ping")
        return relayReply(200, QByteArrayLiteral(R"({"ok":true,"app":"tillora"})"));
    if (request.method == "POST" && path == "/incoming-call")
        return incomingCall(request);
    return relayReply(404);
}

HttpResponse CallRelayServer::incomingCall(const HttpRequest& request)
{
    // parseJson takes strict UTF-8 only.
    const std::optional<Json> body = parseJson(request.body);
    if (!body || !body->is_object())
        return relayReply(400);
    // A locked-out address learns nothing: its PIN is not even compared.
    if (lockout_.isLockedOut(request.peerAddress))
        return badPin();
    const auto pin = body->find("pin");
    // A missing or null PIN is refused without counting toward a lockout; only a PIN that was
    // compared and differed counts. config_ is empty when handle() is called before a first start
    // has loaded the settings.
    if (pin == body->end() || pin->is_null() || !config_)
        return badPin();
    // Compared in constant time, so the duration doesn't tell how much of a guess was right.
    if (!constantTimeEquals(jsonText(*pin).toUtf8(), config_->pin.toUtf8())) {
        lockout_.wrongPin(request.peerAddress);
        return badPin();
    }
    // Clears the count, so mistyped PINs don't add up across accepted calls.
    lockout_.rightPin(request.peerAddress);
    try {
        IncomingCall call;
        call.phone = jsonText(jsonMember(*body, "phone")).trimmed();
        const auto source = body->find("source");
        call.source = source == body->end() ? QStringLiteral("unknown") : jsonText(*source);
        // The comparison is case-sensitive: "SIM" ends as "unknown", just as a missing source
        // does.
        if (call.source != QLatin1String("sim") && call.source != QLatin1String("whatsapp"))
            call.source = QStringLiteral("unknown");
        // Matched before publishing, so watchers get the call and its customer in one step.
        call.customer = matchCallCustomer(registerCustomers(), call.phone);
        container_.notifier(incomingCallProvider)->set(std::move(call));
    } catch (const std::exception&) {
        // The PIN was right by this point, so a failure here doesn't count against the address.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("call-relay:call"));
        return relayReply(400);
    }
    return relayReply(200, QByteArrayLiteral(R"({"ok":true})"));
}

Json CallRelayServer::registerCustomers() const
{
    // The register is not built for a call: a till that has not loaded it
    // publishes the call without a customer, and the screen matches again.
    if (!container_.exists(posControllerProvider))
        return Json::array();
    return registerCustomersOf(container_.notifier(posControllerProvider)->current());
}

}  // namespace tillora
