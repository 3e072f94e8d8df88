/*
 * Draws one picture at a set height, held either as a vector in renderer_ or as a bitmap in
 * raster_. A non-null raster_ wins in measuring and painting, so the vector loaders must clear it.
 * An accepted load ends in resizeToImage, which fixes the widget's size and asks for the repaint.
 */
#include "ui/widgets/svg_image.h"

#include <QPainter>
#include <QSvgRenderer>

#include "assets/asset_path.h"

namespace tillora {

SvgImage::SvgImage(int height, QWidget* parent) : QWidget(parent), height_(height), renderer_(new QSvgRenderer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resizeToImage();
}

void SvgImage::showAsset(const QString& name)
{
    raster_ = QImage();
    renderer_->load(assetPath(name));
    resizeToImage();
}

bool SvgImage::showSvg(const QByteArray& bytes)
{
    if (!renderer_->load(bytes))
        return false;
    raster_ = QImage();
    resizeToImage();
    return true;
}

bool SvgImage::showRaster(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        return false;
    raster_ = image;
    resizeToImage();
    return true;
}

void SvgImage::setImageHeight(int height)
{
    height_ = height;
    resizeToImage();
}

bool SvgImage::hasImage() const
{
    return !raster_.isNull() || renderer_->isValid();
}

void SvgImage::resizeToImage()
{
    QSizeF natural = raster_.isNull() ? QSizeF(renderer_->defaultSize()) : QSizeF(raster_.size());
    // Nothing loaded gives no usable size; a square avoids dividing by a zero height below.
    if (natural.isEmpty())
        natural = QSizeF(height_, height_);
    // A 200×100 image at height 40 becomes 80 wide.
    setFixedSize(qMax(1, qRound(natural.width() * height_ / natural.height())), height_);
    update();
}

void SvgImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (raster_.isNull())
        renderer_->render(&painter, QRectF(rect()));
    else
        painter.drawImage(QRectF(rect()), raster_);
}

}  // namespace tillora
