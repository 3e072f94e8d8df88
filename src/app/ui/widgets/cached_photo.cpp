/*
 * Shows a photo scaled to cover its box, from disk or from the network. The constructor tries the
 * stored copy first and ends there if it decodes; otherwise it starts fetch, which hands its
 * picture to display later. Both ways end in display, which hides the placeholder and repaints.
 * The settled signal comes from fetch alone, so a photo read from disk never emits it.
 */
#include "ui/widgets/cached_photo.h"

#include <algorithm>

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "async/detached_task.h"
#include "data/pos/photo_cache.h"
#include "data/remote/cloud_image.h"

namespace tillora {

CachedPhoto::CachedPhoto(QString url, QWidget* placeholder, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), placeholder_(placeholder)
{
    setObjectName(QStringLiteral("cached_photo"));
    if (placeholder_) {
        placeholder_->setParent(this);
        placeholder_->setGeometry(rect());
    }
    if (const auto path = PhotoCache().localPathFor(url_); path && QFileInfo::exists(*path)) {
        QImage stored(*path);
        if (!stored.isNull()) {
            display(std::move(stored), Source::file);
            return;
        }
    }
    // A copy that does not decode (an error page kept long ago) gives way
    // to the network.
    if (isPhotoAddress(url_)) {
        loading_ = true;
        runDetached(fetch(this, url_), QStringLiteral("photo"));
    }
}

QCoro::Task<> CachedPhoto::fetch(QPointer<CachedPhoto> self, QString url)
{
    // The photo going away aborts the request.
    auto loading = loadCloudImage(std::move(url), self.data());
    QImage image = co_await std::move(loading);
    // The widget may have been deleted during the wait, so self is tested before any member is
    // touched.
    if (!self)
        co_return;
    // Cleared before settled is emitted, so that a slot asking isLoading() gets false. A null
    // image leaves the placeholder showing.
    self->loading_ = false;
    if (!image.isNull())
        self->display(std::move(image), Source::network);
    emit self->settled();
}

void CachedPhoto::display(QImage image, Source source)
{
    image_ = std::move(image);
    source_ = source;
    if (placeholder_)
        placeholder_->hide();
    update();
}

void CachedPhoto::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (placeholder_)
        placeholder_->setGeometry(rect());
}

void CachedPhoto::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
}

void CachedPhoto::paintEvent(QPaintEvent*)
{
    // A zero size is turned away here because the scale below is a divisor.
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    // The part of the picture with the box's shape, as large as fits.
    const double scale = std::max(double(width()) / image_.width(), double(height()) / image_.height());
    // For a 400 by 300 picture in a 100 by 100 box the scale is max(0.25, 0.333), so the box shows
    // 300 by 300 picture pixels, starting at (50, 0): the sides are cut and the full height stays.
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source(QPointF((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius_ > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(shape);
    }
    painter.drawImage(QRectF(rect()), image_, source);
}

}  // namespace tillora
