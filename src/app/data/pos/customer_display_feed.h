#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "async/clock.h"
#include "data/tenant_slug.h"
#include "json/json.h"
#include "state/state.h"

class QNetworkAccessManager;

namespace tillora {

class CustomerDisplayStream;

// The customer display's view of the cloud: the cart of one token as the
// cloud streams it, and the promotion slides shown while it is empty. Both
// go out on a plain client of the feed's own: no shared REST headers, no
// bearer token, no restaurant header, no time limits; the cart token in the
// path is the only credential.
class CustomerDisplayFeed {
public:
    // Waits before the next connection: 2 s after one that delivered a
    // snapshot; after empty ones 4, 8, 16, 32 s, then 30 s each.
    static constexpr Clock::Duration kFirstWait{2000};
    static constexpr Clock::Duration kLongestWait{30000};
    // A connection that sends not a byte (not even a comment) for this long
    // is taken for dead and ended, as a closed one would be.
    static constexpr Clock::Duration kSilenceLimit{90000};

    CustomerDisplayFeed(QString apiBase, QString languageCode);

    // GET base/pos/customer/viewer/<token>?locale=<language>, the token one
    // percent-encoded segment. Invalid for "." and "..", which no encoding
    // keeps from naming the folder above: for those nothing is asked.
    QUrl streamUrl(const QString& cartToken) const;
    // The same, followed by "/promotions".
    QUrl promotionsUrl(const QString& cartToken) const;

    // Keeps the cart's event stream open for ever, handing on each snapshot
    // at once, until the handle goes (or is cancelled). Never fails: a
    // transport or decoding failure goes to the diagnostics log
    // ("customer-display-stream"); another status and a normal end are not
    // logged; each is followed by the next connection after the wait.
    std::shared_ptr<CustomerDisplayStream> watch(const QString& cartToken,
                                                 std::function<void(Json snapshot)> onSnapshot) const;

    // The "body" object's "slides" list of the promotions reply, only its
    // objects, in order; the empty list on any failure (nothing logged).
    QCoro::Task<std::vector<Json>> promotions(QString cartToken) const;

    // The wait that follows a connection given the one before it.
    static Clock::Duration nextWait(Clock::Duration current, bool delivered);

private:
    QUrl viewerUrl(const QString& cartToken, const QString& below) const;

    QString apiBase_;
    QString languageCode_;
    std::shared_ptr<QNetworkAccessManager> network_;
};

// One watched cart stream; ending it (cancel, or dropping the last handle)
// closes the connection and stops the waits.
class CustomerDisplayStream {
public:
    virtual ~CustomerDisplayStream() = default;
    virtual void cancel() = 0;
    // A connection is being made or read; false while waiting for the next.
    virtual bool connected() const = 0;
};

// The restaurant API of the restaurant code (tenantUrlFor), "" without a
// code: where the display's feed and promotions go.
QString customerDisplayApiBaseFor(const std::optional<QString>& restaurantCode,
                                  const QString& urlTemplate = tenantUrlTemplate());

namespace detail {
QString customerDisplayApiBase(state::Ref& ref);
state::StreamProvider<Json> customerDisplayFor(const QString& cartToken);
state::FutureProvider<std::vector<Json>> customerDisplayPromotionsFor(const QString& cartToken);
}  // namespace detail

// customerDisplayApiBaseFor of the restaurant code and URL template holders,
// following them.
inline const state::Provider<QString> customerDisplayApiBaseProvider(
    detail::customerDisplayApiBase, {.name = "customerDisplayApiBaseProvider", .autoDispose = true});

// The latest cart snapshot of a token: a feed made for the API base above
// and the language, rebuilt when either changes. Without an API base it never
// delivers. Disposed when no screen watches it, which ends its stream.
inline const state::Family<QString, state::StreamProvider<Json>> customerDisplayProvider(detail::customerDisplayFor);

// The token's promotion slides, fetched once per member (again only when the
// restaurant or the language changes); empty without an API base.
inline const state::Family<QString, state::FutureProvider<std::vector<Json>>> customerDisplayPromotionsProvider(
    detail::customerDisplayPromotionsFor);

}  // namespace tillora
