/*
 * Fetches a picture over HTTP and decodes it. loadCloudImage hands the shared client to
 * fetchCloudImage, which tests the address before the request, at each redirect and again on the
 * address that finally answered. A timer restarted by the reply's signals and the owner's
 * destruction both end a fetch through the same abort, after which the waiting coroutine resumes
 * and gives nothing.
 */
#include "data/remote/cloud_image.h"

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "async/clock.h"

namespace tillora {

namespace {

using namespace std::chrono_literals;

// One client for every preview; it goes with the application.
QNetworkAccessManager& previewNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    // The application owns the client; once it has deleted it the QPointer reads null, and the
    // next call makes a new client instead of using a dangling one.
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

}  // namespace

bool isPhotoAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // A valid URL can still lack a host: "https:/a.png" parses, but names no server.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QCoro::Task<std::optional<QByteArray>> fetchCloudImage(QNetworkAccessManager& network, QString url,
                                                       const QObject* owner)
{
    if (!isPhotoAddress(url))
        co_return std::nullopt;
    QPointer<const QObject> watched(owner);
    if (owner && !watched)
        co_return std::nullopt;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = network.get(request);
    auto abort = [reply] {
        if (reply)
            reply->abort();
    };
    // Held by this frame only: a signal queued before the frame ended finds
    // no timer any more rather than a dangling one.
    const auto limit = std::make_shared<Timer>();
    const std::weak_ptr<Timer> held = limit;
    auto restart = [held, abort] {
        if (const auto timer = held.lock())
            timer->start(30s, abort);
    };
    // Covers connecting and sending; each later signal replaces it with 30 s, so it is the pause
    // that is limited, not the whole download.
    limit->start(15s, abort);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [restart](qint64, qint64) { restart(); });
    // Qt refuses most other schemes itself; this keeps it so whatever it does.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [abort](const QUrl& next) {
        if (!isPhotoAddress(next.toString()))
            abort();
    });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, reply, abort);
    co_await qCoro(reply.data()).waitForFinished();
    limit->stop();
    if (!reply)
        co_return std::nullopt;
    // From here no signal of the reply may reach the lambdas. It is freed with deleteLater because
    // this code may be running inside one of its signals.
    reply->disconnect();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply.data(),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    // Without a status line the attribute is empty and reads as 0, which the range test below
    // refuses.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
        !isPhotoAddress(reply->url().toString()) || (owner && !watched))
        co_return std::nullopt;
    co_return reply->readAll();
}

QCoro::Task<QImage> loadCloudImage(QString url, const QObject* owner)
{
    auto fetched = fetchCloudImage(previewNetwork(), std::move(url), owner);
    const std::optional<QByteArray> body = co_await std::move(fetched);
    QImage image;
    // Bytes that are no picture leave the image null, the same result as a failed fetch.
    if (body && !body->isEmpty())
        image.loadFromData(*body);
    co_return image;
}

}  // namespace tillora
