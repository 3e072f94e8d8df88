/*
 * Converts window rectangles between 96 DPI units, device pixels and Qt's logical coordinates.
 */
#include "window_geometry.h"

#include <cmath>

namespace tillora {

namespace {
int scaled(int value, double scale)
{
    // Truncates toward zero on both sides: at 120 DPI, 15 becomes 18 and -15 becomes -18.
    return static_cast<int>(std::trunc(value * scale));
}
}  // namespace

QRect scaledWindowRect(QPoint origin, QSize size, int dpi)
{
    const double scale = dpi / 96.0;
    return QRect(scaled(origin.x(), scale), scaled(origin.y(), scale), scaled(size.width(), scale),
                 scaled(size.height(), scale));
}

QRect logicalWindowRect(const QRect& deviceRect, QPoint screenOrigin, qreal devicePixelRatio)
{
    // Guards the divisions below against zero.
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1;
    // Only the distance from the screen's corner is scaled: device (1935, 15) on a screen at
    // (1920, 0) with ratio 1.5 gives (1930, 10).
    const QPointF offset = QPointF(deviceRect.topLeft() - screenOrigin) / devicePixelRatio;
    return QRect(screenOrigin + offset.toPoint(),
                 QSize(qRound(deviceRect.width() / devicePixelRatio), qRound(deviceRect.height() / devicePixelRatio)));
}

}  // namespace tillora
