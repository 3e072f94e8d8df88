// The customer picker over the register, against the stand-in cloud over
// TCP on a real database file: what its body shows, attaching online and
// offline, the walk-in sale, the required-customer mode.

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "app/ui/screens/customer_dialogs_fixture.h"
#include "cloud/cloud_reply.h"
#include "data/pos/pos_cache_store.h"
#include "ui/pos/customer_field.h"
#include "ui/pos/order_panel.h"
#include "ui/pos/totals_panel.h"

namespace tillora {
namespace {

using test::runTask;
using test::waitUntil;
using Body = CustomerPickerDialog::Body;

// Adds nothing to the shared dialog fixture. It gives these tests a suite name of their own.
class CustomerPickerTest : public test::CustomerDialogsTest {};

TEST_F(CustomerPickerTest, TheBodySaysWhyNoCustomerIsListed)
{
    // Before the register has loaded, nothing is known yet.
    host->setPage(new QWidget);
    host->show();
    container->notifier(selectedBranchProvider)->select(1);
    (void)container->read(posControllerProvider);
    // Opened straight after the controller is first read, with no wait between, so that the
    // register is still loading. Waiting here would miss the loading body.
    CustomerPickerDialog* shown = openPicker();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->body(), Body::loading);
    EXPECT_EQ(shown->bodyTitle()->text(), QStringLiteral("Loading customers…"));
    ASSERT_TRUE(waitUntil([&] { return shown->body() == Body::rows; }));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Walk-in Guest"), QStringLiteral("Rana Haddad")}));

    // A search that finds no one.
    typeInto(shown->searchField(), QStringLiteral("zzz"));
    // The row for the walk-in guest goes too, so a search without a match leaves no rows at all.
    EXPECT_EQ(shown->body(), Body::noMatch);
    EXPECT_EQ(shown->bodyTitle()->text(), QStringLiteral("No customer matches your search"));
    EXPECT_TRUE(shown->clearAction()->isVisible());
    shown->clearAction()->trigger();
    // Lets the pending events run, so that the body and the clear button have caught up with the
    // emptied field.
    QApplication::processEvents();
    EXPECT_EQ(shown->body(), Body::rows);
    EXPECT_FALSE(shown->clearAction()->isVisible());

    // The configuration's own list decides between "no one yet" and "no list";
    // the cached copy (written by this run) fills in only when it has someone.
    struct Case {
        // One pairing of the configuration's customer list with the cached one. A null title means
        // that rows are expected, and the listed names are then checked instead.
        const char* name;
        std::optional<Json> customers;  // nullopt: no "customers" key
        Json cached;
        Body body;
        const char* title;
    };
    // An empty list and a missing key look alike to the cashier only when the cache has someone.
    // With an empty cache they part: "No customers yet" against "Customer list unavailable".
    const Case table[] = {
        {"an empty list", Json::array(), Json::array(), Body::empty, "No customers yet"},
        {"no list at all", std::nullopt, Json::array(), Body::unavailable, "Customer list unavailable"},
        {"no list, the cache has someone", std::nullopt, Json::array({Json{{"id", 7}, {"name", "Cached Carla"}}}),
         Body::rows, nullptr},
        {"an empty list, the cache has someone", Json::array(),
         Json::array({Json{{"id", 7}, {"name", "Cached Carla"}}}), Body::rows, nullptr},
    };
    // The picker from the first half is closed before the loop, which opens and closes one of its
    // own for each case.
    shown->dismiss();
    ASSERT_TRUE(answered());
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Json cachedConfig = *state().config;
        cachedConfig["customers"] = c.cached;
        // The cache is written before the state changes and the picker opens, so the picker reads
        // this case's copy. Each case writes both sources, so nothing carries over from the one
        // before.
        runTask(PosCacheStore().saveConfig(cachedConfig, QStringLiteral("demo")));
        publishChanged([&](PosState& next) {
            // The change is made on a copy and shared as a new configuration, which leaves the one
            // that earlier states may still hold untouched.
            Json config = *next.config;
            if (c.customers)
                config["customers"] = *c.customers;
            else
                config.erase("customers");
            next.config = PosState::share(std::move(config));
        });
        CustomerPickerDialog* again = openPicker();
        ASSERT_TRUE(again);
        // The answer is not there at once, so the body is compared only after loading has ended.
        ASSERT_TRUE(waitUntil([&] { return again->body() != Body::loading; }));
        EXPECT_EQ(again->body(), c.body);
        if (c.title)
            EXPECT_EQ(again->bodyTitle()->text(), QString::fromUtf8(c.title));
        else
            EXPECT_EQ(listed(), QStringList{QStringLiteral("Cached Carla")});
        again->dismiss();
        ASSERT_TRUE(answered());
    }
}

