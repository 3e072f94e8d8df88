#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tillora {

// `icon` drawn at `size` logical pixels in one colour, as the theme colours
// icons by their role rather than by the artwork's own colours.
QPixmap tintedIcon(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio);

// An icon from assets/icons by its base name ("translate", "close").
QIcon assetIcon(const QString& name);

}  // namespace tillora
