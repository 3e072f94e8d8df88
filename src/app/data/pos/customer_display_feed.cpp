/*
 * Keeps a customer display supplied with its cart over a long-lived HTTP stream, and fetches
 * promotion slides with single requests. CustomerDisplayFeed builds the URLs and starts a
 * FeedLoop, which passes the reply's bytes to the decoder and its snapshots to the callback. Every
 * ended connection goes through end, which drops the reply and starts the wait before the next
 * connectNow; cancel stops that cycle. The providers make a feed from the current API base and
 * language and cancel the stream when they are disposed.
 */
#include "data/pos/customer_display_feed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

#include "data/diagnostics.h"
#include "data/l10n/language_code.h"
#include "data/locale_store.h"
#include "data/pos/cart_snapshot_decoder.h"
#include "data/tenant_base_url.h"
#include "data/tenant_slug.h"
#include "data/tenant_store.h"
#include "http/url_path.h"

namespace tillora {

namespace {

const QString kStreamTag = QStringLiteral("customer-display-stream");

QNetworkRequest plainRequest(const QUrl& url, const QByteArray& accept)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", accept);
    // 0 switches Qt's transfer timeout off, since a stream may be quiet between snapshots; for
    // streams the silence timer sets the limit instead.
    request.setTransferTimeout(0);
    return request;
}

// The loop of one watched token: connect, read, wait, connect again.
class FeedLoop final : public CustomerDisplayStream, public std::enable_shared_from_this<FeedLoop> {
public:
    FeedLoop(std::shared_ptr<QNetworkAccessManager> network, QUrl url, std::function<void(Json)> onSnapshot)
        : network_(std::move(network)), url_(std::move(url)), onSnapshot_(std::move(onSnapshot))
    {
    }
    ~FeedLoop() override { cancel(); }

    // Kept apart from the constructor because connectNow uses weak_from_this, which is still empty
    // until make_shared has finished; the callbacks would then find no loop.
    void start()
    {
        if (!url_.isValid()) {
            Diagnostics::record(QStringLiteral("a cart token of \".\" or \"..\" names no cart; nothing is asked"),
                                std::nullopt, kStreamTag);
            return;
        }
        connectNow();
    }

    bool connected() const override { return reply_ != nullptr; }

    void cancel() override
    {
        // Set first and never cleared: connectNow, end and the snapshot callback all test it, so
        // nothing restarts the loop. Calling cancel again does no harm, and the destructor does
        // so.
        cancelled_ = true;
        retry_.stop();
        silence_.stop();
        dropReply();
    }

private:
    void connectNow()
    {
        if (cancelled_)
            return;
        // A new decoder, so that half a line or event from the last connection cannot join this
        // one's bytes. wait_ is kept, as the next wait grows from it.
        decoder_ = CartSnapshotDecoder();
        delivered_ = false;
        reply_ = network_->get(plainRequest(url_, "text/event-stream"));
        QNetworkReply* reply = reply_;
        // The callbacks hold the loop weakly. A strong pointer in a timer the loop itself owns
        // would keep it alive for ever, and dropping the last handle would no longer end the
        // stream.
        std::weak_ptr<FeedLoop> weak = weak_from_this();
        watching_ = {
            QObject::connect(reply, &QNetworkReply::readyRead, reply,
                             [weak] {
                                 if (auto self = weak.lock())
                                     self->bytesArrived();
                             }),
            QObject::connect(reply, &QNetworkReply::finished, reply,
                             [weak] {
                                 if (auto self = weak.lock())
                                     self->replyFinished();
                             }),
        };
        armSilence();
    }

    // Called at connecting and again whenever bytes of a 200 reply arrive, so the 90 s count from
    // the latest of these.
    void armSilence()
    {
        std::weak_ptr<FeedLoop> weak = weak_from_this();
        silence_.start(CustomerDisplayFeed::kSilenceLimit, [weak] {
            if (auto self = weak.lock())
                self->end(QStringLiteral("the customer display stream sent nothing for %1 s; connecting again")
                              .arg(CustomerDisplayFeed::kSilenceLimit.count() / 1000));
        });
    }

    bool isOk() const
    {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The attribute is invalid until the response headers are in, hence the first test.
        return status.isValid() && status.toInt() == 200;
    }

    void bytesArrived()
    {
        // Another status is not read (nor logged): its end is waited for,
        // and a body that never ends meets the silence limit.
        if (!reply_ || !isOk())
            return;
        armSilence();
        const QByteArray bytes = reply_->readAll();
        // The watcher may end the stream from inside its call.
        const auto keep = shared_from_this();
        try {
            decoder_.feed(bytes, [this](Json snapshot) {
                // One piece of bytes can complete several snapshots; once the watcher cancels
                // during one, the rest are not handed on.
                if (cancelled_)
                    return;
                delivered_ = true;
                wait_ = CustomerDisplayFeed::kFirstWait;
                onSnapshot_(std::move(snapshot));
            });
        } catch (const EventStreamDecodeError& error) {
            // Snapshots before the bad line have been delivered by now; the rest of the connection
            // is given up.
            end(QString::fromUtf8(error.what()));
        }
    }

