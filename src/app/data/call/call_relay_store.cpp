/*
 * Reads the relay's port and PIN from its settings file, or makes new ones when the file gives
 * none. loadOrCreate() passes the stored JSON through read(); if nothing usable comes out, it
 * joins the default port with a PIN from newPin() and tries to write both back.
 */
#include "data/call/call_relay_store.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "crypto/crypto.h"

namespace tillora {

CallRelayStore::CallRelayStore() : file_(QStringLiteral("tillora_call_relay.json")) {}

std::optional<CallRelayConfig> CallRelayStore::read(const Json& file)
{
    if (!file.is_object())
        return std::nullopt;
    const Json& port = jsonMember(file, "port");
    const auto pin = file.find("pin");
    if (!port.is_number() || pin == file.end() || pin->is_null())
        return std::nullopt;
    CallRelayConfig config;
    if (port.is_number_integer()) {
        // An unsigned value too large for qint64 is capped at its maximum instead of wrapping to a
        // negative number.
        config.port = port.is_number_unsigned()
                          ? qint64(std::min<std::uint64_t>(port.get<std::uint64_t>(),
                                                           std::uint64_t(std::numeric_limits<qint64>::max())))
                          : port.get<qint64>();
    } else {
        // Truncated; a value past any port saturates (its bind fails all the same).
        const double value = std::trunc(port.get<double>());
        // The bound keeps the cast defined: 8787.9 was cut to 8787 and passes, while 1e20 gives
        // -1, which listen() refuses.
        config.port = std::abs(value) < 1e15 ? qint64(value) : -1;
    }
    config.pin = jsonText(*pin);
    return config;
}

QString CallRelayStore::newPin()
{
    // Rejection sampling: the largest multiple of 9000 below 2^32 keeps
    // every PIN equally likely.
    constexpr std::uint32_t span = 9000;
    // This is 477218 * 9000 = 4294962000. The 5296 values from there up are drawn again; kept,
    // they would favour the PINs 1000 to 6295.
    constexpr std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() / span * span;
    for (;;) {
        const QByteArray bytes = secureRandomBytes(4);
        std::uint32_t value = 0;
        // Byte order doesn't matter here, since the bytes are random.
        std::memcpy(&value, bytes.constData(), sizeof value);
        if (value < limit)
            return QString::number(1000 + value % span);
    }
}

QCoro::Task<CallRelayConfig> CallRelayStore::loadOrCreate() const
{
    if (const auto stored = file_.readJson()) {
        if (auto config = read(*stored))
            co_return *config;
    }
    CallRelayConfig config{defaultPort, newPin()};
    (void)file_.writeJson(Json{{"port", defaultPort}, {"pin", toUtf8(config.pin)}});
    co_return config;
}

}  // namespace tillora
