/*
 * Feeds raw bytes to HttpRequestParser and checks the requests, statuses and byte counts that come
 * out. Most tests of whole inputs go through parseAll, which cuts the bytes into pieces and
 * collects finished requests until the input ends or the parser fails. The others drive a parser
 * by hand to look at its state between feeds. In both cases a complete request is taken with
 * takeRequest before parsing goes on.
 */
#include <gtest/gtest.h>

#include "http/http_request_parser.h"

using namespace tillora;
using Status = HttpRequestParser::Status;

namespace {

struct Outcome {
    Status status;
    // Stays 0 unless the parse failed.
    int errorStatus = 0;
    QList<HttpRequest> requests;
};

// Feeds `bytes` in pieces of `piece` bytes (0: all at once), taking every
// complete request on the way.
Outcome parseAll(const QByteArray& bytes, qsizetype piece = 0, HttpParseLimits limits = {})
{
    HttpRequestParser parser(limits);
    Outcome out{Status::needMore};
    // At least 1, so the step is positive even for empty input.
    const qsizetype step = piece == 0 ? std::max<qsizetype>(bytes.size(), 1) : piece;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        Status status = parser.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        // One piece can finish several requests. After a request is taken, feeding nothing makes
        // the parser go on with the bytes it still holds, until it needs more or fails.
        while (status == Status::complete) {
            out.requests.append(parser.takeRequest());
            status = parser.feed({});
        }
        out.status = status;
        if (status == Status::failed) {
            out.errorStatus = parser.errorStatus();
            break;
        }
    }
    return out;
}

}  // namespace

TEST(HttpRequestParserTest, ReadsRequestsWhateverThePiecesTheyArriveIn)
{
    // Three requests back to back: one with a length, one in chunks with a chunk extension and a
    // trailer, and one that follows a stray empty line and ends its lines with a bare line feed.
    const QByteArray bytes =
        "POST /api/v1/orders?page=2 HTTP/1.1\r\nHost: till\r\nContent-Length: 11\r\n\r\nhello world"
        "PUT /chunked HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5;note=x\r\nhello\r\n6\r\n world\r\n0\r\n"
        "Trailer-Field: dropped\r\n\r\n"
        "\r\nGET /last HTTP/1.0\n\n";
    for (qsizetype piece : {0, 1, 2, 3, 7, 64}) {
        SCOPED_TRACE(piece);
        const Outcome out = parseAll(bytes, piece);
        ASSERT_EQ(out.requests.size(), 3);
        // After the third request is taken nothing is left over, so the parser waits for another.
        EXPECT_EQ(out.status, Status::needMore);
        EXPECT_EQ(out.requests[0].method, "POST");
        EXPECT_EQ(out.requests[0].path(), "/api/v1/orders");
        EXPECT_EQ(out.requests[0].query(), "page=2");
        EXPECT_EQ(out.requests[0].body, "hello world");
        // The chunks of 5 and 6 bytes join into the same 11 bytes as the first body, without the
        // extension or the framing.
        EXPECT_EQ(out.requests[1].body, "hello world");
        EXPECT_FALSE(out.requests[1].headers.contains("Trailer-Field"));
        EXPECT_EQ(out.requests[2].target, "/last");
        EXPECT_EQ(out.requests[2].version, "HTTP/1.0");
        // HTTP/1.0 closes by default, and this request has no Connection header asking otherwise.
        EXPECT_FALSE(out.requests[2].wantsKeepAlive());
    }
}

TEST(HttpRequestParserTest, KeepsTargetAndDuplicateHeadersAsSent)
{
    const Outcome out = parseAll(
        "GET /edge/v1/../staff/%2F%41?q=a%20b&q=+c HTTP/1.1\r\nX-Staff-Session: one\r\n"
        "x-staff-session:   two  \r\nConnection: keep-alive, Close\r\n\r\n");
    ASSERT_EQ(out.requests.size(), 1);
    const HttpRequest& request = out.requests[0];
    EXPECT_EQ(request.path(), "/edge/v1/../staff/%2F%41");
    // Names match whatever their case, values lose the blanks around them, and duplicates keep the
    // order they were sent in.
    EXPECT_EQ(request.headers.values("X-STAFF-SESSION"), (QList<QByteArray>{"one", "two"}));
    // Asking for a single value throws when there are two, rather than picking one of them.
    EXPECT_THROW((void)request.headers.value("x-staff-session"), DuplicateHeaderError);
    // The close option counts anywhere in the list and in any case, even after keep-alive.
    EXPECT_FALSE(request.wantsKeepAlive());
    const auto items = request.queryItems();
    ASSERT_EQ(items.size(), 2);
    // Query values are decoded, both %20 and a plus sign to a space, while the path above stays as
    // sent.
    EXPECT_EQ(items[0].second, QStringLiteral("a b"));
    EXPECT_EQ(items[1].second, QStringLiteral(" c"));
}