    void replyFinished()
    {
        if (!reply_)
            return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means no HTTP response came at all, so the transport's error text is logged.
        if (!status.isValid()) {
            end(reply_->errorString());
            return;
        }
        if (status.toInt() != 200) {
            end(std::nullopt);
            return;
        }
        // Reads what is still buffered before the end is judged, so a last snapshot is not lost.
        // This can itself end or cancel the stream, which clears reply_; without the test that
        // follows, the code below would use a null reply.
        bytesArrived();
        if (!reply_)
            return;
        if (reply_->error() != QNetworkReply::NoError) {
            end(reply_->errorString());
            return;
        }
        try {
            // Reached only after a normal end: checks the cut-off last line, if there is one.
            decoder_.finish();
        } catch (const EventStreamDecodeError& error) {
            end(QString::fromUtf8(error.what()));
            return;
        }
        end(std::nullopt);
    }

    // The connection is over: the failure, if any, is logged and the next
    // one waits its turn.
    void end(const std::optional<QString>& failure)
    {
        if (cancelled_)
            return;
        // Timer and reply go before the wait starts, so neither can report the end of this
        // connection a second time.
        silence_.stop();
        dropReply();
        if (failure)
            Diagnostics::record(*failure, std::nullopt, kStreamTag);
        wait_ = CustomerDisplayFeed::nextWait(wait_, delivered_);
        std::weak_ptr<FeedLoop> weak = weak_from_this();
        retry_.start(wait_, [weak] {
            if (auto self = weak.lock())
                self->connectNow();
        });
    }

    void dropReply()
    {
        if (!reply_)
            return;
        // Cleared before anything else, so a further call returns at the test above. The queued
        // call below captures only the reply, which is also its context object: it needs no loop,
        // and Qt discards it if the reply is deleted first.
        QNetworkReply* reply = std::exchange(reply_, nullptr);
        // Only ours: Qt's own connections to the reply carry the abort.
        for (const QMetaObject::Connection& connection : std::exchange(watching_, {}))
            QObject::disconnect(connection);
        // Not from inside the reply's own signal (this may run there): Qt
        // would report the abort on top of the reply's own end.
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (reply->isRunning())
                    reply->abort();
                reply->deleteLater();
            },
            Qt::QueuedConnection);
    }

    // Shared with the feed, because the manager is the parent of its replies and deletes them with
    // itself; the loop can thus outlive the feed that made it.
    std::shared_ptr<QNetworkAccessManager> network_;
    QUrl url_;
    std::function<void(Json)> onSnapshot_;
    // Becomes null by itself if Qt deletes the reply.
    QPointer<QNetworkReply> reply_;
    std::vector<QMetaObject::Connection> watching_;
    CartSnapshotDecoder decoder_;
    // The wait used last, from which nextWait works out the following one.
    Clock::Duration wait_ = CustomerDisplayFeed::kFirstWait;
    bool delivered_ = false;
    bool cancelled_ = false;
    Timer retry_;
    Timer silence_;
};

QString currentBase(state::Ref& ref)
{
    return ref.watch(customerDisplayApiBaseProvider);
}

QString currentLanguage(state::Ref& ref)
{
    return currentLanguageCode(ref.watch(localeProvider));
}

QCoro::Task<std::vector<Json>> loadPromotions(state::Ref ref, QString cartToken)
{
    // Base and language are both read before the first suspension. The feed below lives in the
    // coroutine's frame, so it lasts until the slides are there.
    const QString base = currentBase(ref);
    if (base.isEmpty())
        co_return std::vector<Json>{};
    const CustomerDisplayFeed feed(base, currentLanguage(ref));
    co_return co_await feed.promotions(std::move(cartToken));
}

}  // namespace

CustomerDisplayFeed::CustomerDisplayFeed(QString apiBase, QString languageCode)
    : apiBase_(std::move(apiBase)),
      languageCode_(std::move(languageCode)),
      network_(std::make_shared<QNetworkAccessManager>())
{
    network_->setTransferTimeout(0);
}

