#pragma once

#include <QColor>
#include <QRgb>

namespace tillora::colors {

// The one light palette of the till (0xAARRGGBB). Screens reuse these values
// instead of writing their own.
inline constexpr QRgb primary = 0xFF3D4EF5;             // brand indigo
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb primaryContainer = 0xFFEEF0FF;    // navigation indicators, light indigo
inline constexpr QRgb onPrimaryContainer = 0xFF2E3BD1;
inline constexpr QRgb ink = 0xFF0E1030;                 // text, selected chips, notices
inline constexpr QRgb error = 0xFFD03B3B;
inline constexpr QRgb errorContainer = 0xFFFDE8E8;
inline constexpr QRgb onErrorContainer = 0xFFB42A2A;
inline constexpr QRgb muted = 0xFF5B5D75;               // secondary text, unselected items
inline constexpr QRgb outline = 0xFFD0CCC8;             // field borders, outlined buttons
inline constexpr QRgb outlineVariant = 0xFFE6E2DB;      // card and chip borders, dividers
inline constexpr QRgb page = 0xFFFAF8F4;                // page background
inline constexpr QRgb surfaceContainer = 0xFFF3F0EA;    // switch track when off
inline constexpr QRgb inversePrimary = 0xFFAEB7FF;      // text selection at 45 %
inline constexpr QRgb hint = 0xFF6B6C82;                // field hints
inline constexpr QRgb unselectedControl = 0xFFA8A6B0;   // checkbox border, radio

inline QColor color(QRgb argb)
{
    return QColor::fromRgba(argb);
}

inline QColor withAlpha(QRgb argb, double alpha)
{
    QColor c = color(argb);
    c.setAlphaF(float(alpha));
    return c;
}

// The colour `t` of the way from `a` to `b`, for animated changes of look.
inline QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto step = [t](float from, float to) { return float(from + (to - from) * t); };
    return QColor::fromRgbF(step(a.redF(), b.redF()), step(a.greenF(), b.greenF()), step(a.blueF(), b.blueF()),
        step(a.alphaF(), b.alphaF()));
}

}  // namespace tillora::colors
