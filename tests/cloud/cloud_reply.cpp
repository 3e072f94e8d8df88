#include "cloud/cloud_reply.h"

namespace tillora::cloud {

CloudReply CloudReply::json(int status, const Json& body)
{
    return text(status, QByteArray::fromStdString(body.dump()), "application/json");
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

CloudReply& CloudReply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

}  // namespace tillora::cloud