TEST_F(CustomerPickerTest, OfflineWithNoOneSavedTheBodySaysSo)
{
    // Emptied before the screen opens, so that the register never loads a customer it could still
    // show offline.
    cloud::viewer_state::viewer(cloud.state())["customers"] = Json::array();
    openScreen();
    // The register finishes loading while online. Going offline earlier would test a till that
    // never got its menu.
    menuShown();
    goOffline();
    CustomerPickerDialog* shown = openPicker();
    // Any body other than loading ends the wait, so a wrong one is reported by name in the next
    // check instead of as a timeout.
    ASSERT_TRUE(waitUntil([&] { return shown->body() != Body::loading; }));
    EXPECT_EQ(shown->body(), Body::offline);
    EXPECT_EQ(shown->bodyTitle()->text(), QStringLiteral("You are offline"));
    EXPECT_EQ(shown->bodyLine()->text(),
              QStringLiteral("Only customers saved on this till are shown. You can still add a new one."));
    EXPECT_FALSE(shoot(QStringLiteral("customer_picker_offline_en")).isEmpty());
    setLanguage(QStringLiteral("ar"));
    EXPECT_FALSE(shoot(QStringLiteral("customer_picker_offline_ar")).isEmpty());
}

TEST_F(CustomerPickerTest, PickingAttachesOnlineAndTheAnswerIsTheRow)
{
    openScreen();
    CustomerPickerDialog* shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return shown->body() == Body::rows; }));
    EXPECT_TRUE(shown->walkInTile()->isSelected()) << "no one attached: the walk-in row";
    EXPECT_FALSE(shown->attachedBanner()->isVisible());
    // Drops the requests made while loading, so the count of attach calls below covers only the
    // tap.
    cloud.clearRequests();
    CustomerTile* rana = shown->rowOf(QStringLiteral("Rana Haddad"));
    ASSERT_TRUE(rana);
    EXPECT_EQ(rana->phone(), QStringLiteral("0790000001"));
    EXPECT_EQ(rana->line(), QStringLiteral("12 Olive Street"));
    tap(rana);
    // The result is read only after the dialog has answered.
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answer->value);
    EXPECT_EQ(jsonMember(*answer->value, "id"), 2);
    EXPECT_EQ(jsonMember(*answer->value, "delivery_zone_id"), 1) << "the register's own map";
    const auto calls = cartCustomerCalls(QStringLiteral("POST"));
    // One tap must make exactly one attach call, and its path ends in the id of the row that was
    // tapped.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].path.endsWith(QLatin1String("/customers/2")));
    ASSERT_TRUE(state().customer());
    EXPECT_EQ(jsonMember(*state().customer(), "name"), "Rana Haddad");

    // Open again: attached shows in the banner and on its row.
    shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return shown->body() == Body::rows; }));
    // The picker is a new dialog here, so the banner and the tick come from the register's state
    // and not from the earlier tap.
    EXPECT_TRUE(shown->attachedBanner()->isVisible());
    EXPECT_EQ(shown->attachedName()->text(), QStringLiteral("Rana Haddad"));
    EXPECT_TRUE(shown->rowOf(QStringLiteral("Rana Haddad"))->isSelected());
    EXPECT_EQ(shown->rowOf(QStringLiteral("Rana Haddad"))->trailing(), QStringLiteral("Attached"));
    EXPECT_FALSE(shown->walkInTile()->isSelected());
    EXPECT_FALSE(shoot(QStringLiteral("customer_picker_attached_en")).isEmpty());
    setLanguage(QStringLiteral("ar"));
    EXPECT_FALSE(shoot(QStringLiteral("customer_picker_attached_ar")).isEmpty());

    // The walk-in row detaches and closes with nothing.
    cloud.clearRequests();
    tap(shown->walkInTile());
    ASSERT_TRUE(answered());
    // The dialog has finished but carries no customer, which is how the caller learns of a walk-in
    // sale.
    EXPECT_FALSE(answer->value);
    EXPECT_EQ(cartCustomerCalls(QStringLiteral("DELETE")).size(), 1);
    // Awaited separately from the answer, so the test does not rely on the register's state being
    // updated by the time the dialog closes.
    ASSERT_TRUE(waitUntil([&] { return state().customer() == nullptr; }));
}

