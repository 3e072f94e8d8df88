/*
 * Drives the admin dashboard against a scripted cloud and checks five counters, the recent orders,
 * and how they fail, retry and reload. SetUp fills the cloud's store, show() puts a new screen on
 * the host, and the helpers then read the widgets back by object name. Loading is asynchronous, so
 * a test waits on counted() or lines() before it compares figures. Loaded pages live in the
 * container rather than in the screen, so they outlast it, and a test has to invalidate a page's
 * provider to make it load again. The cloud's request log shows what was really asked for.
 */
#include "ui/admin/dashboard_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "app/ui/admin/form_fixture.h"
#include "cloud/order_endpoints.h"
#include "cloud/resource_endpoints.h"
#include "cloud/sync_endpoints.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_list_screen.h"
#include "ui/widgets/elided_label.h"

namespace tillora {
namespace {

// Each entry is both the API path under /api/v1/ and the last part of the widget names, as in
// "dashboard_stat.orders.value". The order matters too: the first test compares the labels with a
// list in this same order.
const char* const kPaths[] = {"orders", "products", "customers", "ingredients", "users"};

class DashboardTest : public test::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        signInOwner();
        // Ten orders in the cloud's store, the newest last.
        for (int i = 0; i < 10; ++i) {
            // Types alternate and quantities run from 1 to 10, so the orders differ: i = 3 adds a
            // takeaway with 4 burgers at 9.5.
            cloud::order_state::addOrder(cloud.state(),
                {{"type", i % 2 == 0 ? "dine_in" : "takeaway"},
                 {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", i + 1}, {"unit_price", 9.5}}})}});
        }
        // More products and customers than page 1 holds.
        Json& products = cloud::sync_state::products(cloud.state());
        // Forty rows overfill a page of 30, so a counter that has only the rows of page 1 to go by
        // must read 30.
        for (int i = 1; i <= 40; ++i) {
            products.push_back({{"id", 500 + i}, {"uuid", "p-" + std::to_string(i)}, {"name", "Dish " + std::to_string(i)},
                                {"price", 4.5}, {"updated_at", "2026-01-05T09:00:00Z"}});
        }
        Json& customers = cloud::sync_state::customers(cloud.state());
        // Adding 100 keeps the end of the phone number at three digits: 1 gives 101 and 36 gives
        // 136.
        for (int i = 1; i <= 36; ++i)
            customers.push_back({{"id", 800 + i}, {"name", "Guest " + std::to_string(i)}, {"phone", "0790000" + std::to_string(100 + i)}});
        // Taken after the loop, so customers that the store held before are counted as well, and
        // the tests need no fixed figure.
        customerCount = qint64(customers.size());
    }
    void TearDown() override
    {
        // The pointer does not own the screen. It is cleared before the base class takes the rest
        // of the fixture down.
        dashboard = nullptr;
        FormFixture::TearDown();
    }

    // Builds a new screen on each call and makes it the one the helpers read. Events are processed
    // once, without waiting for replies: what shows right after this call came from pages already
    // held, and anything else needs a waitUntil.
    DashboardScreen* show()
    {
        dashboard = new DashboardScreen(*container);
        host->setPage(dashboard);
        QApplication::processEvents();
        return dashboard;
    }
    // Reads the log since the last clearRequests(), so a test that counts new requests clears it
    // first.
    QList<cloud::CloudRequest> gets(const char* path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + QLatin1String(path));
    }
    // A counter's value as shown; empty while its ring turns.
    QString counter(const char* path) const
    {
        const QString name = QStringLiteral("dashboard_stat.") + QLatin1String(path);
        auto* value = dashboard->findChild<QLabel*>(name + QStringLiteral(".value"));
        EXPECT_TRUE(value) << path;
        // isVisibleTo() asks whether the label would show if the dashboard did, so the answer does
        // not depend on the window being on screen. A missing label fails the test and reads as
        // empty, which also keeps counted() false.
        return value && value->isVisibleTo(dashboard) ? value->text() : QString();
    }
    // A dash is text too, so a counter whose request failed counts as finished and the wait still
    // ends.
    bool counted() const
    {
        for (const char* path : kPaths) {
            if (counter(path).isEmpty())
                return false;
        }
        return true;
    }
    // An empty string stands for a hidden error label, whatever text it may still hold.
    QString recentError() const
    {
        auto* error = dashboard->findChild<QLabel*>(QStringLiteral("dashboard_recent_orders_error"));
        return error->isVisibleTo(dashboard) ? error->text() : QString();
    }
    QPushButton* retry() const { return dashboard->findChild<QPushButton*>(QStringLiteral("dashboard_recent_orders_retry")); }
    // The lines of the recent orders: title | subtitle | total.
    QStringList lines() const
    {
        QStringList found;
        // A hidden card gives no lines even if rows exist inside it, so an empty list means that
        // no orders are on view.
        if (!dashboard->findChild<QWidget*>(QStringLiteral("dashboard_recent_orders_card"))->isVisibleTo(dashboard))
            return found;
        // The loop has no bound of its own: rows are numbered from 0 without gaps, and the first
        // index without a widget ends it.
        for (int i = 0;; ++i) {
            const QString name = QStringLiteral("dashboard_order.%1").arg(i);
            if (!dashboard->findChild<QWidget*>(name))
                return found;
            found << dashboard->findChild<ElidedLabel*>(name + QStringLiteral(".title"))->text() + QStringLiteral(" | ")
                         + dashboard->findChild<ElidedLabel*>(name + QStringLiteral(".subtitle"))->text()
                         + QStringLiteral(" | ") + dashboard->findChild<QLabel*>(name + QStringLiteral(".total"))->text();
        }
    }

    DashboardScreen* dashboard = nullptr;
    qint64 customerCount = 0;
};

// Covers both sources of a counter. Customers send a total in their pagination, which goes past
// page 1, while products send none and fall back to the 30 rows received.
TEST_F(DashboardTest, EachCounterIsItsPagesTotalOrWithoutPaginationTheRowsOfPageOne)
{
    show();
    ASSERT_TRUE(test::waitUntil([&] { return counted() && !lines().isEmpty(); }));
    EXPECT_EQ(counter("orders"), QStringLiteral("10"));
    EXPECT_EQ(counter("products"), QStringLiteral("30")) << "the products list sends no pagination: page 1's rows";
    EXPECT_EQ(counter("customers"), QString::number(customerCount)) << "past page 1, from its pagination";
    EXPECT_EQ(counter("ingredients"), QStringLiteral("2"));
    // Read from the store rather than written as a number, so the check follows whatever users are
    // seeded.
    EXPECT_EQ(counter("users"), QString::number(cloud.state().data["users"].size()));

    QStringList labels;
    for (const char* path : kPaths)
        labels << dashboard->findChild<QLabel*>(QStringLiteral("dashboard_stat.%1.label").arg(QLatin1String(path)))->text();
    EXPECT_EQ(labels, (QStringList{"Orders", "Products", "Customers", "Ingredients", "Users"}));

    // One request a path, page 1 without a search; the counter and the
    // recent orders share theirs.
    for (const char* path : kPaths) {
        SCOPED_TRACE(path);
        const QList<cloud::CloudRequest> sent = gets(path);
        // Must be an ASSERT, as sent[0] is read below. It also proves the sharing: two separate
        // loads of the orders would give 2.
        ASSERT_EQ(sent.size(), 1);
        // The query is flattened in the order it was sent, so the comparison fails on an extra
        // parameter and on a changed order as well.
        QStringList query;
        for (const auto& [key, value] : sent[0].queryItems)
            query << key + u'=' + value;
        EXPECT_EQ(query, (QStringList{"page=1", "per_page=30"}));
    }

    // The first eight, in the cloud's order.
    const QStringList shown = lines();
    // Ten orders were seeded and eight are shown, so the cut is really exercised.
    ASSERT_EQ(shown.size(), 8);
    const Json& first = cloud::order_state::orders(cloud.state())[0];
    EXPECT_EQ(shown[0], fromUtf8(first["reference_no"].get<std::string>()) + QStringLiteral(" | ")
                            + fromUtf8(first["type"]["name"].get<std::string>()) + QStringLiteral(" · ")
                            + fromUtf8(first["status"]["name"].get<std::string>()) + QStringLiteral(" | ")
                            + fromUtf8(first["total"]["formatted"].get<std::string>()));
    shoot(QStringLiteral("dashboard_en"));
    setLanguage(QStringLiteral("ar"));
    // The label is checked straight after the switch, without a wait; the figures are given time
    // before the screenshot.
    EXPECT_EQ(dashboard->findChild<QLabel*>(QStringLiteral("dashboard_stat.orders.label"))->text(),
              AppLocalizations(QStringLiteral("ar")).t(QStringLiteral("Orders")));
    ASSERT_TRUE(test::waitUntil([&] { return counted() && lines().size() == 8; }));
    shoot(QStringLiteral("dashboard_ar"));
}

// The dashboard and the generic list use the same held page of customers, so opening the list
// after the dashboard costs no request.
TEST_F(DashboardTest, AGenericListOfTheSamePathSharesItsFirstPage)
{
    show();
    ASSERT_TRUE(test::waitUntil([&] { return counted(); }));
    // Forgets the dashboard's own requests, so that the last check sees just what the list sends.
    cloud.clearRequests();
    ResourceDefRef customers;
    for (ResourceDefRef& r : menuResources()) {
        if (r->path == QLatin1String("customers"))
            customers = r;
    }
    auto* list = new ResourceListScreen(*container, customers);
    host->setPage(list);
    // Deliberately no waitUntil here: the rows must be there after one round of events, which a
    // list that had to load could not promise.
    QApplication::processEvents();
    EXPECT_TRUE(list->findChild<QWidget*>(QStringLiteral("resource_list_rows"))->isVisibleTo(list));
    EXPECT_TRUE(gets("customers").isEmpty());
}

// One path is answered with a refusal and another gets no answer at all. Both must end as a dash,
// with the other three counters and the recent orders untouched.
TEST_F(DashboardTest, ARefusedOrLostListDashesOnlyItsCounter)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("ingredients"),
                    cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    // A GET whose reply is lost is sent again once: every one is lost.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("users"), cloud::CloudReply::dropped(), -1);
    show();
    ASSERT_TRUE(test::waitUntil([&] { return counted() && !lines().isEmpty(); }));
    EXPECT_EQ(counter("ingredients"), QStringLiteral("—"));
    EXPECT_EQ(counter("users"), QStringLiteral("—"));
    EXPECT_EQ(counter("orders"), QStringLiteral("10"));
    EXPECT_EQ(counter("products"), QStringLiteral("30"));
    EXPECT_EQ(counter("customers"), QString::number(customerCount));
    EXPECT_EQ(lines().size(), 8);
    EXPECT_TRUE(recentError().isEmpty());
}

TEST_F(DashboardTest, RecentOrdersFailOnTheirOwnAndRetryReloadsThemWithTheOrdersCounter)
{
    // The three ways to a message: the body's own "message", the status code when the body is
    // empty, and a general sentence when a 200 carries data that is not a list.
    struct Case {
        const char* label;
        cloud::CloudReply reply;
        const char* message;
    } const cases[] = {
        {"refused", cloud::CloudReply::json(500, Json{{"message", "Server Error"}}), "Server Error"},
        {"no message", cloud::CloudReply::empty(503), "HTTP 503"},
        {"wrong shape", cloud::CloudReply::json(200, Json{{"data", "none"}}), "Could not load recent orders"},
    };
    const auto orders = resourcePageProvider(ResourcePageKey(QStringLiteral("orders")));
    // Products fail once at the start and stay failed, which later shows that the retry leaves
    // other counters alone.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products"),
                    cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The reply has to be scripted before the invalidation, or the reload could be answered
        // from the store instead.
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders"), c.reply);
        container->invalidate(resourcePageProvider(ResourcePageKey(QStringLiteral("orders"))));
        show();
        // The last failure stays in view until this one has come.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(orders).isError(); }));
        // The provider is already in error at this point; this lets the widgets catch up with it.
        QApplication::processEvents();
        EXPECT_EQ(recentError(), QString::fromUtf8(c.message));
        EXPECT_EQ(counter("orders"), QStringLiteral("—"));
        EXPECT_TRUE(retry()->isVisibleTo(dashboard));
    }
    shoot(QStringLiteral("dashboard_failed_en"));

