/*
 * Turns a status tone into the three colours it is drawn in, or into its text name; both are plain
 * lookups that hold no state.
 */
#include "ui/widgets/tilo_tone.h"

namespace tillora {

TiloToneColors toneColors(TiloTone tone)
{
    // The literals read as 0xAARRGGBB. fromRgba keeps the alpha byte, which the QColor(QRgb)
    // constructor would ignore.
    const auto colors = [](QRgb background, QRgb dot, QRgb foreground) {
        return TiloToneColors{QColor::fromRgba(background), QColor::fromRgba(dot), QColor::fromRgba(foreground)};
    };
    switch (tone) {
    case TiloTone::success:
        return colors(0xFFE3F5EC, 0xFF178252, 0xFF187A4C);
    case TiloTone::warning:
        return colors(0xFFFFF3D6, 0xFFF5A800, 0xFF8A5300);
    case TiloTone::error:
        return colors(0xFFFDE8E8, 0xFFD03B3B, 0xFFB42A2A);
    case TiloTone::info:
        return colors(0xFFEFF1F6, 0xFF3E4766, 0xFF3E4766);
    case TiloTone::neutral:
        // Neutral leaves the switch for the return below it, so a value outside the enum gets the
        // neutral colours too.
        break;
    }
    return colors(0xFFF3F0EA, 0xFF6B6C82, 0xFF5B5D75);
}

QString toString(TiloTone tone)
{
    switch (tone) {
    case TiloTone::success:
        return QStringLiteral("TiloTone.success");
    case TiloTone::warning:
        return QStringLiteral("TiloTone.warning");
    case TiloTone::error:
        return QStringLiteral("TiloTone.error");
    case TiloTone::info:
        return QStringLiteral("TiloTone.info");
    case TiloTone::neutral:
        break;
    }
    return QStringLiteral("TiloTone.neutral");
}

}  // namespace tillora
