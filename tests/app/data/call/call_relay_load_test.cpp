/*
 * Floods a running relay with call requests from one loopback address while a second address sends
 * ordinary traffic, to show that the lockout for wrong PINs falls on the source address alone. The
 * Callers work through signals and queued calls, so they advance while the test waits on them.
 * Their stored answers are checked afterwards, and then the clock is moved on to end the lockout.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include "async/manual_clock.h"
#include "data/call/call_relay_provider.h"
#include "data/sync/auth_token.h"
#include "relay_curl.h"
#include "support/reserved_port.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

const QString kFlooder = QStringLiteral("127.0.0.2");
const QString kPhone = QStringLiteral("127.0.0.1");
const QByteArray kRightPin(R"({"pin":"4821","phone":"0791234567","source":"sim"})");
const QByteArray kWrongPin(R"({"pin":"1111","phone":"0791234567","source":"sim"})");

// Requests sent one after another over fresh connections from one source
// address, all in this process's event loop; each reply's status and body
// are kept.
class Caller {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    struct Answer {
        int status = 0;
        QByteArray body;
    };

    Caller(QString source, quint16 port, std::vector<Request> requests)
        : source_(std::move(source)), port_(port), requests_(std::move(requests))
    {
        next();
    }
    bool done() const { return answers_.size() == requests_.size(); }
    const std::vector<Answer>& answers() const { return answers_; }
    const std::vector<Request>& requests() const { return requests_; }

private:
    void next()
    {
        if (done())
            return;
        socket_ = std::make_unique<QTcpSocket>();
        // Binding before connecting fixes the address the relay sees as its peer, which is what
        // tells flooder and phone apart. Port 0 lets the system pick a free one.
        socket_->bind(QHostAddress(source_), 0);
        auto* socket = socket_.get();
        // The number of answers so far doubles as the index of the request to send, which keeps
        // answers_[n] paired with requests_[n].
        const Request& request = requests_[answers_.size()];
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, request] {
            socket->write(request.method + ' ' + request.path + " HTTP/1.1\r\nHost: till\r\nContent-Length: " +
                          QByteArray::number(request.body.size()) + "\r\n\r\n" + request.body);
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { received_ += socket->readAll(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            received_ += socket->readAll();
            finishOne();
        });
        // A close by the peer is also reported as an error, but the disconnected handler finishes
        // that case. Other errors, such as a refused connection, may come without a disconnected
        // signal, so they finish the request here.
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, socket](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                finishOne();
        });
        socket->connectToHost(QHostAddress::LocalHost, port_);
    }
    void finishOne()
    {
        // One socket can report both an error and a disconnect. The first call empties socket_, so
        // a second one returns here instead of adding an extra answer.
        if (!socket_)
            return;
        Answer answer;
        const auto headEnd = received_.indexOf("\r\n\r\n");
        // In "HTTP/1.1 403 Forbidden" the prefix takes nine characters, so mid(9, 3) is "403".
        // Without a complete head the status stays 0, which fails the checks of the test below.
        if (received_.startsWith("HTTP/1.1 ") && headEnd > 0) {
            answer.status = received_.mid(9, 3).toInt();
            answer.body = received_.mid(headEnd + 4);
        }
        received_.clear();
        // This runs inside one of the socket's own signals, where deleting it at once would
        // destroy the object still emitting. deleteLater leaves that to the event loop.
        socket_.release()->deleteLater();
        answers_.push_back(std::move(answer));
        QMetaObject::invokeMethod(qApp, [this] { next(); }, Qt::QueuedConnection);
    }

    QString source_;
    quint16 port_;
    std::vector<Request> requests_;
    std::vector<Answer> answers_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray received_;
};

}  // namespace

TEST(CallRelayLoadTest, AWrongPinFloodLocksItsAddressOutWhileEveryoneElseIsAnswered)
{
    ManualClock clock;  // outlives the relay and its connections
    DecidedSupportFolder folder;
    const ReservedPort reserved;
    const quint16 port = reserved.port();
    folder.write(QStringLiteral("tillora_call_relay.json"),
                 QByteArray(R"({"port":)") + QByteArray::number(port) + R"(,"pin":"4821"})");
    auto container = std::make_unique<state::Container>();
    container->notifier(authTokenProvider)->set(QStringLiteral("tok"));
    auto relay = container->read(callRelayProvider);
    ASSERT_TRUE(waitUntil([&] { return relay->isRunning(); }));

    // The flooding host, several connections at a time, mostly wrong PINs
    // with the right one now and then; the phone on another address pings
    // and rings meanwhile.
    constexpr int kFlooders = 4;
    constexpr int kEach = 150;
    // Held by pointer because the signal handlers capture this: a growing vector may move its
    // elements, but not the Callers they point to.
    std::vector<std::unique_ptr<Caller>> flood;
    for (int i = 0; i < kFlooders; ++i) {
        std::vector<Caller::Request> requests;
        // The right PIN goes out at n = 9, 19 and so on up to 149, which makes 15 per Caller and
        // 60 of the 600 requests. A Caller waits for one reply before it sends the next request,
        // so nine wrong PINs of its own come before its first right one, and the lockout must hold
        // by then.
        for (int n = 0; n < kEach; ++n)
            requests.push_back({"POST", "/incoming-call", n % 10 == 9 ? kRightPin : kWrongPin});
        flood.push_back(std::make_unique<Caller>(kFlooder, port, std::move(requests)));
    }
    std::vector<Caller::Request> phoneRequests;
    for (int n = 0; n < 100; ++n)
        phoneRequests.push_back(n % 2 ? Caller::Request{"POST", "/incoming-call", kRightPin}
                                      : Caller::Request{"GET", "/ping", {}});
    Caller phone(kPhone, port, std::move(phoneRequests));
    const auto allDone = [&] {
        if (!phone.done())
            return false;
        for (const auto& caller : flood) {
            if (!caller->done())
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(allDone, 60s)) << "every request answered within a minute";

    int rightPinsTried = 0;
    int lockedOut = 0;
    for (const auto& caller : flood) {
        for (std::size_t n = 0; n < caller->answers().size(); ++n) {
            const auto& answer = caller->answers()[n];
            ASSERT_EQ(answer.status, 403) << "no PIN from the flooding address gets through";
            EXPECT_EQ(answer.body, QByteArray(R"({"ok":false,"error":"bad pin"})"));
            rightPinsTried += caller->requests()[n].body == kRightPin;
        }
        lockedOut += int(caller->answers().size());
    }
    EXPECT_EQ(lockedOut, kFlooders * kEach);
    EXPECT_GT(rightPinsTried, 0);
    for (std::size_t n = 0; n < phone.answers().size(); ++n) {
        const auto& answer = phone.answers()[n];
        EXPECT_EQ(answer.status, 200) << n;
        // Odd n were calls and even n were pings, in the order the requests were built above.
        EXPECT_EQ(answer.body, n % 2 ? QByteArray(R"({"ok":true})") : QByteArray(R"({"ok":true,"app":"tillora"})"));
    }

    // Nothing counted while it was locked out: its lockout runs out after
    // the first 30 s, and the right PIN is taken from it again.
    EXPECT_EQ(curlRelay(port, "POST", "/incoming-call", kRightPin, kFlooder).bytes.endsWith(R"("bad pin"})"), true);
    // The refusal just before shows that the lockout still holds, so the success that follows is
    // owed to these 30 s. Had the refused flood lengthened the lockout, the next call would fail
    // as well.
    clock.advance(30s);
    const RelayReply after = curlRelay(port, "POST", "/incoming-call", kRightPin, kFlooder);
    EXPECT_TRUE(after.bytes.endsWith(R"({"ok":true})")) << after.bytes.toStdString();
    container.reset();
}
