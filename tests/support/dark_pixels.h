#pragma once

#include <algorithm>
#include <optional>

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

// The mean x of the ink-dark pixels (as above) in the columns from `from`
// to `to` (excluded): where a text drawn in ink lies; none when there is none.
inline std::optional<double> inkCentre(const QImage& image, int from, int to)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, from); x < std::min(to, image.width()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && pixel.red() < 45 && pixel.green() < 45) {
                sum += x;
                ++count;
            }
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

}  // namespace tillora::test
