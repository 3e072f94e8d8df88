// The cart as the customer display follows it, and its promotion slides.
#include "cloud/customer_display_endpoints.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cloud/cart_endpoints.h"
#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_money.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/server_sent_events.h"
#include "http/http_stream.h"

namespace tillora::cloud {

// One open stream: what is still to be written, and how it is to end.
struct CartFeedTap {
    // Written from the front, and a piece leaves the queue only after its write succeeded.
    std::deque<QByteArray> pending;
    bool ended = false;
    bool abruptly = false;
    // Tells writeFeed whether its wait ended through wake() or because the keep-alive time ran
    // out.
    bool woken = false;
    // Empty until writeFeed starts; whatever is queued before that waits in `pending`.
    std::weak_ptr<HttpStream> stream;

    void wake()
    {
        // Set before the stream is woken, so the writer finds it set even if it resumes at once.
        woken = true;
        if (auto open = stream.lock())
            open->wake();
    }
};

struct CartFeeds {
    // Weak, because the reply's writer owns the tap: when the writer goes, the entry expires and
    // open() removes it.
    std::map<std::string, std::vector<std::weak_ptr<CartFeedTap>>> taps;
    // The snapshot last queued for each token, which cartChanged compares with the cart to skip a
    // change that shows nothing new.
    std::map<std::string, Json> lastSent;

