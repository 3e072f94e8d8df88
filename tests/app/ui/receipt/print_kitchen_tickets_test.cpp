/*
 * Runs whole kitchen print jobs against a fake cloud, loopback printers and a fake of the system's
 * printing, and checks which station gets which item. Items reach a station through the back
 * office's kitchens or through the station's own categories, and the outcome names the stations
 * that refused and the items nobody claimed. The later tests make the kitchens request fail or
 * stall and follow the fallback from cache, to the provider's last value, to the stations' own
 * categories. Each set of stations needs a new container, because the printers are read from an
 * override given when the container is made.
 */
#include "ui/receipt/print_kitchen_tickets.h"

#include <gtest/gtest.h>

#include "app/data/sync/cloud_client_test.h"
#include "async/manual_clock.h"
#include "cloud/kitchen_endpoints.h"
#include "data/diagnostics.h"
#include "data/printing/initial_printers_provider.h"
#include "data/printing/kitchen.h"
#include "data/printing/printing_service_provider.h"
#include "support/fake_os_printing.h"
#include "support/loopback_printer.h"
#include "support/pdf_read_back.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

const QString kKitchensPath = QStringLiteral("/api/v1/pos/kitchens");

// The menu's products: 10 and 11 are grill dishes (1, 2), 30 cold (3), 40 a
// drink (4), 70 a dessert (7) no kitchen prepares.
const Json kProducts = Json::parse(R"([
    {"id": 10, "category_ids": [1]}, {"id": 11, "category_ids": [2]}, {"id": 30, "category_ids": [3]},
    {"id": 40, "category_ids": [4]}, {"id": 70, "category_ids": [7]}
])");

// Without a product the "id" key is left out altogether, so the line can't be matched to a
// category in kProducts.
Json item(std::optional<qint64> product, const char* name)
{
    Json line = {{"qty", 1}, {"item", {{"name", name}}}};
    if (product)
        line["item"]["id"] = *product;
    return line;
}

// Sets no categories and no back-office link. A station made here can be routed only by its id,
// unless the test adds one of the two.
ReceiptPrinter station(const char* id, const char* name, quint16 port)
{
    ReceiptPrinter printer;
    printer.id = QString::fromLatin1(id);
    printer.name = QString::fromLatin1(name);
    printer.role = PrinterRole::kitchen;
    printer.host = QStringLiteral("127.0.0.1");
    printer.port = port;
    return printer;
}

class PrintKitchenTicketsTest : public test::CloudClientTest {
protected:
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
        CloudClientTest::SetUp();
    }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // Copies the members as they are when the container is made; changing `printers` afterwards
    // has no effect on a container that already exists.
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides;
        overrides.push_back(initialPrintersProvider.overrideWithValue(printers));
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        return overrides;
    }
    // A new container (and so an empty kitchen cache) with `stations`.
    void useStations(std::vector<ReceiptPrinter> stations)
    {
        // The list has to be in place before makeContainer, which takes it through extraOverrides.
        printers = std::move(stations);
        makeContainer(cloud.apiBaseUrl());
    }
    KitchenPrintOutcome print(Json items, bool addition = false)
    {
        return test::runTask(printKitchenTickets(container->weak(), addition, std::move(items), kProducts,
                                                 QStringLiteral("7"), QStringLiteral("Dine in"),
                                                 QStringLiteral("ORD-1001"), QStringLiteral("4")));
    }
    // Counts the reads that reached the cloud, failed ones included, so it tells whether a print
    // asked for the kitchens at all.
    qsizetype kitchenReads() const { return cloud.requestsTo(QStringLiteral("GET"), kKitchensPath).size(); }
    QByteArray log() const { return folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()); }

    std::vector<ReceiptPrinter> printers;
    std::shared_ptr<test::FakeOsPrinting> os = std::make_shared<test::FakeOsPrinting>();
};

Json namesOf(const Json& items)
{
    Json names = Json::array();
    for (const Json& line : items)
        names.push_back(line["item"]["name"]);
    return names;
}

