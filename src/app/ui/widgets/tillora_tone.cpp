/*
 * Gives each status tone its fixed colours and its text form. Both functions are plain lookups
 * without state, and in both neutral doubles as the result for a value outside the enum.
 */
#include "ui/widgets/tillora_tone.h"

namespace tillora {

TilloraToneColors toneColors(TilloraTone tone)
{
    // The values are read as alpha, red, green, blue; the leading FF makes each colour opaque.
    const auto colors = [](QRgb background, QRgb dot, QRgb foreground) {
        return TilloraToneColors{QColor::fromRgba(background), QColor::fromRgba(dot), QColor::fromRgba(foreground)};
    };
    switch (tone) {
    case TilloraTone::success:
        return colors(0xFFE3F5EC, 0xFF178252, 0xFF187A4C);
    case TilloraTone::warning:
        return colors(0xFFFFF3D6, 0xFFF5A800, 0xFF8A5300);
    case TilloraTone::error:
        return colors(0xFFFDE8E8, 0xFFD03B3B, 0xFFB42A2A);
    case TilloraTone::info:
        return colors(0xFFEFF1F6, 0xFF3E4766, 0xFF3E4766);
    case TilloraTone::neutral:
        // Leaves the switch for the return below, so each path returns a value.
        break;
    }
    return colors(0xFFF3F0EA, 0xFF6B6C82, 0xFF5B5D75);
}

QString toString(TilloraTone tone)
{
    switch (tone) {
    case TilloraTone::success:
        return QStringLiteral("TiloTone.success");
    case TilloraTone::warning:
        return QStringLiteral("TiloTone.warning");
    case TilloraTone::error:
        return QStringLiteral("TiloTone.error");
    case TilloraTone::info:
        return QStringLiteral("TiloTone.info");
    case TilloraTone::neutral:
        break;
    }
    return QStringLiteral("TiloTone.neutral");
}

}  // namespace tillora
