// The edge's request rate over TLS on loopback against a plain reference:
// health with keep-alive from one pinning client and from eight, and a new
// connection's handshake plus its first request; the same against nginx
// (Debian's nginx-light) serving the same body over TLS with the edge's own
// P-256 certificate. The edge runs in this process on the main thread's
// event loop, as it does in the edge role; the clients run on threads of
// their own.
//   build/bench/edge_request_bench --benchmark_repetitions=3
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "data/diagnostics.h"
#include "edge/edge_server.h"
#include "edge/edge_tls.h"
#include "pinned_tls_client.h"
#include "support/temp_support_folder.h"

namespace tillora {
namespace {

constexpr const char* kHealthPath = "/edge/v1/health";

// Something that answers health over TLS on 127.0.0.1 with the edge's pin.
struct Target {
    quint16 port = 0;
    QByteArray pin;
};

// The edge as the edge role runs it: identity, TLS material, the server on a
// port the system picks.
class InProcessEdge {
public:
    InProcessEdge()
        : identity_(EdgeIdentity::loadOrCreate()),
          tls_(EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge ") + identity_.edgeId)),
          server_(identity_, devices_, pairing_, tls_, 0, std::nullopt)
    {
        server_.start();
    }
    Target target() const { return {quint16(server_.boundPort().value_or(0)), tls_.pin.toLatin1()}; }
    const EdgeTls& tls() const { return tls_; }

private:
    test::DecidedSupportFolder support_;
    EdgeIdentity identity_;
    EdgeTls tls_;
    EdgeDeviceStore devices_;
    EdgePairing pairing_;
    EdgeServer server_;
};

// Made on first use, gone before the application object is.
std::unique_ptr<InProcessEdge> runningEdge;

InProcessEdge& edge()
{
    if (!runningEdge)
        runningEdge = std::make_unique<InProcessEdge>();
    return *runningEdge;
}

// nginx serving the edge's health body with the edge's certificate, started
// for this run and stopped at its end; nothing when it is not installed or
// does not start.
class ReferenceServer {
public:
    static ReferenceServer* get(int workers)
    {
        auto& slot = started()[workers];
        if (!slot) {
            slot.reset(new ReferenceServer(workers));
            if (!slot->running())
                reason() = slot->failure_;
        }
        return slot->running() ? slot.get() : nullptr;
    }
    // By their number of workers; cleared at the end of the run.
    static std::map<int, std::unique_ptr<ReferenceServer>>& started()
    {
        static std::map<int, std::unique_ptr<ReferenceServer>> servers;
        return servers;
    }
    static QString& reason()
    {
        static QString text;
        return text;
    }
    ~ReferenceServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }
    Target target() const { return {port_, edge().tls().pin.toLatin1()}; }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    explicit ReferenceServer(int workers)
    {
        const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (nginx.isEmpty()) {
            failure_ = QStringLiteral("nginx is not installed (scripts/setup.sh installs nginx-light): skipped");
            return;
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        const QString root = folder_.path();
        writeFile(root + QStringLiteral("/cert.pem"), edge().tls().certPem);
        writeFile(root + QStringLiteral("/key.pem"), edge().tls().keyPem);
        QByteArray body = QByteArray::fromStdString(EdgeServer::health().dump());
        const QByteArray config = "worker_processes " + (workers > 0 ? QByteArray::number(workers) : "auto") +
                                  ";\n"
                                  "daemon off;\n"
                                  "pid " + root.toUtf8() + "/nginx.pid;\n"
                                  "error_log " + root.toUtf8() + "/error.log;\n"
                                  "events { worker_connections 1024; }\n"
                                  "http {\n"
                                  "  access_log off;\n"
                                  "  keepalive_requests 100000000;\n"
                                  "  client_body_temp_path " + root.toUtf8() + "/body;\n"
                                  "  server {\n"
                                  "    listen 127.0.0.1:" + QByteArray::number(port_) + " ssl;\n"
                                  "    ssl_certificate " + root.toUtf8() + "/cert.pem;\n"
                                  "    ssl_certificate_key " + root.toUtf8() + "/key.pem;\n"
                                  "    location = /edge/v1/health {\n"
                                  "      default_type application/json;\n"
                                  "      add_header cache-control no-store;\n"
                                  "      return 200 '" + body + "';\n"
                                  "    }\n"
                                  "  }\n"
                                  "}\n";
        writeFile(root + QStringLiteral("/nginx.conf"), config);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(nginx, {QStringLiteral("-p"), root, QStringLiteral("-e"), root + QStringLiteral("/error.log"),
                               QStringLiteral("-c"), root + QStringLiteral("/nginx.conf")});
        if (!process_.waitForStarted(5000)) {
            failure_ = QStringLiteral("nginx did not start: ") + process_.errorString();
            return;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            try {
                bench::PinnedTlsClient client(port_, edge().tls().pin.toLatin1());
                if (client.get(kHealthPath) == 200)
                    return;
            } catch (const std::runtime_error&) {
                // Not listening yet.
            }
            if (process_.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        failure_ = QStringLiteral("nginx did not answer: ") + QString::fromUtf8(process_.readAll());
        process_.kill();
        process_.waitForFinished(5000);
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    QTemporaryDir folder_;
    quint16 port_ = 0;
    QProcess process_;
    QString failure_;
};

// Runs `work` on `clients` threads at once while this thread serves the
// edge's event loop; each thread's per-request latencies in microseconds.
template <class Work>
std::vector<double> runClients(int clients, Work work)
{
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<int> left{clients};
    std::atomic<bool> failed{false};
    QEventLoop loop;
    std::vector<std::thread> threads;
    for (int index = 0; index < clients; ++index) {
        threads.emplace_back([&, index] {
            try {
                work(latencies[std::size_t(index)]);
            } catch (const std::runtime_error&) {
                failed = true;
            }
            if (--left == 0)
                QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    }
    loop.exec();
    for (auto& thread : threads)
        thread.join();
    std::vector<double> all;
    if (failed)
        return all;
    for (const auto& one : latencies)
        all.insert(all.end(), one.begin(), one.end());
    return all;
}

double elapsedUs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

double quantile(std::vector<double>& samples, double q)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
}

void reportMachine(benchmark::State& state)
{
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// Keep-alive health: each client opens one connection, then sends one
// request after the other.
void keptAlive(benchmark::State& state, const Target& target)
{
    const int clients = int(state.range(0));
    constexpr int kRequestsPerClient = 2000;
    std::vector<double> all;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto samples = runClients(clients, [&](std::vector<double>& mine) {
            bench::PinnedTlsClient client(target.port, target.pin);
            mine.reserve(kRequestsPerClient);
            for (int n = 0; n < kRequestsPerClient; ++n) {
                const auto sent = std::chrono::steady_clock::now();
                if (client.get(kHealthPath) != 200)
                    throw std::runtime_error("health did not answer 200");
                mine.push_back(elapsedUs(sent));
            }
        });
        const double took = elapsedUs(start) / 1e6;
        if (samples.empty()) {
            state.SkipWithError("a client failed");
            return;
        }
        state.SetIterationTime(took);
        seconds += took;
        all.insert(all.end(), samples.begin(), samples.end());
    }
    state.counters["req_per_s"] = double(all.size()) / seconds;
    state.counters["p50_us"] = quantile(all, 0.50);
    state.counters["p99_us"] = quantile(all, 0.99);
    reportMachine(state);
}

// A new connection: TCP, the TLS handshake and the pin check, then the first
// health request.
void newConnection(benchmark::State& state, const Target& target)
{
    constexpr int kConnections = 300;
    std::vector<double> all;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto samples = runClients(1, [&](std::vector<double>& mine) {
            for (int n = 0; n < kConnections; ++n) {
                const auto began = std::chrono::steady_clock::now();
                bench::PinnedTlsClient client(target.port, target.pin);
                if (client.get(kHealthPath) != 200)
                    throw std::runtime_error("health did not answer 200");
                mine.push_back(elapsedUs(began));
            }
        });
        if (samples.empty()) {
            state.SkipWithError("a client failed");
            return;
        }
        state.SetIterationTime(elapsedUs(start) / 1e6);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    state.counters["median_us"] = quantile(all, 0.50);
    state.counters["p99_us"] = quantile(all, 0.99);
    reportMachine(state);
}

void BM_EdgeHealthKeptAlive(benchmark::State& state)
{
    keptAlive(state, edge().target());
}
BENCHMARK(BM_EdgeHealthKeptAlive)->ArgName("clients")->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NginxHealthKeptAlive(benchmark::State& state)
{
    const ReferenceServer* nginx = ReferenceServer::get(int(state.range(1)));
    if (!nginx) {
        state.SkipWithError(ReferenceServer::reason().toStdString().c_str());
        return;
    }
    keptAlive(state, nginx->target());
}
// One worker is one event loop, as the edge has; "auto" is one per core.
BENCHMARK(BM_NginxHealthKeptAlive)
    ->ArgNames({"clients", "workers"})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({8, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_EdgeNewConnection(benchmark::State& state)
{
    newConnection(state, edge().target());
}
BENCHMARK(BM_EdgeNewConnection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NginxNewConnection(benchmark::State& state)
{
    const ReferenceServer* nginx = ReferenceServer::get(1);
    if (!nginx) {
        state.SkipWithError(ReferenceServer::reason().toStdString().c_str());
        return;
    }
    newConnection(state, nginx->target());
}
BENCHMARK(BM_NginxNewConnection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tillora

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tillora::Diagnostics::init(tillora::DiagnosticsRole::edge);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tillora::ReferenceServer::started().clear();
    tillora::runningEdge.reset();
    return 0;
}
