#pragma once

#include <array>

#include <QByteArray>

namespace tillora::cloud {

using Rgb = std::array<quint8, 3>;

// A real PNG file (8-bit RGB, no filter) of `width` × `height` pixels: the
// top half in `top`, the bottom half in `bottom`, so a picture scaled to
// cover its box shows where it was cut.
QByteArray pngImage(int width, int height, Rgb top, Rgb bottom);

}  // namespace tillora::cloud
