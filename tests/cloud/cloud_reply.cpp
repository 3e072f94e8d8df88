/*
 * Builds the replies the cloud's routes give: JSON, pages of rows, errors, streams and broken
 * connections. The static functions make a reply, and the chained ones then change how or when it
 * goes out. Pacing works by giving the reply a body writer that sends its bytes in pieces, so the
 * body has to be in place first.
 */
#include "cloud/cloud_reply.h"

#include <algorithm>

#include "async/clock.h"
#include "http/http_stream.h"

namespace tillora::cloud {

CloudReply CloudReply::json(int status, const Json& body)
{
    return text(status, QByteArray::fromStdString(body.dump()), "application/json");
}

CloudReply CloudReply::page(const CloudRequest& request, const Json& rows, qint64 maxPerPage)
{
    const qint64 page = std::max<qint64>(1, request.queryNumber("page", 1));
    // `maxPerPage` must be at least 1, since std::clamp needs its bounds in order.
    const qint64 perPage = std::clamp<qint64>(request.queryNumber("per_page", 15), 1, maxPerPage);
    const qint64 total = qint64(rows.size());
    // Rounds up, and an empty list still has one page: 31 rows at 15 a page give (31 + 14) / 15 =
    // 3.
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    Json items = Json::array();
    // A page past the end runs no step and answers an empty "data" with the true totals.
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(rows[size_t(i)]);
    return json(200, Json{{"data", items},
                          {"pagination", {{"current_page", page}, {"last_page", lastPage}, {"total", total},
                                          {"per_page", perPage}}}});
}

CloudReply CloudReply::invalid(const std::string& field, const std::string& message)
{
    // The message appears twice, at the top and as the sole entry of the field's list under
    // "errors".
    return json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

CloudReply CloudReply::text(int status, QByteArray body, QByteArray contentType)
{
    CloudReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.set("Content-Type", std::move(contentType));
    return reply;
}

CloudReply CloudReply::empty(int status)
{
    CloudReply reply;
    reply.status = status;
    return reply;
}

CloudReply CloudReply::dropped()
{
    CloudReply reply;
    reply.drop = true;
    return reply;
}

CloudReply CloudReply::stalled()
{
    CloudReply reply;
    reply.stall = true;
    return reply;
}

CloudReply CloudReply::eventStream(HttpBodyWriter writer)
{
    CloudReply reply;
    reply.headers.set("Content-Type", "text/event-stream");
    reply.headers.set("Cache-Control", "no-cache");
    reply.writeBody = std::move(writer);
    return reply;
}

CloudReply CloudReply::redirect(int status, const QByteArray& location)
{
    CloudReply reply;
    reply.status = status;
    reply.headers.set("Location", location);
    return reply;
}

CloudReply& CloudReply::afterTheRoute()
{
    runsRoute = true;
    return *this;
}

CloudReply& CloudReply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

namespace {

// How a scripted body goes out: pieces of `piece` bytes, `every` apart, up to
// `stopAt` bytes (then the reply hangs until the client or the cloud goes).
struct Pacing {
    qsizetype piece = 0;
    std::chrono::milliseconds every{0};
    // Unset means the reply ends once the body is sent.
    std::optional<qsizetype> stopAt;
};

// The parameters are taken by value because the coroutine outlives its caller's frame at each
// wait; references could dangle.
QCoro::Task<> writePaced(QByteArray body, Pacing pacing, std::shared_ptr<HttpStream> stream)
{
    // A stop beyond the body's end sends the whole body and then still hangs.
    const qsizetype end = std::min(body.size(), pacing.stopAt.value_or(body.size()));
    for (qsizetype at = 0; at < end && stream->isOpen(); at += pacing.piece) {
        // No wait before the first piece, so pauses fall between pieces only.
        if (at > 0 && pacing.every.count() > 0)
            co_await stream->wait(pacing.every);
        stream->write(QByteArrayView(body).sliced(at, std::min(pacing.piece, end - at)));
    }
    if (!pacing.stopAt)
        co_return;
    // Returning would finish the reply, so it sleeps in long waits until the stream closes.
    while (stream->isOpen())
        co_await stream->wait(std::chrono::hours(24));
}

CloudReply& paced(CloudReply& reply, Pacing pacing)
{
    // Copies the body as it is now, so a later change to it is not sent. A second pacing call
    // replaces the first.
    reply.writeBody = [body = reply.body, pacing](std::shared_ptr<HttpStream> stream) {
        return writePaced(body, pacing, std::move(stream));
    };
    return reply;
}

}  // namespace

CloudReply& CloudReply::chunked(qsizetype pieceSize)
{
    // A piece of 0 would never advance the loop in writePaced, hence at least 1.
    return paced(*this, Pacing{std::max<qsizetype>(1, pieceSize), std::chrono::milliseconds(0), std::nullopt});
}

CloudReply& CloudReply::trickled(std::chrono::milliseconds every)
{
    return paced(*this, Pacing{1, every, std::nullopt});
}

CloudReply& CloudReply::stallingAfter(qsizetype sentBytes)
{
    // All bytes before the stop go out as one piece. With 0 the piece is still 1, but the end is
    // 0, so nothing is written and the reply just hangs.
    return paced(*this, Pacing{std::max<qsizetype>(1, sentBytes), std::chrono::milliseconds(0), sentBytes});
}

}  // namespace tillora::cloud