TEST_F(CustomerPickerTest, ACloudRefusalOfTheAttachStaysInTheDialog)
{
    openScreen();
    CustomerPickerDialog* shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return shown->body() == Body::rows; }));
    // Scripted only after the rows are listed, so loading is unaffected. The refusal serves the
    // first attach, and the second tap further down gets the cloud's normal answer.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/customers/{id}"),
                    cloud::CloudReply::json(422, Json{{"message", "This customer is blocked."}}));
    tap(shown->rowOf(QStringLiteral("Rana Haddad")));
    // Both conditions are needed: the dialog has stopped working and has something to say. Either
    // alone could hold before the reply has been handled.
    ASSERT_TRUE(waitUntil([&] { return !shown->isBusy() && shown->error(); }));
    EXPECT_FALSE(answer->done);
    // The dialog shows the register's own error text, which in turn contains the message sent by
    // the cloud.
    EXPECT_EQ(*shown->error(), *state().error);
    EXPECT_TRUE(shown->error()->contains(QLatin1String("This customer is blocked.")));
    EXPECT_TRUE(shown->errorLine()->isVisible());

    // A second try that goes through closes it.
    tap(shown->rowOf(QStringLiteral("Rana Haddad")));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(answer->value);
}

TEST_F(CustomerPickerTest, ACustomerNotYetSyncedIsRefusedOnlineAndAttachedOffline)
{
    openScreen();
    menuShown();
    // The row is kept because its uuid is what identifies the customer later, when there is no id
    // from the server.
    const CustomerRow huda = storeLocalCustomer(QStringLiteral("Huda"), QStringLiteral("0770 111 2222"));
    CustomerPickerDialog* shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("Huda")); }));
    EXPECT_EQ(listed().front(), QStringLiteral("Huda")) << "this till's new customers first";
    CustomerTile* row = shown->rowOf(QStringLiteral("Huda"));
    EXPECT_EQ(row->trailing(), QStringLiteral("Not synced"));
    cloud.clearRequests();
    tap(row);
    // Checked without waiting, since the refusal is decided on the till. The empty list of attach
    // calls below confirms that the cloud was not asked.
    ASSERT_TRUE(shown->error());
    EXPECT_EQ(*shown->error(), QStringLiteral("This customer has not synced yet. Sync the till, then attach them."));
    EXPECT_TRUE(cartCustomerCalls(QStringLiteral("POST")).isEmpty());
    EXPECT_FALSE(answer->done);
    shown->dismiss();
    ASSERT_TRUE(answered());

    goOffline();
    shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("Huda")); }));
    tap(shown->rowOf(QStringLiteral("Huda")));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answer->value);
    // The uuid links the answer to the stored row. The id beside it is the negative local one, the
    // same in the answer and in the register's state.
    EXPECT_EQ(jsonMember(*answer->value, "uuid"), toUtf8(huda.uuid));
    ASSERT_TRUE(state().customer());
    EXPECT_EQ(jsonMember(*state().customer(), "id"), jsonMember(*answer->value, "id"));
    EXPECT_LT(jsonMember(*state().customer(), "id").get<qint64>(), 0);
    EXPECT_TRUE(cloud.requests().isEmpty() || cartCustomerCalls(QStringLiteral("POST")).isEmpty());

    // Offline, the attached local customer is ticked by its uuid.
    shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("Huda")); }));
    EXPECT_TRUE(shown->rowOf(QStringLiteral("Huda"))->isSelected());
    EXPECT_EQ(shown->rowOf(QStringLiteral("Huda"))->trailing(), QStringLiteral("Attached"));
}

