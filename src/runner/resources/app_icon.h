#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace tillora {

// The pixel sizes of the executable's icon, smallest first.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The logo drawn at each of kAppIconSizes, 32-bit with alpha; empty when the
// file can't be read as SVG.
QList<QImage> renderAppIcon(const QString& svgPath);

// A Windows icon file (.ico) holding the images in order: 32-bit device
// independent bitmaps, and PNG for 256 pixels, as Windows' own icons are.
QByteArray icoFile(const QList<QImage>& images);

}  // namespace tillora
