#pragma once

#include <QColor>
#include <QImage>

namespace tillora::test {

// Whether any pixel is about as dark as the theme's text (ink, 0x0E1030): on
// a blue button, a label drawn in ink instead of white.
inline bool hasInkDarkPixels(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && pixel.red() < 45 && pixel.green() < 45)
                return true;
        }
    }
    return false;
}

}  // namespace tillora::test