    // Removes expired entries and returns the taps that have not ended. They come back as owning
    // pointers, so none can vanish while the caller walks the list.
    std::vector<std::shared_ptr<CartFeedTap>> open(const std::string& token)
    {
        std::vector<std::shared_ptr<CartFeedTap>> live;
        auto& list = taps[token];
        std::erase_if(list, [&](const std::weak_ptr<CartFeedTap>& weak) {
            auto tap = weak.lock();
            if (!tap)
                return true;
            if (!tap->ended)
                live.push_back(std::move(tap));
            return false;
        });
        return live;
    }
};

std::shared_ptr<CartFeeds> makeCartFeeds()
{
    return std::make_shared<CartFeeds>();
}

namespace {

constexpr Clock::Duration kKeepAlive{15000};

QByteArray snapshotEvent(const Json& snapshot)
{
    return serverSentEvent("cart_snapshot", QByteArray::fromStdString(snapshot.dump()));
}

// Marks the tap ended however its writer stops, so nothing counts it open.
struct EndsTap {
    CartFeedTap& tap;
    ~EndsTap() { tap.ended = true; }
};

// Empties the queue, then looks for an end, then waits. In this order, events queued before
// endStreams still go out before the stream closes. Both pointers are taken by value so that the
// coroutine keeps them alive while it is suspended.
QCoro::Task<> writeFeed(std::shared_ptr<CartFeedTap> tap, std::shared_ptr<HttpStream> stream)
{
    const EndsTap ends{*tap};
    tap->stream = stream;
    for (;;) {
        while (!tap->pending.empty()) {
            if (!stream->write(tap->pending.front()))
                co_return;
            tap->pending.pop_front();
        }
        if (tap->ended) {
            // Returning would end the stream normally, with its last chunk; the exception is what
            // makes it break off.
            if (tap->abruptly)
                throw std::runtime_error("stand-in cloud: customer display stream dropped");
            co_return;
        }
        // Nothing suspends between finding the queue empty and the wait, so clearing the flag here
        // cannot hide an event.
        tap->woken = false;
        const bool open = co_await stream->wait(kKeepAlive);
        if (!open)
            co_return;
        if (!tap->woken && !stream->write(serverSentComment("keep-alive")))
            co_return;
    }
}

std::string tokenOf(CloudCall& call)
{
    return call.param(QStringLiteral("token")).toStdString();
}

CloudReply stream(CloudCall& call)
{
    const std::string token = tokenOf(call);
    const Json snapshot = customer_display::displaySnapshot(call.state, token);
    auto tap = std::make_shared<CartFeedTap>();
    // Queued before the writer exists, so the display's first event is the cart as it stands now.
    // The tap counts as open from here on.
    tap->pending.push_back(snapshotEvent(snapshot));
    call.state.cartFeeds->taps[token].push_back(tap);
    call.state.cartFeeds->lastSent[token] = snapshot;
    return CloudReply::eventStream(std::bind_front(&writeFeed, tap));
}

std::string originOf(const CloudRequest& request)
{
    return "http://" + request.header("Host").value_or(QStringLiteral("127.0.0.1")).toStdString();
}

Json demoSlides(CloudState& state)
{
    const CloudMoney money = CloudMoney::ofBranch(state, 1);
    return Json::array({{{"id", 1},
                         {"name", {{"en", "Classic Burger meal"}, {"ar", "وجبة برجر كلاسيك"}}},
                         {"thumbnail", "/photos/promo-burger.png"},
                         {"selling_price", money(11.5)}},
                        {{"id", 2}, {"name", "Fresh Lemonade"}, {"thumbnail", "/photos/promo-lemonade.png"},
                         {"price", money(3.0)}},
                        {{"id", 3}, {"name", {{"en", "Falafel Wrap"}, {"ar", "لفافة فلافل"}}}, {"thumbnail", ""}}});
}

CloudReply promotions(CloudCall& call)
{
    auto& slides = call.state.data["promotions"];
    if (!slides.is_array())
        slides = demoSlides(call.state);
    // The origin goes into a copy, so the stored slides keep their bare paths and each request
    // gets addresses for its own Host.
    Json shown = slides;
    const std::string origin = originOf(call.request);
    for (auto& slide : shown) {
        if (slide.is_object() && slide.value("thumbnail", Json()).is_string()) {
            const std::string path = slide["thumbnail"].get<std::string>();
            if (path.starts_with('/'))
                slide["thumbnail"] = origin + path;
        }
    }
    return CloudReply::json(200, Json{{"body", {{"slides", shown}}}});
}

}  // namespace

namespace customer_display {

Json displaySnapshot(CloudState& state, const std::string& token)
{
    Json snapshot = cart_state::cartView(state, token);
    const std::string type = snapshot.value("order_type", std::string("takeaway"));
    // The id serves as the name until the branch's order types supply one, so an unlisted
    // "takeaway" is shown as "takeaway".
    Json name = type;
    const Json& cart = state.data["carts"][token];
    const Json settings = viewer_state::branchSettings(state, cart.value("branch_id", qint64(1)));
    for (const auto& known : settings.value("order_types", Json::array())) {
        if (known.value("id", Json()) == type)
            name = known.value("name", Json(type));
    }
    snapshot["orderType"] = Json{{"id", type}, {"name", name}};
    qint64 quantity = 0;
    for (const auto& line : snapshot["items"])
        quantity += line.value("qty", qint64(0));
    snapshot["quantity"] = quantity;
    return snapshot;
}

void cartChanged(CloudState& state, const std::string& token)
{
    Json snapshot = displaySnapshot(state, token);
    auto& last = state.cartFeeds->lastSent[token];
    // A token without an earlier snapshot holds null here, which never equals a cart object, so
    // its first change goes out.
    if (last == snapshot)
        return;
    last = snapshot;
    const QByteArray event = snapshotEvent(snapshot);
    for (const auto& tap : state.cartFeeds->open(token)) {
        tap->pending.push_back(event);
        tap->wake();
    }
}

// Leaves lastSent alone, so a cart event sent this way does not stop cartChanged from sending the
// same cart later.
void sendRaw(CloudState& state, const std::string& token, const QByteArray& bytes)
{

    for (const auto& tap : state.cartFeeds->open(token)) {
        tap->pending.push_back(bytes);
        tap->wake();
    }
}

void endStreams(CloudState& state, const std::string& token, bool abruptly)
{
    for (const auto& tap : state.cartFeeds->open(token)) {
        // From this point open() leaves the tap out, so openStreams counts it as closed even
        // before its writer has resumed.
        tap->ended = true;
        tap->abruptly = abruptly;
        tap->wake();
    }
}

qsizetype openStreams(CloudState& state, const std::string& token)
{
    return qsizetype(state.cartFeeds->open(token).size());
}

}  // namespace customer_display

void registerCustomerDisplayEndpoints(CloudRoutes& routes)
{
    const QString viewer = QStringLiteral("pos/customer/viewer/{token}");
    routes.apiByPathToken(QStringLiteral("GET"), viewer, stream);
    routes.apiByPathToken(QStringLiteral("GET"), viewer + QStringLiteral("/promotions"), promotions);
}

}  // namespace tillora::cloud
