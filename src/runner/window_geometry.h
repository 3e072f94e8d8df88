#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tillora {

// `origin` and `size` given at 96 DPI, scaled to `dpi` and truncated toward
// zero, in device pixels: at 144 DPI (10, 10) 1280 × 720 becomes (15, 15) 1920 × 1080.
QRect scaledWindowRect(QPoint origin, QSize size, int dpi);

// The same rectangle in Qt's logical coordinates on a screen whose top-left
// corner is `screenOrigin` (device and logical alike) and whose scale is
// `devicePixelRatio`, for where the window system can't be told device pixels.
QRect logicalWindowRect(const QRect& deviceRect, QPoint screenOrigin, qreal devicePixelRatio);

}  // namespace tillora