TEST_F(CustomerPickerTest, TheListFiltersOnEveryKeystrokeAndFollowsNewLocalRows)
{
    openScreen();
    CustomerPickerDialog* shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return shown->body() == Body::rows; }));
    EXPECT_TRUE(shown->searchField()->hasFocus());
    // 0790000001 typed in Eastern Arabic-Indic digits, one key at a time.
    typeKeys(shown->searchField(), QStringLiteral("۰۷۹"));
    QApplication::processEvents();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Rana Haddad")});
    // The field now holds the digits 0799, while Rana's number starts with 0790, so the extra
    // digit rules her out.
    typeInto(shown->searchField(), QStringLiteral("۹"));
    EXPECT_EQ(shown->body(), Body::noMatch);
    EXPECT_FALSE(shoot(QStringLiteral("customer_picker_no_match_en")).isEmpty());
    setLanguage(QStringLiteral("ar"));
    EXPECT_FALSE(shoot(QStringLiteral("customer_picker_no_match_ar")).isEmpty());
    // Back to English for the rest of the test. Clearing the field afterwards lifts the filter
    // that would hide the new customer.
    setLanguage(QStringLiteral("en"));
    shown->searchField()->clear();

    // A customer stored while the picker is open shows up without reopening.
    storeLocalCustomer(QStringLiteral("Zain"), QStringLiteral("0781 234 5678"));
    // Polled because the new row reaches the open picker through the store, not through a call the
    // test makes on the dialog.
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("Zain")); }));
    // These digits come from the other Arabic set, not the one typed above. Both must match a
    // number stored in Western digits, here one with spaces in it.
    typeInto(shown->searchField(), QStringLiteral("٠٧٨١"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Zain")});
}

TEST_F(CustomerPickerTest, ACustomerRequiredHasNoWalkInAndCannotBeRemoved)
{
    openScreen();
    // The argument turns on the mode in which the order must have a customer.
    CustomerPickerDialog* shown = openPicker(true);
    ASSERT_TRUE(waitUntil([&] { return shown->body() == Body::rows; }));
    EXPECT_FALSE(shown->walkInTile()->isVisible());
    EXPECT_TRUE(shown->requiredNote()->isVisible());
    EXPECT_EQ(shown->requiredNote()->text(),
              QStringLiteral("This order needs a customer. Select one or add a new customer."));
    tap(shown->rowOf(QStringLiteral("Rana Haddad")));
    ASSERT_TRUE(answered());

    shown = openPicker(true);
    // Waits for the banner rather than for the rows, because the checks that follow depend on
    // someone being attached.
    ASSERT_TRUE(waitUntil([&] { return shown->attachedBanner()->isVisible(); }));
    EXPECT_FALSE(shown->requiredNote()->isVisible()) << "someone is attached";
    cloud.clearRequests();
    tap(shown->removeButton());
    // The refusal is immediate and uses the same sentence as the note. No detach call goes out,
    // the customer stays on the order and the dialog stays open.
    ASSERT_TRUE(shown->error());
    EXPECT_EQ(*shown->error(), QStringLiteral("This order needs a customer. Select one or add a new customer."));
    EXPECT_TRUE(cartCustomerCalls(QStringLiteral("DELETE")).isEmpty());
    EXPECT_TRUE(state().customer());
    EXPECT_FALSE(answer->done);
}

TEST_F(CustomerPickerTest, TheRegistersCustomerFieldOpensThePicker)
{
    openScreen();
    CustomerField* field = screen->totalsPanel()->orderPanel()->customerField();
    ASSERT_TRUE(field);
    // Goes through the field on the order panel instead of the fixture's openPicker, so there is
    // no answer to read. The outcome is seen in the picker closing and in the field's text.
    tap(field);
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    // A picker opened from the register is in the ordinary mode, with the walk-in row offered and
    // no demand for a customer.
    EXPECT_FALSE(picker()->requiredNote()->isVisible());
    EXPECT_TRUE(picker()->walkInTile()->isVisible());
    tap(picker()->rowOf(QStringLiteral("Rana Haddad")));
    ASSERT_TRUE(waitUntil([&] { return picker() == nullptr; }));
    // The field follows the register's state, which may change after the picker has gone, so it
    // gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return field->shownText() == QStringLiteral("Rana Haddad"); }));
}

}  // namespace
}  // namespace tillora
