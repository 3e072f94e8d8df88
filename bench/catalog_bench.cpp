// The catalog over 10,000 local products, offscreen: the screen opened with
// the list already arrived, a keystroke in the search to the repainted list,
// and a filter change, each as the UI thread's time (median and 99th
// percentile) with the core count beside them. And the UI thread's slices
// while a pull of 100 pages of 100 products goes into the table the screen
// watches: each page's transaction refreshes the list.
#include <chrono>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "async/clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/products_table.h"
#include "data/pos/currency_precision.h"
#include "data/repositories/product_repository.h"
#include "data/repositories/repository_providers.h"
#include "latency_counters.h"
#include "support/run_task.h"
#include "ui/admin/catalog/catalog_list.h"
#include "ui/admin/catalog/catalog_screen.h"
#include "ui/theme.h"

using namespace tillora;

namespace {

constexpr int kProducts = 10000;

// Times every event the UI thread handles at the top level while recording.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!recording || depth_ > 0) {
            ++depth_;
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        ++depth_;
        const auto begin = std::chrono::steady_clock::now();
        const bool handled = QApplication::notify(receiver, event);
        slices.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
        --depth_;
        return handled;
    }

    bool recording = false;
    std::vector<double> slices;

private:
    int depth_ = 0;
};

TimedApplication* timedApp()
{
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

DatabaseLocation benchLocation(const QTemporaryDir& dir)
{
    const QString folder = dir.path();
    return DatabaseLocation{.restaurantCode = QStringLiteral("bench"), .folder = [folder] { return folder; }};
}

// Products as pulls leave them: names as translations, a SKU, a thumbnail
// address that is never fetched here (no http), every tenth inactive and
// every 50th pending.
void seedProducts(const AppDatabase& db)
{
    test::runTask(db.sql().transaction([](sql::SqlSession& s) {
        const QDateTime now = Clock::current().now();
        for (int i = 0; i < kProducts; ++i)
            productsTable.insert(
                s, ProductsCompanion{
                       .uuid = newId(),
                       .serverId = std::optional<qint64>(i + 1),
                       .name = QStringLiteral(R"({"en":"Product %1","ar":"منتج %1"})").arg(i + 1),
                       .sku = std::optional<QString>(QStringLiteral("SKU-%1").arg(i + 1)),
                       .price = 4.5 + (i % 17),
                       .isActive = i % 10 != 0,
                       .thumbnailUrl = std::optional<QString>(QStringLiteral("none:%1").arg(i)),
                       .updatedAtLocal = now,
                       .syncStatus = i % 50 == 0 ? SyncStatus::pendingPush : SyncStatus::synced});
    }));
}

struct Catalog {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(openConnection(benchLocation(dir)));
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>(
        std::vector<state::Override>{appDatabaseProvider.overrideWithValue(db),
                                     currencyPrecisionProvider.overrideWithValue(2)});
    // Keeps the list arrived while screens come and go.
    state::Subscription keep = container->listen(productListProvider, [](const auto*, const auto&) {});

    ~Catalog()
    {
        keep = {};
        container.reset();
        test::runTask(db->close());
    }
    void waitForList(std::size_t size)
    {
        while (true) {
            const auto value = container->read(productListProvider);
            if (value.hasValue() && value.sharedValue()->size() == size)
                return;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
    }
};

std::unique_ptr<CatalogScreen> openScreen(state::Container& container)
{
    auto screen = std::make_unique<CatalogScreen>(container);
    screen->resize(1280, 800);
    screen->show();
    screen->list()->viewport()->repaint();
    return screen;
}

void BM_CatalogOpenedWithTheListArrived(benchmark::State& state)
{
    Catalog catalog;
    seedProducts(*catalog.db);
    catalog.waitForList(kProducts);
    bench::LatencyCounters latency;
    for (auto _ : state) {
        latency.start();
        auto screen = openScreen(*catalog.container);
        latency.stop();
        state.PauseTiming();
        screen.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    latency.report(state);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_CatalogOpenedWithTheListArrived)->Unit(benchmark::kMicrosecond)->Iterations(60);

// Opens the catalog and times `step` (its argument counts the iterations)
// up to the list repainted.
template <class Step>
void timeToRepaintedList(benchmark::State& state, Step step)
{
    Catalog catalog;
    seedProducts(*catalog.db);
    catalog.waitForList(kProducts);
    auto screen = openScreen(*catalog.container);
    bench::LatencyCounters latency;
    size_t next = 0;
    for (auto _ : state) {
        latency.start();
        step(*screen, next++);
        screen->list()->viewport()->repaint();
        latency.stop();
    }
    latency.report(state);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_CatalogKeystrokeToRepaintedList(benchmark::State& state)
{
    // Narrowing and widening again: "1", "12", "123", then back to all.
    timeToRepaintedList(state, [](CatalogScreen& screen, size_t n) {
        const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Backspace, Qt::Key_Backspace,
                                Qt::Key_Backspace};
        QTest::keyClick(screen.searchField(), keys[n % std::size(keys)]);
    });
}
BENCHMARK(BM_CatalogKeystrokeToRepaintedList)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_CatalogFilterChangeToRepaintedList(benchmark::State& state)
{
    timeToRepaintedList(state, [](CatalogScreen& screen, size_t n) {
        const StatusFilter statuses[] = {StatusFilter::inactive, StatusFilter::active, StatusFilter::all};
        screen.onStatusChanged(statuses[n % std::size(statuses)]);
    });
}
BENCHMARK(BM_CatalogFilterChangeToRepaintedList)->Unit(benchmark::kMicrosecond)->Iterations(600);

std::vector<std::vector<Json>> hundredPages()
{
    std::vector<std::vector<Json>> pages(100);
    for (int page = 0; page < 100; ++page) {
        for (int i = 0; i < 100; ++i) {
            const int id = page * 100 + i + 1;
            pages[size_t(page)].push_back(Json{{"id", id},
                                               {"uuid", toUtf8(newId())},
                                               {"name", "Product " + std::to_string(id)},
                                               {"price", "4.50"},
                                               {"sku", "SKU-" + std::to_string(id)},
                                               {"updated_at", "2025-01-01T10:00:00.000000Z"}});
        }
    }
    return pages;
}

QCoro::Task<> applyPages(const ProductRepository* repository, std::vector<std::vector<Json>> pages)
{
    // As the pull does: one page after the other, each in one transaction.
    for (auto& page : pages)
        co_await repository->upsertPageFromServer(std::move(page));
}

// The UI thread's slices (each event it handled) while 10,000 products are
// pulled into the empty table under an open catalog; "refreshes" is how many
// times the list arrived anew.
void BM_CatalogDuringALongPull(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Catalog catalog;
        catalog.waitForList(0);
        auto screen = openScreen(*catalog.container);
        int refreshes = 0;
        const state::Subscription counting =
            catalog.container->listen(productListProvider, [&refreshes](const auto*, const auto&) { ++refreshes; });
        const ProductRepository repository(catalog.db);
        timedApp()->slices.clear();
        timedApp()->recording = true;
        state.ResumeTiming();
        test::runTask(applyPages(&repository, hundredPages()), std::chrono::minutes(10));
        catalog.waitForList(kProducts);
        state.PauseTiming();
        timedApp()->recording = false;
        std::vector<double> slices = timedApp()->slices;
        std::sort(slices.begin(), slices.end());
        if (!slices.empty()) {
            auto at = [&](double q) { return slices[std::min(slices.size() - 1, std::size_t(q * slices.size()))]; };
            state.counters["slice_p50_us"] = at(0.50);
            state.counters["slice_p99_us"] = at(0.99);
            state.counters["slice_max_us"] = slices.back();
            state.counters["slices_over_16ms"] =
                double(std::count_if(slices.begin(), slices.end(), [](double us) { return us > 16000; }));
        }
        state.counters["refreshes"] = refreshes;
        state.counters["shown"] = double(screen->shownProducts().size());
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_CatalogDuringALongPull)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    applyTilloraTheme(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