// The grill and the bar are routed through the back office's kitchens (by
// device id and by back-office printer id); the pastry station's kitchen
// lists nothing, so it takes what no routed station claims.
TEST_F(PrintKitchenTicketsTest, ARefusingStationIsLoggedAndAnsweredWhileTheOthersPrint)
{
    test::LoopbackPrinter grill;
    // Nothing listens on this port, so the connection fails and Bar becomes the station that
    // refuses.
    auto bar = station("bar-1", "Bar", test::LoopbackPrinter::closedPort());
    bar.backOffice = BackOfficeLink{};
    // The station's own id, "bar-1", is not a kitchen's device id; this link is what ties it to
    // the bar's kitchen.
    bar.backOffice->id = kitchens::kBarPrinterId;
    auto pastry = station(kitchens::kPastryDevice, "Pastry", 0);
    pastry.connection = PrinterConnection::system;
    pastry.host.reset();
    // A system printer is addressed by this identifier instead of a host, and its PDF ends up in
    // os->jobs rather than on a socket.
    pastry.printerUrl = QStringLiteral("pastry-usb");
    useStations({station(kitchens::kGrillDevice, "Grill", grill.port()), bar, pastry});

    const auto outcome = print(Json::array({item(10, "Mixed grill"), item(40, "Lemonade"), item(70, "Baklava")}),
                               true);
    EXPECT_EQ(outcome.refusedStations, QStringList{QStringLiteral("Bar")});
    // The lemonade did not print, yet it is not listed here: Bar claimed it and then refused.
    // Unprinted items are those without a station, and allPrinted() needs both lists to be empty.
    EXPECT_TRUE(outcome.unprintedItems.empty());
    EXPECT_FALSE(outcome.allPrinted());
    // One read of the kitchens serves all three stations.
    EXPECT_EQ(kitchenReads(), 1);
    ASSERT_TRUE(grill.waitForJobs(1));
    EXPECT_TRUE(log().contains(" print to Bar (127.0.0.1)\n")) << log().toStdString();

    // The pastry ticket: its item, the addition, the order, and the others
    // listed underneath.
    ASSERT_EQ(os->jobs.size(), 1u);
    EXPECT_EQ(os->jobs[0].printerId, QStringLiteral("pastry-usb"));
    const QStringList lines = test::PdfReadBack(os->jobs[0].pdf).lines();
    // The order number "7" is padded to two digits, and the order type shares a line with the
    // table.
    const QStringList expected{QStringLiteral("PASTRY"), QStringLiteral("** ADDITION **"), QStringLiteral("#07"),
                               QStringLiteral("ORD-1001"), QStringLiteral("Dine in · Table 4")};
    EXPECT_EQ(lines.mid(0, 5), expected) << lines.join(u'\n').toStdString();
    // Index 5 is left out of both comparisons: mid(0, 5) ends at index 4 and this one starts at 6.
    EXPECT_EQ(lines.mid(6), (QStringList{QStringLiteral("1 Baklava"), QStringLiteral("Other kitchens"),
                                         QStringLiteral("1 Mixed grill"), QStringLiteral("1 Lemonade"),
                                         QStringLiteral("Powered by Corvath")}))
        << lines.join(u'\n').toStdString();
}

TEST_F(PrintKitchenTicketsTest, ItemsNoStationClaimsAreAnswered)
{
    test::LoopbackPrinter grill;
    test::LoopbackPrinter bar;
    auto barStation = station("bar-1", "Bar", bar.port());
    // Bar has no link to a kitchen here, so its own category is what brings it the tea, while the
    // grill is still routed by device id.
    barStation.categoryIds = {4};
    useStations({station(kitchens::kGrillDevice, "Grill", grill.port()), barStation});

    const auto outcome =
        print(Json::array({item(10, "Mixed grill"), item(70, "Baklava"), item(std::nullopt, "Open item"), item(40, "Tea")}));
    EXPECT_TRUE(outcome.refusedStations.isEmpty());
    // Category 7 belongs to neither station and the open item has no product at all. No station
    // here has a kitchen that lists nothing, so there is none to take the leftovers.
    EXPECT_EQ(namesOf(outcome.unprintedItems), Json::array({"Baklava", "Open item"}));
    ASSERT_TRUE(grill.waitForJobs(1));
    ASSERT_TRUE(bar.waitForJobs(1));
}

