// Tap to line on the real register screen (offscreen): from a click on a
// product tile to the new cart line row painted, with carts of 1, 20 and 100
// lines once the tap's line shows. Time stands still on a manual clock, so
// the flush never runs while measuring: the cloud is not in the path (the
// overlay shows the line before any reply). Run by hand:
//   build/bench/register_tap_bench --benchmark_repetitions=3
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include "async/manual_clock.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/branch_store.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "latency_counters.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/cart_line_row.h"
#include "ui/pos/menu_panel.h"
#include "ui/pos/order_panel.h"
#include "ui/pos/product_tile.h"
#include "ui/pos/totals_panel.h"
#include "ui/screens/pos_screen.h"
#include "ui/theme.h"

namespace tillora {
namespace {

// Notes the first paint of a line row whose id was not on the screen before.
class NewRowPainted : public QObject {
public:
    QSet<QString> known;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto* row = qobject_cast<CartLineRow*>(watched); row && !known.contains(row->lineId()))
                painted = true;
        }
        return false;
    }
};

// A menu of `count` products at the top level, none with options.
Json flatProducts(int count)
{
    Json products = Json::array();
    for (int id = 1; id <= count; ++id)
        products.push_back({{"id", id}, {"name", "Dish " + std::to_string(id)}, {"price", 2.5 + id}});
    return products;
}

void BM_TapToLine(benchmark::State& state)
{
    const int lines = int(state.range(0));
    ManualClock clock;
    test::DecidedSupportFolder folder;
    cloud::StandinCloud cloud;
    if (!cloud.start()) {
        state.SkipWithError("the stand-in cloud did not start");
        return;
    }
    Json& viewer = cloud::viewer_state::viewer(cloud.state());
    viewer["categories"] = Json::array();
    viewer["products"] = flatProducts(lines + 1);
    auto container = std::make_unique<state::Container>(std::vector<state::Override>{
        tenantBaseUrlProvider.overrideWithValue(cloud.apiBaseUrl()),
        initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))});
    container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
    container->notifier(selectedBranchProvider)->select(1);
    {
        OverlayHost host;
        host.resize(1280, 800);
        auto* screen = new PosScreen(*container);
        host.setPage(screen);
        host.show();
        if (!test::waitUntil([&] {
                const auto& menu = container->read(posMenuProvider);
                return screen->view() == PosScreen::View::selling && menu.isData() &&
                       !screen->menuPanel()->builtTiles().empty();
            })) {
            state.SkipWithError("the register did not load");
            return;
        }
        const std::shared_ptr<PosController> controller = container->notifier(posControllerProvider);
        // The cart before the tap: lines - 1 lines, all in the cloud.
        for (int id = 2; id <= lines; ++id)
            test::runTask(controller->addItem(id));
        clock.advance(std::chrono::milliseconds(300));
        test::waitUntil([&] {
            const PosState* current = controller->current();
            return current && !current->cartUpdating && std::ssize(current->items()) == lines - 1;
        });
        QApplication::processEvents();

        ProductTile* tile = screen->menuPanel()->builtTiles().front();
        NewRowPainted watch;
        qApp->installEventFilter(&watch);
        bench::LatencyCounters latency;
        for (auto _ : state) {
            watch.known.clear();
            for (CartLineRow* row : screen->totalsPanel()->orderPanel()->rows())
                watch.known.insert(row->lineId());
            watch.painted = false;
            latency.start();
            QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
            for (int turns = 0; !watch.painted && turns < 100000; ++turns)
                QApplication::processEvents();
            latency.stop();
            if (!watch.painted) {
                state.SkipWithError("the new line was never painted");
                break;
            }
            // Not timed: the tapped line goes again (still unsent, so locally).
            state.PauseTiming();
            // Ids first: a removal redraws the rows.
            QStringList added;
            for (CartLineRow* row : screen->totalsPanel()->orderPanel()->rows()) {
                if (!watch.known.contains(row->lineId()))
                    added << row->lineId();
            }
            for (const QString& id : added)
                test::runTask(controller->removeItem(id));
            QApplication::processEvents();
            state.ResumeTiming();
        }
        qApp->removeEventFilter(&watch);
        latency.report(state);
    }
    container.reset();
}
BENCHMARK(BM_TapToLine)->Arg(1)->Arg(20)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace tillora

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TILLORA_ASSETS"))
        qputenv("TILLORA_ASSETS", TILLORA_SOURCE_ASSETS);
    QApplication app(argc, argv);
    tillora::applyTilloraTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
