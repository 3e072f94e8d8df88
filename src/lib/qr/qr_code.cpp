#include "qr/qr_code.h"

#include <memory>

#include <qrencode.h>

namespace tillora {

namespace {

QRecLevel levelOf(QrLevel level)
{
    switch (level) {
    case QrLevel::low:
        return QR_ECLEVEL_L;
    case QrLevel::medium:
        return QR_ECLEVEL_M;
    case QrLevel::quartile:
        return QR_ECLEVEL_Q;
    case QrLevel::high:
        break;
    }
    return QR_ECLEVEL_H;
}

}  // namespace

std::optional<QrSymbol> encodeQrBytes(const QByteArray& data, QrLevel level)
{
    // Version 0 asks for the smallest that fits; the 8-bit call never
    // switches to another mode.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          levelOf(level)),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    QrSymbol symbol;
    symbol.width = code->width;
    symbol.modules.resize(static_cast<size_t>(code->width) * static_cast<size_t>(code->width));
    for (size_t i = 0; i < symbol.modules.size(); ++i)
        symbol.modules[i] = (code->data[i] & 1) != 0;  // bit 0 is the module's colour
    return symbol;
}

}  // namespace tillora