    cloud.clearRequests();
    // The scripted failures are used up by now, so this request is answered from the store with
    // its ten orders.
    QTest::mouseClick(retry(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return lines().size() == 8; }));
    EXPECT_EQ(counter("orders"), QStringLiteral("10"));
    EXPECT_TRUE(recentError().isEmpty());
    EXPECT_EQ(gets("orders").size(), 1);
    // The failed Products counter stays as it was, and is not asked again.
    EXPECT_EQ(counter("products"), QStringLiteral("—"));
    EXPECT_TRUE(gets("products").isEmpty());

    // A lost link: the transport's own words.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders"), cloud::CloudReply::dropped(), -1);
    // No new screen is built this time: the one on the host must follow the reload by itself.
    container->invalidate(orders);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(orders).isError(); }));
    QApplication::processEvents();
    EXPECT_FALSE(recentError().isEmpty());
    EXPECT_NE(recentError(), QStringLiteral("Could not load recent orders"));
    EXPECT_EQ(counter("orders"), QStringLiteral("—"));
}

// Missing, null or oddly typed parts become blanks while the separators stay, so a line keeps its
// three columns. A numeric reference is printed as it is, a plain-string type is left blank, and a
// total falls back from "formatted" to "amount" to a bare number: {"amount": 3} reads "3".
TEST_F(DashboardTest, AnOrderLineReadsWhateverShapeItsEntriesCome)
{
    const Json orders = Json::parse(R"([
        {"id": 1, "reference_no": "ORD-1001", "type": {"id": "dine_in", "name": "Dine in"},
         "status": {"id": "confirmed", "name": "Confirmed", "color": "#0a0"},
         "total": {"amount": 12.5, "formatted": "JOD 12.500", "currency": "JOD", "precision": 3}},
        {"id": 2, "reference_no": 1002},
        {"id": 3, "reference_no": "ORD-1003", "type": "takeaway", "status": {"id": "ready"}, "total": 7.25},
        {"id": 4, "type": {"name": null}, "status": {"name": "Ready"}, "total": {"amount": 3}},
        {"id": 5, "reference_no": null, "total": {"currency": "JOD"}}
    ])");
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders"), cloud::CloudReply::json(200, Json{{"data", orders}}));
    show();
    ASSERT_TRUE(test::waitUntil([&] { return !lines().isEmpty(); }));
    EXPECT_EQ(lines(), (QStringList{
                           "ORD-1001 | Dine in · Confirmed | JOD 12.500",
                           "1002 |  ·  | ",
                           "ORD-1003 |  ·  | 7.25",
                           " |  · Ready | 3",
                           " |  ·  | ",
                       }));
    // The reply has no pagination, so the five rows are counted.
    EXPECT_EQ(counter("orders"), QStringLiteral("5"));

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders"),
                    cloud::CloudReply::json(200, Json{{"data", Json::array()}, {"pagination", {{"total", 0}}}}));
    container->invalidate(resourcePageProvider(ResourcePageKey(QStringLiteral("orders"))));
    // The label exists while orders are shown and is merely hidden, so it can be looked up before
    // the reload.
    auto* empty = dashboard->findChild<QLabel*>(QStringLiteral("dashboard_recent_orders_empty"));
    ASSERT_TRUE(test::waitUntil([&] { return empty->isVisibleTo(dashboard); }));
    EXPECT_EQ(empty->text(), QStringLiteral("No orders yet."));
    EXPECT_EQ(counter("orders"), QStringLiteral("0"));
}

TEST_F(DashboardTest, ComingBackShowsTheHeldPagesWithoutARequest)
{
    show();
    ASSERT_TRUE(test::waitUntil([&] { return counted() && !lines().isEmpty(); }));
    const QStringList before = lines();
    // Takes the dashboard off the host. The helpers must not be used again until show() has set a
    // new screen.
    host->setPage(new QWidget);
    QApplication::processEvents();
    cloud.clearRequests();
    show();
    EXPECT_TRUE(counted());
    EXPECT_EQ(counter("orders"), QStringLiteral("10"));
    EXPECT_EQ(lines(), before);
    // Gives a late request 50 ms to reach the log; checking at once could miss one that was still
    // on its way.
    QTest::qWait(50);
    EXPECT_TRUE(cloud.requests().isEmpty());
}

}  // namespace
}  // namespace tillora
