/*
 * Builds replies and turns them into wire bytes. serializeResponse() gets the head from
 * serializeHead() and appends the body; both ask statusHasBody(), so head and body agree on
 * whether there is one. Header names and values are copied out unchecked, so unsendableHeader()
 * has to be asked before either serializer runs.
 */
#include "http/http_response.h"

namespace tillora {

HttpResponse HttpResponse::json(int status, QByteArray body)
{
    HttpResponse response;
    response.status = status;
    response.headers.set("Content-Type", "application/json; charset=utf-8");
    response.body = std::move(body);
    return response;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 419: return "Page Expired";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // The status line then ends in the space after the code, as in "HTTP/1.1 299 ".
    default: return {};
    }
}

bool statusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

// The name comes back raw and may itself hold line breaks, so escape it before logging. It may
// also be empty: test the optional, not the text.
std::optional<QByteArray> unsendableHeader(const HttpResponse& response)
{
    for (const auto& header : response.headers.entries()) {
        if (!isSendableHeader(header))
            return header.first;
    }
    return std::nullopt;
}

QByteArray serializeHead(const HttpResponse& response, BodyFraming framing, qint64 length, bool keepAlive)
{
    const bool hasBody = statusHasBody(response.status);
    QByteArray out;
    out.reserve(256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // Other repeated headers, such as several Set-Cookie lines, go out one by one in their order.
    for (const auto& [name, value] : response.headers.entries()) {
        // Framing is ours to write; a handler's own copy would contradict it.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        out += name + ": " + value + "\r\n";
    }
    // Without a body neither a length nor a default type is written, though a Content-Type set by
    // the handler has already gone out above.
    if (hasBody) {
        // An empty body needs no type but still gets "Content-Length: 0", which tells the client
        // that the reply is over. With untilClose no framing line is written, so the caller must
        // pass keepAlive as false for the close to mark the end.
        const bool mayHaveBytes = framing != BodyFraming::contentLength || length > 0;
        if (mayHaveBytes && !response.headers.contains("Content-Type"))
            out += "Content-Type: text/plain; charset=utf-8\r\n";
        if (framing == BodyFraming::contentLength)
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        else if (framing == BodyFraming::chunked)
            out += "Transfer-Encoding: chunked\r\n";
    }
    // HTTP/1.1 connections stay open by default, so only closing has to be announced.
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

QByteArray serializeResponse(const HttpResponse& response, bool keepAlive, bool headOnly)
{
    // The length is that of the real body even when headOnly leaves it out, so HEAD reports the
    // size GET would send.
    QByteArray out = serializeHead(response, BodyFraming::contentLength, response.body.size(), keepAlive);
    if (statusHasBody(response.status) && !headOnly)
        out += response.body;
    return out;
}

}  // namespace tillora
