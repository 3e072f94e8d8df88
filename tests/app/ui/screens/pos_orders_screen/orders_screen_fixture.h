#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/order_endpoints.h"
#include "data/pos/pos_order_lists.h"
#include "data/printing/initial_printers_provider.h"
#include "data/printing/printing_service_provider.h"
#include "support/fake_os_printing.h"
#include "support/network_printer.h"
#include "ui/screens/pos_orders_screen/order_card.h"
#include "ui/screens/pos_orders_screen/order_shell.h"
#include "ui/screens/pos_orders_screen/orders_view.h"
#include "ui/screens/pos_orders_screen/server_orders_tab.h"

namespace tillora::test {

// The orders view of branch 1 in a window against the stand-in, on a
// manual clock, with the printers a test names and the OS printing faked.
class OrdersScreenTest : public RegisterScreenTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides = RegisterScreenTest::extraOverrides();
        overrides.push_back(initialPrintersProvider.overrideWithValue(printers));
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        return overrides;
    }
    // The printers the till knows from now on (a fresh container).
    void usePrinters(std::vector<ReceiptPrinter> list)
    {
        printers = std::move(list);
        makeContainer(cloud.apiBaseUrl());
    }

    // An order of branch 1 as the cloud keeps it.
    Json seed(Json fields) { return cloud::order_state::addOrder(cloud.state(), std::move(fields)); }
    // The order as the cloud keeps it now.
    Json& stored(const Json& order)
    {
        return *cloud::order_state::find(cloud.state(), jsonText(order["reference_no"]).toStdString());
    }

    // The view as the shell's page: `left` counts the edits that hand over
    // to the register.
    OrdersView* openView()
    {
        container->notifier(selectedBranchProvider)->select(1);
        view = new OrdersView(*container, [this] { ++left; });
        host->setPage(view);
        host->show();
        QApplication::setActiveWindow(host.get());
        settle();
        return view;
    }
    // Until the three server lists have answered (and the cards are drawn).
    void settle()
    {
        EXPECT_TRUE(waitUntil([&] {
            return !container->read(posActiveOrdersProvider).isLoading() &&
                   !container->read(posUpcomingOrdersProvider).isLoading() &&
                   !container->read(posCompletedOrdersProvider).isLoading();
        }));
        QApplication::processEvents();
    }
    ServerOrdersTab* tab(OrdersView::Tab which) const { return view->serverTab(which); }
    OrderCard* card(const QString& reference, OrdersView::Tab which = OrdersView::Tab::active) const
    {
        for (OrderCard* card : tab(which)->cards()) {
            if (jsonText(card->order()["reference_no"]) == reference)
                return card;
        }
        return nullptr;
    }
    static QString referenceOf(const Json& order) { return jsonText(order["reference_no"]); }

    // GETs of `path` under the API so far.
    qsizetype gets(const char* path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + QLatin1String(path)).size();
    }
    QList<cloud::CloudRequest> sent(const char* method, const QString& path) const
    {
        return cloud.requestsTo(QString::fromLatin1(method), QStringLiteral("/api/v1/") + path);
    }
    // The notice showing now ("" for none).
    QString notice() const
    {
        const auto& current = host->notices()->current();
        return current ? current->text : QString();
    }
    std::optional<NoticeTone> noticeTone() const
    {
        const auto& current = host->notices()->current();
        return current ? std::optional<NoticeTone>(current->tone) : std::nullopt;
    }
    bool waitForNotice() { return waitUntil([&] { return !notice().isEmpty(); }); }
    // Runs the menu entry named `name` of a card.
    static void choose(OrderCard* card, const char* name)
    {
        ASSERT_TRUE(card && card->moreMenu());
        QAction* action = card->moreMenu()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
        QApplication::processEvents();
    }
    template <class W>
    W* topPanel() const
    {
        return qobject_cast<W*>(host->topPanel());
    }
    template <class W>
    W* waitForPanel()
    {
        W* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = topPanel<W>()) != nullptr; }));
        QApplication::processEvents();
        return found;
    }

    std::vector<ReceiptPrinter> printers;
    std::shared_ptr<FakeOsPrinting> os = std::make_shared<FakeOsPrinting>();
    OrdersView* view = nullptr;
    int left = 0;
};

}  // namespace tillora::test
