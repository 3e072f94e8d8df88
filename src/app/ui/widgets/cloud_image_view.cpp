/*
 * Fetches a picture asynchronously and paints either it or a glyph inside a rounded box. setUrl
 * sets the state and starts a detached load, which later writes the image and final state back and
 * emits settled, while paintEvent draws from the stored fields alone. A generation counter ties a
 * load to the setUrl call that started it, so a late result can't replace a newer one. The look
 * setters store values and ask for a repaint, so they may come before or after the picture.
 */
#include "ui/widgets/cloud_image_view.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "async/detached_task.h"
#include "data/remote/cloud_image.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

CloudImageView::CloudImageView(QWidget* parent)
    : QWidget(parent),
      placeholder_{glyphs::image, QColor(0xFFA8A6B0), 28},
      broken_{glyphs::brokenImage, QColor(0xFFA8A6B0), 28}
{
    setObjectName(QStringLiteral("cloud_image"));
}

void CloudImageView::setUrl(const QString& url)
{
    // A broken view also returns here for its current address, so setting it again does not retry
    // the load.
    if (url == url_ && state_ != State::empty)
        return;
    url_ = url;
    image_ = QImage();
    // Raised for an empty address too, so a load still running is dropped when it ends.
    ++generation_;
    if (url_.isEmpty()) {
        state_ = State::empty;
        update();
        return;
    }
    state_ = State::loading;
    update();
    runDetached(load(this, url_, generation_), QStringLiteral("cloud-image"));
}

QCoro::Task<> CloudImageView::load(QPointer<CloudImageView> self, QString url, quint64 generation)
{
    // The view going away aborts the request.
    auto loading = loadCloudImage(std::move(url), self.data());
    QImage image = co_await std::move(loading);
    // The view may have been destroyed during the wait, so self is tested before it is read. An
    // outdated load leaves the state alone and emits nothing.
    if (!self || self->generation_ != generation)
        co_return;
    self->image_ = std::move(image);
    self->state_ = self->image_.isNull() ? State::broken : State::loaded;
    self->update();
    emit self->settled();
}

void CloudImageView::setFit(Fit fit, int inset)
{
    fit_ = fit;
    inset_ = inset;
    update();
}

void CloudImageView::setCornerRadius(qreal radius)
{
    radius_ = radius;
    update();
}

void CloudImageView::setFrame(QColor fill, QColor border)
{
    fill_ = fill;
    border_ = border;
    update();
}

void CloudImageView::setPlaceholderGlyph(char16_t glyph, QColor color, int size)
{
    placeholder_ = {glyph, color, size};
    update();
}

void CloudImageView::setBrokenGlyph(char16_t glyph, QColor color, int size)
{
    broken_ = {glyph, color, size};
    update();
}

void CloudImageView::paintGlyph(QPainter& painter, const Glyph& glyph) const
{
    const QRect box((width() - glyph.size) / 2, (height() - glyph.size) / 2, glyph.size, glyph.size);
    glyphIcon(glyph.glyph, glyph.color).paint(&painter, box);
}

void CloudImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel in on each side keeps the 1-pixel border, centred on this path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    if (fill_.isValid())
        painter.fillPath(shape, fill_);
    if (state_ == State::loaded && !image_.isNull() && width() > 0 && height() > 0) {
        painter.save();
        painter.setClipPath(shape);
        if (fit_ == Fit::cover) {
            // The part of the picture with the box's shape, as large as fits.
            const double scale = std::max(double(width()) / image_.width(), double(height()) / image_.height());
            // A 400x200 picture in a 100x100 box gives scale max(0.25, 0.5) = 0.5, so a 200x200
            // part starting at x = 100 is drawn.
            const QSizeF shown(width() / scale, height() / scale);
            const QRectF source(
                QPointF((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2), shown);
            painter.drawImage(QRectF(rect()), image_, source);
        } else {
            const QRectF inner = QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_);
            // With a 100x100 box and an inset of 10, a 400x200 picture becomes 80x40 and lands at
            // (10, 30).
            QSizeF size = QSizeF(image_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            const QRectF target(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, image_);
        }
        // Lifts the clip before the border is drawn, or the outer half of its line would be cut.
        painter.restore();
    } else {
        paintGlyph(painter, state_ == State::broken ? broken_ : placeholder_);
    }
    if (border_.isValid()) {
        painter.setPen(QPen(border_, 1));
        painter.drawPath(shape);
    }
}

}  // namespace tillora
