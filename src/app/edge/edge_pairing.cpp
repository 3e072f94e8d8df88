/*
 * Issues a short random code, accepts it once before it expires, and builds the JSON text that
 * carries it to a device. Issuing, redeeming and reinstating share one optional code.
 */
#include "edge/edge_pairing.h"

#include "crypto/crypto.h"
#include "edge/edge_identity.h"

namespace tillora {

EdgePairingCode EdgePairing::issue()
{
    constexpr int kLength = 8;
    static_assert(sizeof kEdgePairingAlphabet - 1 == 32, "each random byte picks one of 32 characters evenly");
    const QByteArray random = secureRandomBytes(kLength);
    QString code;
    // The cast keeps the index from going negative: byte 200 gives 200 % 32 = 8, the letter J,
    // where a signed char would hold -56.
    for (const char byte : random)
        code += QLatin1Char(kEdgePairingAlphabet[static_cast<unsigned char>(byte) % 32]);
    current_ = EdgePairingCode{code, edgeNow().addSecs(lifetime_.count())};
    return *current_;
}

bool EdgePairing::redeem(const QString& code)
{
    if (!current_)
        return false;
    if (!current_->isValidAt(edgeNow())) {
        current_.reset();
        return false;
    }
    if (!constantTimeEquals(code.toUtf8(), current_->code.toUtf8()))
        return false;
    current_.reset();
    return true;
}

void EdgePairing::reinstate(const EdgePairingCode& code)
{
    // The code comes back with its old expiry, so reinstating grants no extra time.
    if (!current_)
        current_ = code;
}

Json EdgePairingPayload::toJson() const
{
    return Json{{"v", 1},
                {"host", toUtf8(host)},
                {"port", port},
                {"pin", toUtf8(pin)},
                {"code", toUtf8(code)},
                {"edge_id", toUtf8(edgeId)}};
}

QString EdgePairingPayload::encode() const
{
    return fromUtf8(toJson().dump());
}

}  // namespace tillora