TEST(HttpRequestParserTest, RefusesMalformedRequestsWithTheRightStatus)
{
    // Small caps let short inputs cross them. A declared length of 11 is over the body cap of 10
    // before any body byte arrives, and chunks of 6 and 5 are refused at the second size line,
    // since 6 + 5 = 11. The last two cases never end their line, so the cap has to act on an
    // unfinished line too.
    HttpParseLimits small;
    small.maxHeaderBytes = 200;
    small.maxHeaderCount = 3;
    small.maxBodyBytes = 10;
    const struct {
        const char* name;
        QByteArray bytes;
        int status;
    } cases[] = {
        {"no version", "GET /\r\n\r\n", 400},
        {"lower-case junk", "get / http/1.1\r\n\r\n", 400},
        {"binary", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n", 14), 400},
        {"space in target", "GET /a b HTTP/1.1\r\n\r\n", 400},
        {"control in target", "GET /a\x01 HTTP/1.1\r\n\r\n", 400},
        {"target not a path", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
        {"future version", "GET / HTTP/2.0\r\n\r\n", 505},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
        {"nul in value", QByteArray("GET / HTTP/1.1\r\nA: b\0c\r\n\r\n", 26), 400},
        {"bare carriage return", "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", 400},
        {"both framings", "POST / HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"other coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nab", 400},
        {"length over cap", "POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", 413},
        {"chunks over cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n5\r\n", 413},
        {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"chunk without end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n", 400},
        {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 431},
        {"headers too large", "GET / HTTP/1.1\r\nA: " + QByteArray(300, 'a'), 431},
        {"request line too long", "GET /" + QByteArray(300, 'a'), 414},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status must be the same whether the bytes come all at once or one by one, so it
        // cannot depend on how much the parser sees ahead.
        for (qsizetype piece : {0, 1}) {
            const Outcome out = parseAll(c.bytes, piece, small);
            EXPECT_EQ(out.status, Status::failed);
            EXPECT_EQ(out.errorStatus, c.status);
        }
    }
}

TEST(HttpRequestParserTest, TellsHeadersDoneAndContinueWanted)
{
    HttpRequestParser parser;
    EXPECT_FALSE(parser.requestStarted());
    // An empty line ahead of a request is skipped and does not count as its start.
    parser.feed("\r\n");
    EXPECT_FALSE(parser.requestStarted());
    parser.feed("POST /up HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n");
    EXPECT_TRUE(parser.requestStarted());
    EXPECT_FALSE(parser.headersComplete());
    // This empty line ends the headers, but the three body bytes are still due, so the request is
    // not complete.
    EXPECT_EQ(parser.feed("\r\n"), Status::needMore);
    EXPECT_TRUE(parser.headersComplete());
    EXPECT_TRUE(parser.expectsContinue());
    EXPECT_EQ(parser.feed("abc"), Status::complete);
    EXPECT_EQ(parser.takeRequest().body, "abc");
}

TEST(HttpRequestParserTest, HoldsEachBodyByteOnceWhileTheBodyArrives)
{
    HttpParseLimits limits;
    limits.maxBodyBytes = 4 * 1024 * 1024;
    // 64 KiB is 10000 in hexadecimal, the chunk size written below.
    const QByteArray piece(64 * 1024, 'b');
    for (const QByteArray& head : {QByteArray("POST /up HTTP/1.1\r\nContent-Length: 4194304\r\n\r\n"),
                                  QByteArray("POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")}) {
        const bool chunked = head.contains("chunked");
        SCOPED_TRACE(chunked ? "chunked" : "content length");
        HttpRequestParser parser(limits);
        ASSERT_EQ(parser.feed(head), Status::needMore);
        qint64 body = 0;
        // 32 pieces make 2 MiB, half of the declared length and of the cap, so neither form
        // completes or fails in the loop.
        for (int i = 0; i < 32; ++i) {
            const QByteArray bytes = chunked ? "10000\r\n" + piece + "\r\n" : piece;
            ASSERT_EQ(parser.feed(bytes), Status::needMore);
            body += piece.size();
            // Nothing waits in the input buffer: body bytes have moved straight into the body.
            EXPECT_EQ(parser.bufferedBytes(), 0);
            // The count is the head plus the body so far. Chunk size lines and line ends are not
            // part of it.
            EXPECT_EQ(parser.heldBytes(), head.size() + body);
        }
    }
}

TEST(HttpRequestParserTest, ARefusedRequestLetsGoOfItsBytes)
{
    HttpParseLimits limits;
    limits.maxBodyBytes = 1024;
    HttpRequestParser parser(limits);
    // 200 in hexadecimal is 512, so this chunk fills half of the 1024-byte cap.
    parser.feed("POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n200\r\n" + QByteArray(512, 'a') + "\r\n");
    EXPECT_GT(parser.heldBytes(), 512);
    // 201 in hexadecimal is 513, and 512 + 513 = 1025 is one byte over, so the size line alone is
    // refused.
    EXPECT_EQ(parser.feed("201\r\n"), Status::failed);
    EXPECT_EQ(parser.errorStatus(), 413);
    EXPECT_EQ(parser.heldBytes(), 0);
}

TEST(HttpRequestParserTest, ALineTricklingInIsReadWhenItsEndComes)
{
    HttpRequestParser parser;
    const QByteArray request = "GET /slow HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'v') + "\r\n\r\n";
    // Stops one byte early: the line feed of the closing empty line is what completes the request.
    for (qsizetype i = 0; i + 1 < request.size(); ++i)
        ASSERT_EQ(parser.feed(request.sliced(i, 1)), Status::needMore) << i;
    ASSERT_EQ(parser.feed(request.sliced(request.size() - 1)), Status::complete);
    EXPECT_EQ(parser.takeRequest().headers.value("X-Long"), QByteArray(20000, 'v'));
}
