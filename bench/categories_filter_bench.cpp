// A keystroke in the categories search to the repainted grid, over a menu of
// 3,000 categories: the UI thread's time, median and 99th percentile, with
// the core count beside them.
#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "data/admin/category_tree.h"
#include "latency_counters.h"
#include "ui/admin/categories/categories_screen.h"
#include "ui/admin/categories/category_grid.h"
#include "ui/theme.h"

namespace {

std::vector<tillora::Json> menuOf(int count)
{
    std::vector<tillora::Json> list;
    list.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        tillora::Json category = {{"id", i},
                                  {"name",
                                   {{"en", "Category " + std::to_string(i)},
                                    {"ar", "فئة " + std::to_string(i)}}}};
        // Ids 1 to 20 are roots and each later one hangs below one of them: 21 goes under 2, 39
        // under 20 and 40 under 1. The tree is therefore two levels deep.
        category["parent_id"] = i > 20 ? tillora::Json(i % 20 + 1) : tillora::Json(nullptr);
        list.push_back(std::move(category));
    }
    return list;
}

void BM_CategoriesKeystrokeToRepaintedGrid(benchmark::State& state)
{
    // The override hands the screen a ready-made tree, so loading is not part of the measurement.
    tillora::state::Container container({tillora::_categoryTree.overrideWithValue(menuOf(3000))});
    tillora::CategoriesScreen screen(container);
    screen.resize(1280, 800);
    screen.show();
    // Lets the events of the first showing run before the clock starts.
    QApplication::processEvents();
    QLineEdit* search = screen.searchField();
    // Narrowing and widening again: "1", "12", "123", then back to all.
    const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace};
    tillora::bench::LatencyCounters latency;
    size_t next = 0;
    for (auto _ : state) {
        latency.start();
        QTest::keyClick(search, keys[next]);
        // repaint paints at once, whereas update would only queue the painting and leave it
        // outside the timed part.
        screen.grid()->viewport()->repaint();
        latency.stop();
        // Six keys bring the field back to empty, so 600 iterations are 100 whole rounds and
        // "shown" is read with the search cleared.
        next = (next + 1) % std::size(keys);
    }
    latency.report(state);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["shown"] = double(screen.shownCards().size());
}
BENCHMARK(BM_CategoriesKeystrokeToRepaintedGrid)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tillora::applyTilloraTheme(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
