// The customer picker's list work, widget-free: one keystroke's filter over
// 10,000 merged customers (names, and phones in the three digit scripts),
// and the merge of 10,000 server customers with 1,000 made on this till.
// Median and 99th percentile, with the core count beside them.
#include <thread>

#include <QCoreApplication>

#include "latency_counters.h"
#include "ui/screens/customer_entry.h"

namespace {

// A number written in ASCII, Arabic-Indic or Eastern Arabic-Indic digits,
// with or without the country code.
QString phoneOf(int i)
{
    QString number = QStringLiteral("07%1").arg(700000000 + i * 37, 9, 10, QLatin1Char('0')).left(11);
    if (i % 4 == 1)
        number = QStringLiteral("+964 ") + number.mid(1);
    const int script = i % 3;
    if (script == 0)
        return number;
    const char16_t zero = script == 1 ? 0x0660 : 0x06F0;
    for (QChar& c : number) {
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(zero + (c.unicode() - u'0')));
    }
    return number;
}

tillora::Json serverCustomers(int count)
{
    tillora::Json list = tillora::Json::array();
    for (int i = 1; i <= count; ++i) {
        const std::string name = i % 2 ? "Customer " + std::to_string(i) : "زبون " + std::to_string(i);
        list.push_back(tillora::Json{{"id", i},
                                     {"name", name},
                                     {"phone", tillora::toUtf8(phoneOf(i))},
                                     {"address", "Street " + std::to_string(i % 97)}});
    }
    return list;
}

std::vector<tillora::CustomerRow> localRows(int count, int serverCount)
{
    std::vector<tillora::CustomerRow> rows;
    for (int i = 0; i < count; ++i) {
        tillora::CustomerRow row;
        row.uuid = QStringLiteral("5b1d7c9e-0f6a-4e59-9d0e-%1").arg(i, 12, 10, QLatin1Char('0'));
        row.name = QStringLiteral("Local %1").arg(i);
        // One in ten is a server customer typed again; one in five has been pushed.
        row.phone = i % 10 == 0 ? phoneOf(i + 1) : phoneOf(serverCount + i + 1);
        if (i % 5 == 0)
            row.serverId = serverCount + 1000 + i;
        rows.push_back(row);
    }
    return rows;
}

void BM_CustomerPickerKeystrokeFilter(benchmark::State& state)
{
    const std::vector<tillora::CustomerEntry> entries = tillora::mergeCustomerEntries(serverCustomers(10000), {});
    // Typing a name, then a number in Arabic-Indic digits, one key at a time.
    const QString typed[] = {QStringLiteral("c"),         QStringLiteral("cu"),        QStringLiteral("cus"),
                             QStringLiteral("custo"),     QStringLiteral("customer 9"), QStringLiteral("زب"),
                             QStringLiteral("٠"),         QStringLiteral("٠٧"),        QStringLiteral("٠٧٧"),
                             QStringLiteral("٠٧٧٠٠"),     QStringLiteral("٠٧٧٠٠٠١٢"),  QStringLiteral("+964 770 000 12")};
    tillora::bench::LatencyCounters latency;
    std::size_t next = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        latency.start();
        const auto passing = tillora::filterCustomerEntries(entries, typed[next]);
        latency.stop();
        shown += passing.size();
        benchmark::DoNotOptimize(passing.data());
        next = (next + 1) % std::size(typed);
    }
    latency.report(state);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["entries"] = double(entries.size());
    state.counters["shown_per_key"] = double(shown) / double(state.iterations());
}
BENCHMARK(BM_CustomerPickerKeystrokeFilter)->Unit(benchmark::kMicrosecond)->Iterations(1200);

void BM_CustomerPickerMerge(benchmark::State& state)
{
    const tillora::Json server = serverCustomers(10000);
    const std::vector<tillora::CustomerRow> local = localRows(1000, 10000);
    tillora::bench::LatencyCounters latency;
    std::size_t merged = 0;
    for (auto _ : state) {
        latency.start();
        const auto entries = tillora::mergeCustomerEntries(server, local);
        latency.stop();
        merged = entries.size();
    }
    latency.report(state);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["merged"] = double(merged);
}
BENCHMARK(BM_CustomerPickerMerge)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
