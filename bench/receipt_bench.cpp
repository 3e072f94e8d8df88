// The receipt pipeline as a cashier printer runs it: a 30-line Arabic tax
// invoice (options, notes, a QR code) built as a PDF for 576 dots, rasterised
// and encoded as the ESC/POS job, on one core. Run by hand:
//   build/bench/receipt_bench --benchmark_repetitions=5
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QGuiApplication>
#include <qcoro/qcorotask.h>

#include "data/printing/print_service.h"
#include "data/printing/roll_paper.h"
#include "latency_counters.h"
#include "pdf_rasterizer.h"
#include "ui/receipt/customer_receipt.h"
#include "ui/receipt/print_theme.h"

using namespace tillora;

namespace {

// The one width shared by the PDF layout, the raster resolution and the ESC/POS encoding. All
// three must agree, or the page would be scaled to a width the encoder does not expect.
constexpr qint64 kDots = 576;
// A thermal head prints 8 dots per millimetre at 150 mm a second.
constexpr double kDotsPerMm = 8;
constexpr double kPrinterMmPerSecond = 150;

Json money(double amount)
{
    const QString text = QStringLiteral("%1 ر.س").arg(amount, 0, 'f', 2);
    return Json{{"formatted", text.toStdString()}, {"amount", amount}, {"precision", 2}, {"currency", "SAR"}};
}

// The totals agree with the lines: quantities run 2, 3, 1 and repeat, 60 items over 30 lines, so
// 60 × 12.5 gives the subtotal 750, and 750 + 112.5 tax gives 862.5. Changing the line count,
// price or quantities means recomputing these by hand.
Json thirtyLineInvoice()
{
    Json products = Json::array();
    for (int line = 1; line <= 30; ++line) {
        products.push_back(Json{
            {"quantity", 1 + line % 3},
            {"name", QStringLiteral(R"({"en": "Dish %1", "ar": "طبق رقم %1"})").arg(line).toStdString()},
            {"options", Json::array({Json{{"name", "الحجم"}, {"values", Json::array({Json{{"label", "كبير"}},
                                                                                   Json{{"label", "جبنة إضافية"}}})}}})},
            {"is_takeaway", line % 4 == 0},
            {"note", line % 2 ? "بدون بصل من فضلك" : ""},
            {"unit_price", money(12.5)},
            {"tax_total", money(1.88)},
            {"total", money(12.5 * (1 + line % 3))}});
    }
    return Json{{"uuid", "7f3c2a10-5b6e-4d1a-9c2e-0a1b2c3d4e5f"},
                {"order_number", "42"},
                {"reference_no", "ORD-1301"},
                {"created_at", "2025-03-14 18:05"},
                {"branch", {{"name", "فرع العليا"}}},
                {"type", {{"name", "محلي"}}},
                {"cashier", {{"name", "مينا"}}},
                {"table", {{"name", "T4"}}},
                {"customer", {{"name", "سارة علي"}, {"phone", "+966 50 123 4567"}}},
                {"seller",
                 {{"legal_name", "شركة أطعمة العليا"}, {"vat_tin", "300123456700003"}, {"cr_number", "1010123456"},
                  {"address_line1", "شارع العليا 1"}, {"city", "الرياض"}, {"phone", "+966 11 555 0100"}}},
                {"invoices", Json::array({Json{{"invoice_number", "INV-2025-0042"}}})},
                {"products", products},
                {"subtotal", money(750)},
                {"taxes", Json::array({Json{{"name", "ضريبة القيمة المضافة"}, {"amount", money(112.5)}}})},
                {"total", money(862.5)},
                {"payments", Json::array({Json{{"method", {{"name", "نقدي"}}}, {"amount", money(862.5)}}})}};
}

ReceiptDesign taxInvoiceDesign()
{
    ReceiptDesign design;
    design.taxInvoice = true;
    design.showLogo = true;
    design.showQr = true;
    return design;
}

struct PipelineRun {
    QByteArray job;
    int rows = 0;
    double buildMs = 0;  // the PDF alone
};

// The order and design are taken by value because a coroutine keeps its parameters in its own
// frame; references to a caller's temporaries could dangle across the awaits.
QCoro::Task<PipelineRun> runPipeline(Json order, ReceiptDesign design, std::shared_ptr<platform::PdfRasterizer> raster)
{
    ReceiptExtras extras;
    extras.trackBaseUrl = QStringLiteral("https://demo.tillora.test");
    // Started after the extras are filled, so buildMs covers the PDF build and not the rasterising
    // or encoding that follow.
    const auto begin = std::chrono::steady_clock::now();
    const QByteArray pdf = co_await buildReceiptPdf(std::move(order), std::move(design), QStringLiteral("ar"), kDots,
                                                    std::move(extras));
    PipelineRun run;
    run.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // PDF lengths are in points, 72 to the inch, so dots × 72 / page width in points is the
    // resolution at which the page comes out kDots pixels wide.
    const double dpi = static_cast<double>(kDots) * 72.0 / rollPageWidthPoints(kDots);
    // Each page is encoded as it is handed over and appended to one job. The lambda refers to run,
    // which stays alive in the coroutine frame while rasterize is awaited.
    const auto onPage = [&run](platform::RasterPage page) {
        run.rows += page.height;
        run.job += PrintService::rasterToEscPos(page, kDots);
    };
    co_await raster->rasterize(pdf, dpi, onPage);
    co_return run;
}

// Invoice, design and rasteriser are made once outside the loop, so their setup is not measured.
// Both benchmarks share this body and differ only in whether the themes are forgotten before each
// run.
void pipeline(benchmark::State& state, bool coldTheme)
{
    const Json order = thirtyLineInvoice();
    const ReceiptDesign design = taxInvoiceDesign();
    const auto raster = std::make_shared<platform::QtPdfRasterizer>();
    bench::LatencyCounters latency;
    int rows = 0;
    std::vector<double> builds;
    for (auto _ : state) {
        // Done before latency.start(), so forgetting is outside the latency figures while
        // rebuilding the theme is inside them. The benchmark's own time still includes it, as
        // timing is not paused.
        if (coldTheme)
            detail::forgetPrintThemesForTesting();
        latency.start();
        const PipelineRun run = QCoro::waitFor(runPipeline(order, design, raster));
        latency.stop();
        // The same invoice is printed each time, so the last run's row count stands for them all.
        rows = run.rows;
        builds.push_back(run.buildMs);
        benchmark::DoNotOptimize(run.job.data());
    }
    latency.report(state);
    // Sorted so that the middle element is the median; with an even count it is the upper of the
    // two middle ones, such as the third of four.
    std::sort(builds.begin(), builds.end());
    if (!builds.empty())
        state.counters["pdf_build_p50_ms"] = builds[builds.size() / 2];
    // What the printer itself takes for the same receipt.
    state.counters["receipt_mm"] = rows / kDotsPerMm;
    // Rows to millimetres to milliseconds: 1200 rows are 150 mm, which take 1000 ms.
    state.counters["printer_ms"] = rows / kDotsPerMm / kPrinterMmPerSecond * 1000;
}

void BM_ReceiptPipelineCachedTheme(benchmark::State& state)
{
    pipeline(state, false);
}
void BM_ReceiptPipelineColdTheme(benchmark::State& state)
{
    pipeline(state, true);
}
BENCHMARK(BM_ReceiptPipelineCachedTheme)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiptPipelineColdTheme)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // One core, as a till's busy CPU gives the print job.
    cpu_set_t one;
    // The set starts uninitialised, so it is cleared before the current core is added. Pinning
    // comes before the application object is made, because threads started later inherit the mask.
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    // Both variables are set before QGuiApplication, which picks its platform plugin while being
    // constructed. Values already in the environment win.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TILLORA_ASSETS"))
        qputenv("TILLORA_ASSETS", TILLORA_SOURCE_ASSETS);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
