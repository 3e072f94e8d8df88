/*
 * Loads icons from the app's assets and repaints icons as one-colour pixmaps at the screen's pixel
 * ratio.
 */
#include "ui/widgets/tinted_icon.h"

#include <QPainter>

#include "assets/asset_path.h"

namespace tillora {

QPixmap tintedIcon(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio)
{
    const int device = qCeil(size * devicePixelRatio);
    QPixmap pixmap(device, device);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        icon.paint(&painter, QRect(0, 0, device, device));
        // SourceIn keeps the alpha already drawn and replaces the colour, so the fill stays inside
        // the icon's shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    // Set after painting, because the drawing above counts in device pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon assetIcon(const QString& name)
{
    return QIcon(assetPath(QStringLiteral("icons/%1.svg").arg(name)));
}

}  // namespace tillora
