/*
 * Turns a byte stream into requests with a state machine over one buffer. feed() appends bytes and
 * repeats step(), which hands over to the reader for the current state; a reader returns true when
 * parsing can go on at once, and false when it needs more bytes, has finished or has failed. pos_
 * marks how far the buffer is parsed, and the line readers share takeLine(). A finished request
 * stays in request_ until takeRequest() moves it out and resets the state, after which feed({})
 * parses bytes already held.
 */
#include "http/http_request_parser.h"

#include <algorithm>
#include <cctype>

#include "http/hex_digit.h"

namespace tillora {

namespace {

// Covers the whole size line, chunk extensions included.
constexpr qsizetype kChunkLineLimit = 1024;

bool isTargetChar(char c)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative; the cast lets the
    // upper bound reject them.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
}

// Visible characters, spaces, tabs and bytes above ASCII (obsolete text).
bool isFieldValue(const QByteArray& value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

bool parseDecimal(const QByteArray& text, qint64& out)
{
    // 18 digits stay below 10^18 and qint64 holds about 9.2 * 10^18, so the sum below cannot
    // overflow. Signs and spaces are refused as non-digits.
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

HttpRequestParser::HttpRequestParser(HttpParseLimits limits) : limits_(limits) {}

HttpRequestParser::Status HttpRequestParser::feed(QByteArrayView bytes)
{
    // Failure is final for this stream position: later bytes are dropped, and only takeRequest()
    // resets the state.
    if (state_ == State::failed)
        return status_;
    if (!bytes.isEmpty())
        buffer_.append(bytes);
    while (state_ != State::done && state_ != State::failed && step()) {
    }
    // Parsed bytes go at once: body bytes live in the request, not twice.
    if (pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    } else if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    if (state_ == State::failed) {
        // Nothing of a refused request is needed any more.
        buffer_.clear();
        // pos_ is already 0 at this point, so heldBytes() drops to 0 once these are cleared.
        request_ = HttpRequest();
        headerBytes_ = 0;
    }
    return status_;
}

HttpRequest HttpRequestParser::takeRequest()
{
    HttpRequest taken = std::move(request_);
    request_ = HttpRequest();
    // What lies past pos_ may be the start of the next request and has to survive the reset.
    buffer_.remove(0, pos_);
    pos_ = 0;
    lineScanned_ = 0;
    state_ = State::requestLine;
    status_ = Status::needMore;
    headerBytes_ = 0;
    remaining_ = 0;
    started_ = false;
    expectsContinue_ = false;
    return taken;
}

bool HttpRequestParser::step()
{
    switch (state_) {
    case State::requestLine: return readRequestLine();
    case State::headers: return readHeaderLine();
    case State::body: return readBody();
    case State::chunkSize: return readChunkSize();
    case State::chunkData: return readChunkData();
    case State::chunkDataEnd: return readChunkDataEnd();
    case State::trailers: return readTrailer();
    case State::done:
    case State::failed: return false;
    }
    return false;
}

bool HttpRequestParser::takeLine(QByteArray& line, qsizetype limit, int tooLongStatus)
{
    // Takes up the search where the last one ended: after "GET /" came without a line end, the
    // next search starts at offset 5.
    const qsizetype end = buffer_.indexOf('\n', pos_ + lineScanned_);
    if (end < 0) {
        lineScanned_ = buffer_.size() - pos_;
        // Fails as soon as the unfinished line is over the limit, so a line that never ends cannot
        // grow the buffer without bound.
        if (buffer_.size() - pos_ > limit)
            return fail(tooLongStatus, QStringLiteral("line too long"));
        return false;
    }
    lineScanned_ = 0;
    if (end - pos_ > limit)
        return fail(tooLongStatus, QStringLiteral("line too long"));
    qsizetype length = end - pos_;
    // A bare LF ends a line just as CRLF does.
    if (length > 0 && buffer_.at(end - 1) == '\r')
        --length;
    line = buffer_.mid(pos_, length);
    pos_ = end + 1;
    // One CR before the LF has been cut off, so any left is inside the line: both "a\rb" and
    // "a\r\r\n" end in 400.
    if (line.contains('\r'))
        return fail(400, QStringLiteral("stray carriage return"));
    return true;
}

bool HttpRequestParser::readRequestLine()
{
    // Blank lines before a request are tolerated (clients add them after a body).
    while (pos_ < buffer_.size() && (buffer_.at(pos_) == '\r' || buffer_.at(pos_) == '\n')) {
        if (buffer_.at(pos_) == '\r' && pos_ + 1 < buffer_.size() && buffer_.at(pos_ + 1) != '\n')
            return fail(400, QStringLiteral("stray carriage return"));
        // The byte that decides whether this CR belongs to a blank line is not here yet. pos_
        // stays on it, so the next feed looks at it again.
        if (buffer_.at(pos_) == '\r' && pos_ + 1 >= buffer_.size())
            return false;
        ++pos_;
    }
    if (pos_ >= buffer_.size())
        return false;
    started_ = true;
    const qsizetype before = pos_;
    QByteArray line;
    if (!takeLine(line, limits_.maxHeaderBytes, 414))
        return false;
    // Line endings count too: "GET / HTTP/1.1" with CRLF adds 16.
    headerBytes_ += pos_ - before;

    // Splitting at the outermost spaces leaves any extra space in the target, where the character
    // check refuses it: "GET /a b HTTP/1.1" yields the target "/a b" and a 400.
    const auto firstSpace = line.indexOf(' ');
    const auto lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace == firstSpace)
        return fail(400, QStringLiteral("malformed request line"));
    QByteArray method = line.left(firstSpace);
    QByteArray target = line.mid(firstSpace + 1, lastSpace - firstSpace - 1);
    QByteArray version = line.mid(lastSpace + 1);
    if (!isHttpToken(method))
        return fail(400, QStringLiteral("malformed method"));
    if (target.isEmpty())
        return fail(400, QStringLiteral("empty target"));
    for (char c : target) {
        if (!isTargetChar(c))
            return fail(400, QStringLiteral("malformed target"));
    }
    // Full URLs and host:port targets are refused here, so path() starts with "/" except for the
    // lone "*".
    if (target.at(0) != '/' && target != "*")
        return fail(400, QStringLiteral("target is not a path"));
    // A well-formed version that is not spoken here, such as "HTTP/2.0", gets 505; "HTTP/2" or
    // "http/1.1" does not fit the pattern and gets 400.
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        const bool looksLikeHttp = version.size() == 8 && version.startsWith("HTTP/") &&
                                   std::isdigit(static_cast<unsigned char>(version.at(5))) &&
                                   version.at(6) == '.' &&
                                   std::isdigit(static_cast<unsigned char>(version.at(7)));
        return fail(looksLikeHttp ? 505 : 400, QStringLiteral("unsupported version"));
    }
    request_.method = std::move(method);
    request_.target = std::move(target);
    request_.version = std::move(version);
    state_ = State::headers;
    return true;
}

bool HttpRequestParser::readHeaderLine()
{
    const qsizetype before = pos_;
    QByteArray line;
    // The request line and all headers draw on one budget, so each line may use only what is left
    // of it.
    if (!takeLine(line, limits_.maxHeaderBytes - headerBytes_, 431))
        return false;
    headerBytes_ += pos_ - before;
    // takeLine() leaves the LF out of its limit, so a line that just fits can put the total one
    // byte over.
    if (headerBytes_ > limits_.maxHeaderBytes)
        return fail(431, QStringLiteral("headers too large"));
    if (line.isEmpty())
        return startBody();
    if (line.at(0) == ' ' || line.at(0) == '\t')
        return fail(400, QStringLiteral("folded header line"));
    const auto colon = line.indexOf(':');
    if (colon <= 0)
        return fail(400, QStringLiteral("malformed header"));
    QByteArray name = line.left(colon);
    // Also refuses a space between name and colon, as in "Host : x".
    if (!isHttpToken(name))
        return fail(400, QStringLiteral("malformed header name"));
    QByteArray value = line.mid(colon + 1).trimmed();
    if (!isFieldValue(value))
        return fail(400, QStringLiteral("malformed header value"));
    if (request_.headers.size() >= limits_.maxHeaderCount)
        return fail(431, QStringLiteral("too many headers"));
    request_.headers.add(std::move(name), std::move(value));
    return true;
}

bool HttpRequestParser::startBody()
{
    const auto& headers = request_.headers;
    // values() rather than value(), because repeats have to be seen and answered here, not thrown.
    const auto encodings = headers.values("Transfer-Encoding");
    const auto lengths = headers.values("Content-Length");
    for (const auto& expect : headers.values("Expect")) {
        if (expect.compare("100-continue", Qt::CaseInsensitive) == 0)
            expectsContinue_ = true;
    }
    if (!encodings.isEmpty()) {
        // Both framings at once is how requests get smuggled past proxies.
        if (!lengths.isEmpty())
            return fail(400, QStringLiteral("both Content-Length and Transfer-Encoding"));
        // Only a single, plain "chunked" passes; "gzip, chunked" or a second Transfer-Encoding
        // header ends in 501.
        if (encodings.size() != 1 || encodings.first().compare("chunked", Qt::CaseInsensitive) != 0)
            return fail(501, QStringLiteral("unsupported transfer coding"));
        state_ = State::chunkSize;
        return true;
    }
    if (!lengths.isEmpty()) {
        qint64 length = 0;
        // Repeats are allowed only when their text is identical: "5" twice is fine, "5" with "05"
        // is a 400, and so is the list "5, 5" in one header.
        for (const auto& text : lengths) {
            qint64 each = 0;
            if (!parseDecimal(text, each) || (text != lengths.first()))
                return fail(400, QStringLiteral("malformed Content-Length"));
            length = each;
        }
        if (length > limits_.maxBodyBytes)
            return fail(413, QStringLiteral("body too large"));
        remaining_ = length;
        // A length of 0 takes this way too: the next step takes no bytes and finishes.
        state_ = State::body;
        return true;
    }
    // With neither framing header there is no body, and the bytes that follow belong to the next
    // request.
    finish();
    return false;
}

bool HttpRequestParser::takeBodyBytes()
{
    // With 10 bytes buffered and 4 remaining, 4 are taken and 6 stay for whatever comes next.
    const qint64 take = std::min<qint64>(buffer_.size() - pos_, remaining_);
    request_.body.append(buffer_.constData() + pos_, take);
    pos_ += take;
    remaining_ -= take;
    return remaining_ == 0;
}

bool HttpRequestParser::readBody()
{
    if (!takeBodyBytes())
        return false;
    // The body is here in full, so there is no go-ahead left to send.
    expectsContinue_ = false;
    finish();
    return false;
}

bool HttpRequestParser::readChunkSize()
{
    QByteArray line;
    if (!takeLine(line, kChunkLineLimit, 400))
        return false;
    const auto extension = line.indexOf(';');
    QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    // 15 hex digits reach at most 2^60 - 1, which fits in qint64. Leading zeros count towards the
    // 15. "1a" is read as 1 * 16 + 10 = 26.
    if (digits.isEmpty() || digits.size() > 15)
        return fail(400, QStringLiteral("malformed chunk size"));
    qint64 size = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return fail(400, QStringLiteral("malformed chunk size"));
        size = size * 16 + digit;
    }
    // The limit holds for all chunks together: with a limit of 10 and 7 bytes held, a chunk of 3
    // passes and one of 4 is refused before its data is read. Subtracting avoids a sum that could
    // overflow.
    if (size > limits_.maxBodyBytes - request_.body.size())
        return fail(413, QStringLiteral("body too large"));
    if (size == 0) {
        state_ = State::trailers;
        return true;
    }
    remaining_ = size;
    state_ = State::chunkData;
    return true;
}

