// The register under the real update decision: a mandatory update whose
// grace ran out before the start, confirmed by the stand-in central.
#include <gtest/gtest.h>

#include "app/ui/pos/register_screen_fixture.h"
#include "cloud/central_endpoints.h"
#include "cloud/order_endpoints.h"
#include "data/settings/can_start_new_sale.h"
#include "data/updates/update_grace_store.h"
#include "data/updates/update_manager.h"
#include "data/updates/update_providers.h"
#include "time/iso_date_time.h"
#include "ui/overlay/notice_host.h"
#include "ui/pos/category_button.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class UpdateGateRegisterTest : public test::RegisterScreenTest {
protected:
    void SetUp() override
    {
        // Started before the inherited set-up, so that its address is already there when
        // extraOverrides() hands it to the container.
        ASSERT_TRUE(central.start()) << central.errorString().toStdString();
        test::RegisterScreenTest::SetUp();
    }
    std::vector<state::Override> extraOverrides() override
    {
        // Keeps the inherited overrides and adds to them. Dropping them would cut the register off
        // from its usual test set-up.
        auto overrides = test::RegisterScreenTest::extraOverrides();
        overrides.push_back(centralApiBaseUrlProvider.overrideWithValue(central.apiBaseUrl()));
        return overrides;
    }
    void openFolder(const QString& name)
    {
        for (CategoryButton* button : menu()->categoryButtons()) {
            if (button->nameText() == name) {
                // Leaves the loop right after the tap, since opening a folder may rebuild the
                // buttons being walked over.
                tap(button);
                return;
            }
        }
        ADD_FAILURE() << "no folder " << name.toStdString();
    }
    qsizetype cartChanges() const
    {
        qsizetype count = 0;
        for (const auto& request : cloud.requests()) {
            // Reading the cart is no change, so GET requests are left out and only those that
            // could alter a cart are counted.
            if (request.method != QLatin1String("GET") && request.path.startsWith(QLatin1String("/api/v1/cart/")))
                ++count;
        }
        return count;
    }

    cloud::StandinCloud central{cloud::StandinCloud::centralApi()};
};

TEST_F(UpdateGateRegisterTest, AnExpiredGraceRefusesANewSaleButAnOpenOrderIsPaid)
{
    cloud::publishRelease(central.state(), QStringLiteral("windows"), {QStringLiteral("1.0.1"), 15, true});
    // The start of the grace is written relative to the test's manual clock, 73 hours back, so the
    // result doesn't depend on the day the test runs. The file has to be there before the check
    // below reads it.
    folder.write(QString::fromLatin1(UpdateGraceStore::kFileName),
                 QStringLiteral(R"({"started_at":"%1","for_build":14})")
                     .arg(utcIsoText(clock.now().addSecs(-73 * 3600)))
                     .toUtf8());
    test::runTask(container->notifier(updateManagerProvider)->checkIfDue());
    // Makes sure the block is in force before the screen opens, so the refusal below comes from
    // the update and from nothing else.
    ASSERT_EQ(container->read(updateDecisionProvider).status, UpdateStatus::mandatoryGraceExpired);
    EXPECT_FALSE(container->read(canStartNewSaleProvider));

    openScreen();
    menuShown();
    openFolder(QStringLiteral("Drinks"));
    // Opening the screen may already have sent cart requests, and cartChanges() has to count only
    // what follows the tap.
    cloud.clearRequests();
    tap(tile(3));
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("New sales are unavailable until Tillora is updated"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    // Gives work that waits on the manual clock time to become due. Without it a count of zero
    // could just mean that it was read too early.
    clock.advance(1s);
    QApplication::processEvents();
    EXPECT_TRUE(state().items().empty());
    EXPECT_EQ(cartChanges(), 0) << "no sale started in the cloud";

    // An order already open is paid as ever.
    const Json order = cloud::order_state::addOrder(
        cloud.state(),
        {{"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}}})}});
    // Covers the order exactly: 2 burgers at 9.5 make 19, so the order can end up fully paid.
    const Json cash = Json::array(
        {{{"method", "cash"}, {"amount", 19}, {"transaction_id", nullptr}, {"gift_card_code", nullptr}}});
    test::runTask(controller()->payOrder(order["id"].get<qint64>(), std::nullopt, std::nullopt, "full", cash, false));
    const Json* stored = cloud::order_state::find(cloud.state(), order["reference_no"].get<std::string>());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["payment_status"]["id"], "paid");
}

}  // namespace
