// Feeds arbitrary bytes to the request parser, whole and in pieces, and checks
// that both readings agree (the same requests, the same failure) and that the
// parser never holds more than its limits allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "http/http_request_parser.h"

using namespace tillora;

namespace {

struct Reading {
    QList<HttpRequest> requests;
    HttpRequestParser::Status status = HttpRequestParser::Status::needMore;
    int errorStatus = 0;
};

Reading readAll(QByteArrayView bytes, qsizetype piece)
{
    HttpParseLimits limits;
    limits.maxHeaderBytes = 4096;
    limits.maxHeaderCount = 32;
    limits.maxBodyBytes = 8192;
    HttpRequestParser parser(limits);
    Reading out;
    // An unfinished line (headers, or a chunk size) and the headers and body
    // read so far, each within its limit, plus the piece just fed.
    const qint64 mostHeld = 2 * limits.maxHeaderBytes + limits.maxBodyBytes + 1024 + piece;
    for (qsizetype at = 0; at < bytes.size() && out.status != HttpRequestParser::Status::failed; at += piece) {
        auto status = parser.feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
        while (status == HttpRequestParser::Status::complete) {
            out.requests.append(parser.takeRequest());
            status = parser.feed({});
        }
        if (parser.heldBytes() > mostHeld || (status == HttpRequestParser::Status::failed && parser.heldBytes() != 0))
            std::abort();
        out.status = status;
    }
    if (out.status == HttpRequestParser::Status::failed)
        out.errorStatus = parser.errorStatus();
    return out;
}

bool same(const HttpRequest& a, const HttpRequest& b)
{
    return a.method == b.method && a.target == b.target && a.version == b.version && a.body == b.body &&
           a.headers.entries() == b.headers.entries();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Reading whole = readAll(bytes, std::max<qsizetype>(bytes.size(), 1));
    // The first byte picks the piece size, so splits vary with the input.
    const qsizetype piece = size ? 1 + data[0] % 7 : 1;
    const Reading split = readAll(bytes, piece);
    if (whole.status != split.status || whole.errorStatus != split.errorStatus ||
        whole.requests.size() != split.requests.size())
        std::abort();
    for (qsizetype i = 0; i < whole.requests.size(); ++i) {
        if (!same(whole.requests[i], split.requests[i]))
            std::abort();
        (void)whole.requests[i].path();
        (void)whole.requests[i].queryItems();
        (void)whole.requests[i].wantsKeepAlive();
    }
    return 0;
}