QUrl CustomerDisplayFeed::viewerUrl(const QString& cartToken, const QString& below) const
{
    // Qt's URL folds "%2E%2E" back into "..", and the server would take the
    // path one folder up: such a token names no cart.
    if (cartToken == u"." || cartToken == u"..")
        return {};
    QString base = apiBase_;
    // Removes all trailing slashes, so the joined path has just one: a base ending in "/api//"
    // with token "abc" and language "en" ends in "/api/pos/customer/viewer/abc?locale=en".
    while (base.endsWith(u'/'))
        base.chop(1);
    // The parts are already percent-encoded, so the text is taken as encoded; strict mode makes a
    // malformed one an invalid URL rather than repairing it.
    return QUrl::fromEncoded((base + QStringLiteral("/pos/customer/viewer/") + encodePathSegment(cartToken) + below)
                                     .toUtf8() +
                                 "?locale=" + QUrl::toPercentEncoding(languageCode_),
                             QUrl::StrictMode);
}

QUrl CustomerDisplayFeed::streamUrl(const QString& cartToken) const
{
    return viewerUrl(cartToken, {});
}

QUrl CustomerDisplayFeed::promotionsUrl(const QString& cartToken) const
{
    return viewerUrl(cartToken, QStringLiteral("/promotions"));
}

Clock::Duration CustomerDisplayFeed::nextWait(Clock::Duration current, bool delivered)
{
    if (delivered)
        return kFirstWait;
    // The limit is tested before doubling, so 16 s still becomes 32 s; 32 s is no longer below the
    // limit and gives 30 s, which then stays.
    return current < kLongestWait ? current * 2 : kLongestWait;
}

std::shared_ptr<CustomerDisplayStream> CustomerDisplayFeed::watch(const QString& cartToken,
                                                                  std::function<void(Json)> onSnapshot) const
{
    // The returned pointer is the only strong one, so a caller that drops it ends the stream at
    // once.
    auto loop = std::make_shared<FeedLoop>(network_, streamUrl(cartToken), std::move(onSnapshot));
    loop->start();
    return loop;
}

QCoro::Task<std::vector<Json>> CustomerDisplayFeed::promotions(QString cartToken) const
{
    const QUrl url = promotionsUrl(cartToken);
    if (!url.isValid())
        co_return std::vector<Json>{};
    // The manager stays while the reply runs, whatever becomes of the feed.
    const std::shared_ptr<QNetworkAccessManager> network = network_;
    // Declared after network, so it is released first on every return path. deleteLater is used
    // because the coroutine may resume from inside the reply's own signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network->get(plainRequest(url, "application/json")),
        [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    std::vector<Json> slides;
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return slides;
    const Json parsed = Json::parse(reply->readAll().toStdString(), nullptr, false);
    if (!parsed.is_object())
        co_return slides;
    const Json& body = jsonMember(parsed, "body");
    // A null body passes here and ends at the list test below, also with no slides.
    if (!body.is_null() && !body.is_object())
        co_return slides;
    const Json& list = jsonMember(body, "slides");
    if (!list.is_array())
        co_return slides;
    for (const Json& slide : list) {
        if (slide.is_object())
            slides.push_back(slide);
    }
    co_return slides;
}

QString customerDisplayApiBaseFor(const std::optional<QString>& restaurantCode, const QString& urlTemplate)
{
    // An empty code counts as no code; the empty result is what the stream and the promotions test
    // before asking anything.
    return restaurantCode && !restaurantCode->isEmpty() ? tenantUrlFor(*restaurantCode, urlTemplate) : QString();
}

namespace detail {

QString customerDisplayApiBase(state::Ref& ref)
{
    return customerDisplayApiBaseFor(ref.watch(tenantSlugProvider), ref.watch(tenantUrlTemplateProvider));
}

state::StreamProvider<Json> customerDisplayFor(const QString& cartToken)
{
    return state::StreamProvider<Json>(
        [cartToken](state::Ref& ref, state::StreamSink<Json> sink) {
            // Both are watched before the early return, so a base that appears later rebuilds the
            // provider and opens the stream.
            const QString base = currentBase(ref);
            const QString language = currentLanguage(ref);
            if (base.isEmpty())
                return;
            auto stream = CustomerDisplayFeed(base, language).watch(
                cartToken, [sink](Json snapshot) { sink.add(std::move(snapshot)); });
            // The dispose callback holds the handle and so keeps the loop alive; the temporary
            // feed is gone by then.
            ref.onDispose([stream] { stream->cancel(); });
        },
        {.name = "customerDisplayProvider", .autoDispose = true});
}

state::FutureProvider<std::vector<Json>> customerDisplayPromotionsFor(const QString& cartToken)
{
    return state::FutureProvider<std::vector<Json>>(&loadPromotions, cartToken,
                                                    {.name = "customerDisplayPromotionsProvider",
                                                     .autoDispose = true});
}

}  // namespace detail

}  // namespace tillora
