#include "ui/widgets/cached_photo.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

#include "data/pos/photo_cache.h"

namespace tillora {

namespace {

// One client for every photo on screen; it goes with the application.
QNetworkAccessManager& photoNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

}  // namespace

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
    if (isPhotoAddress(url_))
        fetch();
}

CachedPhoto::~CachedPhoto()
{
    // Nothing of this photo runs once it is gone.
    if (reply_) {
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }
}

void CachedPhoto::fetch()
{
    QNetworkRequest request{QUrl(url_)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    loading_ = true;
    reply_ = photoNetwork().get(request);
    QPointer<CachedPhoto> self(this);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::finished, reply, [self, reply] {
        reply->deleteLater();
        if (self)
            self->received(reply);
    });
}

void CachedPhoto::received(QNetworkReply* reply)
{
    reply_.clear();
    loading_ = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
        image.loadFromData(reply->readAll());
    if (!image.isNull())
        display(std::move(image), Source::network);
    emit settled();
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
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    // The part of the picture with the box's shape, as large as fits.
    const double scale = std::max(double(width()) / image_.width(), double(height()) / image_.height());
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
