#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/http_server.h"
#include "support/raw_http_client.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILLORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TILLORA_ASAN 1
#endif

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

// Starts measuring the peak anew from what the process holds now.
bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

// Hostile clients on plain sockets in a thread of their own, so that what
// the process gains is the server's: each sends its bytes and then holds the
// connection without finishing the request. Bounded in bytes and time; each
// client stops when the server refuses or closes it.
class HostileClients {
public:
    struct Plan {
        QByteArray head;
        qint64 bodyBytes;
    };

    HostileClients(quint16 port, std::vector<Plan> plans)
        : sender_([this, port, plans = std::move(plans)] {
              // Connecting here too: the server accepts on the test's thread.
              connectAll(port, plans);
              sendAll();
          })
    {
    }

    ~HostileClients()
    {
        sender_.join();
        for (const auto& client : clients_)
            ::close(client.fd);
    }

    bool doneSending() const { return done_; }
    int refused() const { return refused_; }
    int connected() const { return connected_; }

private:
    struct Client {
        int fd;
        QByteArray head;
        qint64 bodyLeft;
        bool finished = false;
    };

    void connectAll(quint16 port, const std::vector<Plan>& plans)
    {
        for (const Plan& plan : plans) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                continue;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            clients_.push_back({fd, plan.head, plan.bodyBytes});
        }
        connected_ = static_cast<int>(clients_.size());
    }

    void sendAll()
    {
        static const QByteArray filler(64 * 1024, 'x');
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        std::size_t open = clients_.size();
        while (open > 0 && std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> waiting;
            for (const auto& client : clients_) {
                if (!client.finished)
                    waiting.push_back({client.fd, POLLOUT, 0});
            }
            if (::poll(waiting.data(), waiting.size(), 100) < 0)
                break;
            for (auto& client : clients_) {
                if (client.finished)
                    continue;
                const QByteArray& bytes = client.head.isEmpty() ? filler : client.head;
                const qint64 size = client.head.isEmpty() ? std::min<qint64>(filler.size(), client.bodyLeft)
                                                          : client.head.size();
                const ssize_t sent = ::send(client.fd, bytes.constData(), size, MSG_NOSIGNAL);
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    continue;
                if (sent <= 0) {
                    // Refused: the server answered and closed.
                    client.finished = true;
                    ++refused_;
                    --open;
                    continue;
                }
                if (!client.head.isEmpty())
                    client.head.remove(0, sent);
                else
                    client.bodyLeft -= sent;
                if (client.head.isEmpty() && client.bodyLeft <= 0) {
                    client.finished = true;
                    --open;
                }
            }
        }
        done_ = true;
    }

    std::vector<Client> clients_;  // the sending thread's alone until it ends
    std::atomic<bool> done_ = false;
    std::atomic<int> refused_ = 0;
    std::atomic<int> connected_ = 0;
    std::thread sender_;  // last: it starts at once and uses the members above
};

QCoro::Task<HttpResponse> answer(HttpRequest request)
{
    co_return HttpResponse::json(200, "{\"path\":\"" + request.path() + "\"}");
}

}  // namespace

TEST(HttpServerLoad, ManyHeldRequestsStayWithinTheCapsAndANormalRequestIsStillAnswered)
{
    HttpServerOptions options;
    options.maxConnections = 100;
    options.maxHeldRequestBytes = 16 * 1024 * 1024;
    options.limits.maxBodyBytes = 8 * 1024 * 1024;
    HttpServer server(answer, options);
    ASSERT_TRUE(server.listen());

    // 40 bodies of 8 MiB each sending 4 MiB and stopping, 20 header blocks
    // that never end: 160 MiB offered, which once cost twice that in memory.
    std::vector<HostileClients::Plan> plans;
    for (int i = 0; i < 40; ++i)
        plans.push_back({"POST /upload HTTP/1.1\r\nContent-Length: 8388608\r\n\r\n", 4 * 1024 * 1024});
    for (int i = 0; i < 20; ++i)
        plans.push_back({"GET /slow HTTP/1.1\r\nX-Slow: " + QByteArray(32 * 1024, 's'), 0});

    {
        // The code paths run once before measuring, so their first use of
        // memory is not counted as the load's.
        HostileClients warmUp(server.port(), {{"POST /upload HTTP/1.1\r\nContent-Length: 8388608\r\n\r\n", 1 << 10}});
        ASSERT_TRUE(waitUntil([&] { return warmUp.doneSending(); }, 30s));
        RawHttpClient normal(server.port());
        normal.send("GET /health HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(normal.readReply(30s));
    }
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 30s));
    ASSERT_TRUE(resetPeakMemory());
    const qint64 before = statusKiB("VmRSS");
    ASSERT_GT(before, 0);
    qint64 mostHeld = 0;
    {
        HostileClients hostile(server.port(), plans);
        ASSERT_TRUE(waitUntil(
            [&] {
                mostHeld = std::max(mostHeld, server.heldRequestBytes());
                return hostile.doneSending();
            },
            90s));
        // Lets the server read what is still on its way.
        QCoreApplication::processEvents();
        mostHeld = std::max(mostHeld, server.heldRequestBytes());

        ASSERT_EQ(hostile.connected(), 60);
        EXPECT_GT(hostile.refused(), 0);  // the shared cap was reached
        EXPECT_GT(server.connectionsMidRequest(), 10);
        EXPECT_LE(mostHeld, options.maxHeldRequestBytes);

        RawHttpClient normal(server.port());
        normal.send("GET /health HTTP/1.1\r\n\r\n");
        const auto reply = normal.readReply(30s);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, "{\"path\":\"/health\"}");
    }
    const qint64 peakGrowthKiB = statusKiB("VmHWM") - before;
#ifndef TILLORA_ASAN
    // Twice the cap leaves room for the allocator's slack as bodies grow, and
    // for the buffers and bookkeeping of 60 connections; unbounded, the
    // offered 160 MiB would all be held. (Under the address sanitizer freed
    // memory is kept in quarantine, so the process's size says nothing.)
    EXPECT_LT(peakGrowthKiB, (2 * options.maxHeldRequestBytes + 24 * 1024 * 1024) / 1024);
#endif
    std::cout << "peak growth " << peakGrowthKiB / 1024 << " MiB, most held " << mostHeld / (1024 * 1024)
              << " MiB\n";
}
