#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QObject;

namespace tillora {

// An absolute http or https address with a host: the only pictures fetched
// or shown (Qt's client would also read file:, qrc: and data: addresses, and
// a cloud value must never make the till read its own files).
bool isPhotoAddress(const QString& url);

// One GET of a picture of the cloud, with the rules every picture follows:
// redirects only to an address that is no less safe and still http or https;
// 15 s to connect and send, then at most 30 s between received bytes; none of
// the restaurant API's headers. Gives the body of a 2xx reply, else nothing
// (an address that is not http or https, a failure, another status). When
// `owner` is given and goes away first, the request is aborted and gives
// nothing. Never throws for the network's sake.
QCoro::Task<std::optional<QByteArray>> fetchCloudImage(QNetworkAccessManager& network, QString url,
                                                       const QObject* owner = nullptr);

// The one loader of cloud images for the previews of the back office and
// the settings (product photos, catalog thumbnails, image settings): the
// picture at `url` decoded, or a null image when there is none to show
// (empty, not http or https, failed, not a picture). All calls share one
// client that goes with the application. `owner`: as for fetchCloudImage.
QCoro::Task<QImage> loadCloudImage(QString url, const QObject* owner = nullptr);

}  // namespace tillora
