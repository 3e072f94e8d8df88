#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QString>

#include "json/json.h"

namespace tillora {

// A one-time pairing code as the window shows it.
struct EdgePairingCode {
    // Eight characters of kEdgePairingAlphabet.
    QString code;
    QDateTime expiresAt;  // UTC

    // True while `time` is before expiresAt.
    bool isValidAt(const QDateTime& time) const { return time < expiresAt; }

    friend bool operator==(const EdgePairingCode&, const EdgePairingCode&) = default;
};

// No I, O, 0 or 1, so a code read off the screen is typed right.
inline constexpr const char kEdgePairingAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::chrono::seconds kEdgePairingCodeLifetime{300};

// The current pairing code: at most one at a time, in memory only. Lifetimes
// are compared on the injectable clock when a code is next used; no timer
// runs. Used from the event loop only.
class EdgePairing {
public:
    explicit EdgePairing(std::chrono::seconds lifetime = kEdgePairingCodeLifetime) : lifetime_(lifetime) {}

    // A new code, which replaces any earlier one.
    EdgePairingCode issue();

    // Whether `code` (exactly as sent: no trimming, no case folding) is the
    // current code and still valid; a code accepted is used up. An expired
    // code is forgotten; a wrong one leaves the current code in place. Every
    // character is compared, however early one differs.
    bool redeem(const QString& code);

    // Makes a code that redeem just accepted current again, when its claim
    // could not be completed and no other code has been issued since.
    void reinstate(const EdgePairingCode& code);

    const std::optional<EdgePairingCode>& current() const { return current_; }
    std::chrono::seconds lifetime() const { return lifetime_; }

private:
    std::chrono::seconds lifetime_;
    std::optional<EdgePairingCode> current_;
};

// What the window encodes in the QR image and copies to the clipboard.
struct EdgePairingPayload {
    // The edge's primary local IPv4 address; empty when there is none.
    QString host;
    // The bound port, or 8788 while not bound.
    int port = 0;
    QString pin;
    QString code;
    QString edgeId;

    // {v: 1, host, port, pin, code, edge_id}, keys in that order.
    Json toJson() const;
    // Compact JSON text (no blanks) of toJson().
    QString encode() const;
};

}  // namespace tillora
