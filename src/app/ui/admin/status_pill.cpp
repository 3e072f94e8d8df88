/*
 * Picks the colours of status pills: a payment code gives a main colour, which gives a background
 * tint, and the chip takes both.
 */
#include "ui/admin/status_pill.h"

#include "ui/widgets/tilo_status_chip.h"

namespace tillora {

// The match is exact and case-sensitive, so "Paid" gives red.
QColor _payStatusColor(const QString& code)
{
    if (code == QLatin1String("paid"))
        return QColor::fromRgba(kStatusGreen);
    if (code == QLatin1String("partially_paid"))
        return QColor::fromRgba(kStatusAmber);
    return QColor::fromRgba(kStatusRed);
}

QColor _tintFor(const QColor& color)
{
    // Compares all four channels, alpha included: a half-transparent kStatusGreen misses its case
    // and gets its own colour at 12 % instead.
    switch (color.rgba()) {
    case kStatusGreen:
        return QColor::fromRgba(0xFFE3F5EC);
    case kStatusAmber:
        return QColor::fromRgba(0xFFFFF3D6);
    case kStatusRed:
        return QColor::fromRgba(0xFFFDE8E8);
    case kStatusSlate:
        return QColor::fromRgba(0xFFEFF1F6);
    default:
        break;
    }
    QColor tint = color;
    tint.setAlphaF(0.12f);
    return tint;
}

TiloStatusChip* statusChip(const QString& label, const QColor& color, QWidget* parent)
{
    return new TiloStatusChip(label, TiloToneColors{.background = _tintFor(color), .dot = color, .foreground = color},
                              parent);
}

}  // namespace tillora