bool HttpRequestParser::readChunkData()
{
    if (!takeBodyBytes())
        return false;
    state_ = State::chunkDataEnd;
    return true;
}

bool HttpRequestParser::readChunkDataEnd()
{
    QByteArray line;
    // With a limit of 2, three bytes without an LF fail at once instead of waiting for a line end.
    if (!takeLine(line, 2, 400))
        return false;
    if (!line.isEmpty())
        return fail(400, QStringLiteral("chunk not followed by a line end"));
    state_ = State::chunkSize;
    return true;
}

bool HttpRequestParser::readTrailer()
{
    // Trailer fields are read past and dropped; nothing here relies on them.
    const qsizetype before = pos_;
    QByteArray line;
    // Trailers use up the rest of the header budget, so an endless run of them ends in 431.
    if (!takeLine(line, limits_.maxHeaderBytes - headerBytes_, 431))
        return false;
    headerBytes_ += pos_ - before;
    if (line.isEmpty()) {
        expectsContinue_ = false;
        finish();
        return false;
    }
    if (line.indexOf(':') <= 0)
        return fail(400, QStringLiteral("malformed trailer"));
    return true;
}

bool HttpRequestParser::fail(int status, QString text)
{
    // The false returned below lets readers write "return fail(...)" and stops the loop in feed(),
    // which then discards the partial request.
    state_ = State::failed;
    status_ = Status::failed;
    errorStatus_ = status;
    errorText_ = std::move(text);
    return false;
}

void HttpRequestParser::finish()
{
    state_ = State::done;
    status_ = Status::complete;
}

}  // namespace tillora