TEST_F(PrintKitchenTicketsTest, NothingIsFetchedOrPrintedWithoutAStationOrAnItem)
{
    // All the stations share one working port, so a ticket sent to any of them by mistake would
    // show up as a connection.
    test::LoopbackPrinter printer;
    auto cashier = station("desk", "Desk", printer.port());
    cashier.role = PrinterRole::cashier;
    auto off = station("off", "Off", printer.port());
    off.active = false;
    // Each of the three fails a single condition: the wrong role, switched off, or no host to
    // reach.
    auto nowhere = station("nowhere", "Nowhere", printer.port());
    nowhere.host.reset();
    useStations({cashier, off, nowhere});
    // With no usable station the outcome is "all printed" even though the grill dish went nowhere;
    // it is not reported as unprinted.
    EXPECT_TRUE(print(Json::array({item(10, "Mixed grill")})).allPrinted());

    useStations({station(kitchens::kGrillDevice, "Grill", printer.port())});
    // Now the station is usable and the items are what is missing; an empty list and a JSON null
    // are treated alike.
    EXPECT_TRUE(print(Json::array()).allPrinted());
    EXPECT_TRUE(print(Json()).allPrinted());
    EXPECT_EQ(kitchenReads(), 0);
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

// Grill (own category 9) and Pastry (own category 4): routed by the back
// office, the grill prints the grill dish and the pastry station, whose
// kitchen lists nothing, the drink; by their own categories the grill has
// nothing and the grill dish goes unprinted.
TEST_F(PrintKitchenTicketsTest, AFailedKitchensReadFallsBackToTheCacheThenToTheHoldersLastValue)
{
    test::LoopbackPrinter grill;
    test::LoopbackPrinter pastry;
    auto grillStation = station(kitchens::kGrillDevice, "Grill", grill.port());
    grillStation.categoryIds = {9};
    auto pastryStation = station(kitchens::kPastryDevice, "Pastry", pastry.port());
    pastryStation.categoryIds = {4};
    const Json items = Json::array({item(10, "Mixed grill"), item(40, "Tea")});
    std::size_t grillJobs = 0;
    std::size_t pastryJobs = 0;
    // The printers outlive the containers, so their jobs add up over the whole test and the
    // counters must too. Pastry prints in either case. The grill prints only when the kitchens
    // route, and the final size check catches a job it should not have had.
    const auto expectPrinted = [&](bool byKitchens, const KitchenPrintOutcome& outcome) {
        if (byKitchens) {
            EXPECT_TRUE(outcome.allPrinted());
            ++grillJobs;
        } else {
            EXPECT_EQ(namesOf(outcome.unprintedItems), Json::array({"Mixed grill"}));
        }
        ++pastryJobs;
        ASSERT_TRUE(grill.waitForJobs(grillJobs));
        ASSERT_TRUE(pastry.waitForJobs(pastryJobs));
        EXPECT_EQ(grill.jobs().size(), grillJobs);
    };

    struct Failure {
        const char* name;
        CloudReply reply;
    };
    // The second reply is a 200 whose body is an object where a list belongs; it has to count as a
    // failed read just like the 500.
    const Failure failures[] = {
        {"server error", CloudReply::json(500, Json{{"message", "Down for maintenance"}})},
        {"a body that is not a list", CloudReply::json(200, Json{{"body", {{"data", Json::array()}}}})},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        useStations({grillStation, pastryStation});
        // This read succeeds and fills the cache that the next print, whose read fails, is routed
        // by.
        expectPrinted(true, print(items));
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/kitchens"), failure.reply);
        expectPrinted(true, print(items));  // the cache

        useStations({grillStation, pastryStation});
        // No print has run in this container, so there is no cache from one. The value this read
        // leaves in the provider is all the next print can fall back on.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(kitchensProvider).isData(); }));
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/kitchens"), failure.reply);
        expectPrinted(true, print(items));  // the holder's last value

        useStations({grillStation, pastryStation});
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/kitchens"), failure.reply);
        expectPrinted(false, print(items));  // nothing known: the stations' own categories
    }
    // A failure the till meets in normal use is not the program's fault.
    EXPECT_FALSE(log().contains(" kitchens\n")) << log().toStdString();
}

// Tickets wait for the fresh read. A cloud that takes the request and never
// answers holds them for the client's receive limit; then the cache routes
// them.
TEST_F(PrintKitchenTicketsTest, AStalledKitchensReadHoldsTheTicketsForTheReceiveLimit)
{
    // The client's timeouts run on this clock, so the limit passes through advance() and not by
    // waiting.
    ManualClock clock;
    test::LoopbackPrinter grill;
    useStations({station(kitchens::kGrillDevice, "Grill", grill.port())});
    const Json items = Json::array({item(10, "Mixed grill")});
    // A good read first, so that the cache holds the routes by the time the second one stalls.
    EXPECT_TRUE(print(items).allPrinted());
    ASSERT_TRUE(grill.waitForJobs(1));

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/kitchens"), CloudReply::stalled());
    // The task is kept rather than run to its end, because the test has to move the clock while it
    // is waiting.
    auto printing = printKitchenTickets(container->weak(), false, items, kProducts, QStringLiteral("8"),
                                        QStringLiteral("Takeaway"), QStringLiteral("ORD-1002"), std::nullopt);
    // One read from the first print and the stalled one.
    ASSERT_TRUE(test::waitUntil([&] { return kitchenReads() == 2; }));
    const auto limit = ApiClientLimits{}.receive;
    // The client hears its request went out after the cloud holds it.
    ASSERT_TRUE(test::waitUntil([&] { return clock.hasTimerDueIn(limit); }));
    clock.advance(limit - std::chrono::milliseconds(1));
    // Real time for the socket to have anything to say: it says nothing.
    EXPECT_FALSE(test::waitUntil([&] { return grill.connectionsAccepted() > 1; }, std::chrono::milliseconds(300)));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(test::runTask(std::move(printing)).allPrinted());
    ASSERT_TRUE(grill.waitForJobs(2));
    // Pins the limit itself: the steps above follow whatever value the client has and would pass
    // with any.
    EXPECT_EQ(limit, std::chrono::seconds(20));
}

}  // namespace
