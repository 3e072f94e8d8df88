// The new-customer dialog and its country picker: validation, the create
// call online and offline, the taken phone and "Use existing customer",
// cancelling, and the country rows; against the stand-in cloud over TCP on
// a real database file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/screens/customer_dialogs_fixture.h"
#include "cloud/cloud_reply.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/confirm_dialog.h"

namespace tillora {
namespace {

using test::runTask;
using test::waitUntil;

// The table fixes both the order of the checks (name, country, phone) and the limits on the phone.
// With every field empty, only the name is reported. "call me" has no digits and counts as a
// missing phone, not an invalid one. Four digits ("7501") pass and three ("750") do not; 15 digits
// with the 00 prefix pass and 16 do not.
TEST(NewCustomerRulesTest, TheFirstProblemWins)
{
    struct Case {
        const char* name;
        const char* iso;
        const char* phone;
        std::optional<QString> problem;
    };
    const Case table[] = {
        {"Huda", "IQ", "+964 750 111 2233", std::nullopt},
        {"Huda", "IQ", "009647501112233", std::nullopt},
        {"Huda", "IQ", "7501", std::nullopt},
        {"", "", "", QStringLiteral("Name is required.")},
        {"Huda", "", "", QStringLiteral("Country is required.")},
        {"Huda", "IQ", "", QStringLiteral("Phone is required.")},
        {"Huda", "IQ", "call me", QStringLiteral("Phone is required.")},
        {"Huda", "IQ", "750", QStringLiteral("Enter a valid phone number.")},
        {"Huda", "IQ", "0096475011122334", QStringLiteral("Enter a valid phone number.")},
    };
    for (const Case& c : table)
        EXPECT_EQ(newCustomerProblem(QString::fromUtf8(c.name), QString::fromUtf8(c.iso), QString::fromUtf8(c.phone)),
                  c.problem)
            << c.name << " / " << c.phone;
}

TEST(NewCustomerRulesTest, TheCloudsRefusalsReadAsTheCashierNeedsThem)
{
    // Builds the 422 reply of a failed validation, where "errors" maps one field name to its list
    // of messages.
    const auto invalid = [](const char* field, Json messages) {
        return ApiException(ApiErrorKind::http, QStringLiteral("The given data was invalid."), 422,
                            Json{{"message", "The given data was invalid."}, {"errors", {{field, messages}}}});
    };
    struct Case {
        const char* name;
        ApiException failure;
        bool duplicate;
        QString text;
    };
    // A refusal counts as a duplicate when three things hold together: status 422, an error on the
    // phone field, and wording that says the number is taken. The 409 row has the wording but not
    // the status, so it is false. In the two-message row the telling word stands in the second
    // message and in capitals, yet the text shown is the first message. A field message is
    // preferred to the exception's own, as "already taken" over "Conflict" shows.
    const Case table[] = {
        {"taken", invalid("phone", Json::array({"The phone has already been taken."})), true,
         QStringLiteral("The phone has already been taken.")},
        {"unique, two messages", invalid("phone", Json::array({"Phone must be", "UNIQUE"})), true,
         QStringLiteral("Phone must be")},
        {"Arabic", invalid("phone", Json::array({"رقم الهاتف مسجل مسبقاً"})), true,
         QStringLiteral("رقم الهاتف مسجل مسبقاً")},
        {"another phone problem", invalid("phone", Json::array({"The phone format is invalid."})), false,
         QStringLiteral("The phone format is invalid.")},
        {"another field", invalid("name", Json::array({"The name may not be greater than 255 characters."})), false,
         QStringLiteral("The name may not be greater than 255 characters.")},
        {"taken but not 422",
         ApiException(ApiErrorKind::http, QStringLiteral("Conflict"), 409,
                      Json{{"errors", {{"phone", Json::array({"already taken"})}}}}),
         false, QStringLiteral("already taken")},
        {"no errors", ApiException(ApiErrorKind::http, QStringLiteral("Bad request"), 400, Json::object()), false,
         QStringLiteral("Bad request")},
        {"network", ApiException(ApiErrorKind::network, QStringLiteral("Connection refused")), false,
         QStringLiteral("Could not reach the server — this customer was not saved. Try again.")},
        {"signed out", ApiException(ApiErrorKind::unauthorized, QStringLiteral("Unauthenticated."), 401), false,
         QStringLiteral("Sign in again")},
        {"forbidden", ApiException(ApiErrorKind::http, QStringLiteral("Forbidden"), 403), false,
         QStringLiteral("You are not allowed to add customers — ask a manager")},
        {"server", ApiException(ApiErrorKind::server, QStringLiteral("Server Error"), 500), false,
         QStringLiteral("The server could not save this customer. Try again.")},
    };
    // The two functions are checked on the same failure, because the dialog needs both answers:
    // whether to offer the existing customer, and what to say.
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isDuplicatePhoneRefusal(c.failure), c.duplicate);
        EXPECT_EQ(customerSaveErrorText(c.failure), c.text);
    }
}

TEST(CountryRowsTest, TheRegistersCountriesElseTheDialCodeTable)
{
    // The ids vary in case, blanks and presence. " iq " finds +964, so the lookup ignores blanks
    // and case, while the row keeps the blanks and only turns to capitals. A country without an id
    // stays in the list with an empty code.
    const Json countries = Json::array({Json{{"id", "jo"}, {"name", "Jordan"}}, Json{{"id", "XK"}, {"name", "Kosovo"}},
                                        Json{{"id", " iq "}, {"name", "Iraq"}}, Json{{"name", "Nowhere"}}});
    const std::vector<CountryRow> rows = countryRows(countries);
    const std::vector<CountryRow> expected{{QStringLiteral("+962"), QStringLiteral("JO"), QStringLiteral("Jordan")},
                                           {std::nullopt, QStringLiteral("XK"), QStringLiteral("Kosovo")},
                                           {QStringLiteral("+964"), QStringLiteral(" IQ "), QStringLiteral("Iraq")},
                                           {std::nullopt, QString(), QStringLiteral("Nowhere")}};
    EXPECT_EQ(rows, expected);
    const std::vector<CountryRow> table = countryRows(Json::array());
    // An empty country list falls back to the built-in table, whose rows have dial codes but no
    // names and start with Iraq.
    ASSERT_EQ(table.size(), 179u);
    EXPECT_EQ(table.front(), (CountryRow{QStringLiteral("+964"), QStringLiteral("IQ"), QString()}));

    struct Case {
        const char* search;
        QStringList shown;
    };
    // An empty search keeps every row, even the one without a code. Digits match the dial code
    // with or without the plus: "964" finds one row, while "+96" finds both +962 and +964. The
    // fourth row has neither a code nor a dial code and appears only for the empty search.
    const Case searches[] = {
        {"", {QStringLiteral("JO"), QStringLiteral("XK"), QStringLiteral(" IQ "), QString()}},
        {"jord", {QStringLiteral("JO")}},
        {" IQ", {QStringLiteral(" IQ ")}},
        {"964", {QStringLiteral(" IQ ")}},
        {"+964", {QStringLiteral(" IQ ")}},
        {"+96", {QStringLiteral("JO"), QStringLiteral(" IQ ")}},
        {"xk", {QStringLiteral("XK")}},
        {"zz", {}},
    };
    for (const Case& c : searches) {
        QStringList shown;
        for (const CountryRow& row : rows) {
            if (countryRowMatches(row, QString::fromUtf8(c.search)))
                shown << row.iso;
        }
        EXPECT_EQ(shown, c.shown) << c.search;
    }
}

class AddCustomerTest : public test::CustomerDialogsTest {
protected:
    // The picker over the register, then its "Add customer".
    AddCustomerDialog* openAddDialog(QString countryCode = QStringLiteral("JO"))
    {
        // ASSERT macros work only in functions returning void, so a failed step is recorded with
        // EXPECT and null is returned. Callers therefore assert on the pointer before they use it.
        CustomerPickerDialog* shown = openPicker(false, countryCode);
        EXPECT_TRUE(shown);
        if (!shown)
            return nullptr;
        tap(shown->addButton());
        EXPECT_TRUE(waitUntil([&] { return addDialog() != nullptr; }));
        return addDialog();
    }
    // Types into the fields as a cashier would. An empty address leaves that field untouched, and
    // the events are processed at the end so the dialog has seen all the input before a test taps
    // a button.
    void fill(AddCustomerDialog* dialog, const QString& name, const QString& phone, const QString& address = {})
    {
        typeInto(dialog->nameField(), name);
        typeInto(dialog->phoneField(), phone);
        if (!address.isEmpty()) {
            dialog->addressField()->setFocus();
            typeKeys(dialog->addressField(), address);
        }
        QApplication::processEvents();
    }
    // Gives the body of the latest create call, or a null Json if there was none, so a comparison
    // fails cleanly instead of reading from an empty list.
    Json lastCreate()
    {
        const auto created = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/customers"));
        return created.isEmpty() ? Json() : Json::parse(created.back().body.toStdString());
    }
};

TEST_F(AddCustomerTest, ANewCustomerIsMadeInTheCloudAndAttached)
{
    // Branch 1 has Old Quarter (a fee without its text) and Riverside; Docks is branch 2's.
    openScreen();
    AddCustomerDialog* dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->nameField()->hasFocus());
    EXPECT_EQ(dialog->iso(), QStringLiteral("JO"));
    EXPECT_TRUE(dialog->countryLabel()->text().contains(QLatin1String("+962")));
    ASSERT_TRUE(dialog->zoneChooser()->isVisible()) << "the branch has zones";
    // The order matters as well as the texts: "None" comes first, so index 2 further down selects
    // Riverside.
    QStringList zones;
    for (int i = 0; i < dialog->zoneChooser()->count(); ++i)
        zones << dialog->zoneChooser()->itemText(i);
    EXPECT_EQ(zones, (QStringList{QStringLiteral("None"), QStringLiteral("Old Quarter"), QStringLiteral("Riverside  ·  5")}));

    // Enter moves on; the phone keeps its "+" and blanks, its digits made ASCII.
    typeInto(dialog->nameField(), QStringLiteral("  Huda Salem "));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->phoneField()->hasFocus());
    // The input mixes two sets of non-ASCII digits with ASCII ones. The outer blanks go and the
    // inner ones stay, so the cloud receives "+962 79 555-0101".
    typeKeys(dialog->phoneField(), QStringLiteral(" +٩٦٢ ۷۹ 555-0101 "));
    QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->addressField()->hasFocus());
    typeKeys(dialog->addressField(), QStringLiteral(" 4 Souq St "));
    dialog->zoneChooser()->setCurrentIndex(2);
    EXPECT_EQ(dialog->zoneId(), 2);
    EXPECT_FALSE(shoot(QStringLiteral("add_customer_en")).isEmpty());
    setLanguage(QStringLiteral("ar"));
    EXPECT_FALSE(shoot(QStringLiteral("add_customer_ar")).isEmpty());
    // The language goes back to English before saving. The pictures are taken with the form filled
    // in, so switching languages must not lose what was typed.
    setLanguage(QStringLiteral("en"));

    tap(dialog->saveButton());
    ASSERT_TRUE(answered());
    const Json body = lastCreate();
    // The whole body is compared, so an extra or missing key fails too. The last two values are
    // not entered in this test; the dialog adds them itself.
    EXPECT_EQ(body, (Json{{"name", "Huda Salem"},
                          {"phone", "+962 79 555-0101"},
                          {"phone_country_iso_code", "JO"},
                          {"address", "4 Souq St"},
                          {"delivery_zone_id", 2},
                          {"customer_type", "regular"},
                          {"is_active", true}}));
    // The stand-in holds the record; the cart has the customer.
    const Json& records = cloud::sync_state::customers(cloud.state());
    ASSERT_FALSE(records.empty());
    const Json& record = records.back();
    EXPECT_EQ(record["name"], "Huda Salem");
    ASSERT_TRUE(answer->value);
    EXPECT_EQ(jsonMember(*answer->value, "id"), record["id"]) << "the picker answers the cloud's reply";
    // The picker's answer can come before the cart has the customer, so the cart is polled instead
    // of being read at once.
    ASSERT_TRUE(waitUntil([&] { return state().customer() != nullptr; }));
    EXPECT_EQ(jsonMember(*state().customer(), "id"), record["id"]);
    // The new customer is put at the front of the register's list, not at its end.
    EXPECT_EQ(jsonMember((*state().config)["customers"][0], "name"), "Huda Salem");
}

TEST_F(AddCustomerTest, OfflineTheCustomerWaitsOnThisTillUntilTheNextSyncPass)
{
    openScreen();
    // The menu has to be loaded while the cloud can still be reached; only then is the connection
    // cut.
    menuShown();
    goOffline();
    AddCustomerDialog* dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("Nadia"), QStringLiteral("0770 555 1234"));
    // Clearing here limits the check below to requests caused by the save.
    cloud.clearRequests();
    tap(dialog->saveButton());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answer->value);
    // A negative id marks a record made on this till, so it cannot be mistaken for one numbered by
    // the server.
    EXPECT_LT(jsonMember(*answer->value, "id").get<qint64>(), 0);
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/customers")).isEmpty());
    ASSERT_TRUE(state().customer());
    EXPECT_EQ(jsonMember(*state().customer(), "name"), "Nadia");

    CustomerPickerDialog* shown = openPicker();
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("Nadia")); }));
    // The customer is now both attached to the cart and stored as a waiting record, and the list
    // must still show one row.
    EXPECT_EQ(listed().count(QStringLiteral("Nadia")), 1);
    EXPECT_EQ(shown->rowOf(QStringLiteral("Nadia"))->trailing(), QStringLiteral("Attached"));
    shown->dismiss();
    ASSERT_TRUE(answered());

    // Back online, the next pass pushes it; it is listed once, by its server id, without the mark.
    goOnline();
    runTask(container->notifier(syncControllerProvider)->syncAndWait());
    // Waiting customers go out through the sync endpoint, not through the create endpoint that the
    // online dialog uses.
    const auto pushed = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/sync/customers"));
    ASSERT_EQ(pushed.size(), 1);
    shown = openPicker();
    ASSERT_TRUE(waitUntil([&] {
        // The picker is looked up again on each poll and may be null, so both it and the row are
        // checked before the trailing text is read.
        const CustomerTile* row = picker() ? picker()->rowOf(QStringLiteral("Nadia")) : nullptr;
        return row && row->trailing().isEmpty();
    }));
    EXPECT_EQ(listed().count(QStringLiteral("Nadia")), 1);
    const auto& entries = shown->shownEntries();
    const auto nadia = std::find_if(entries.begin(), entries.end(),
                                    [](const CustomerEntry* entry) { return entry->name == QStringLiteral("Nadia"); });
    // The iterator is dereferenced below, so a missing entry has to stop the test here. The id is
    // optional as well, which is why it is asserted before its value is read.
    ASSERT_NE(nadia, entries.end());
    ASSERT_TRUE((*nadia)->id);
    // The local negative id has been replaced by the server's positive one, and the waiting flag
    // is cleared with it.
    EXPECT_GT(*(*nadia)->id, 0);
    EXPECT_FALSE((*nadia)->pendingSync);
}

TEST_F(AddCustomerTest, ATakenPhoneOffersTheCustomerWhoHasIt)
{
    // Rana (2, 0790000001) is in the register's list; the cloud also has her record.
    seedRecord(Json{{"id", 60}, {"name", "Rana H."}, {"phone", "+962 790 000 001"}});
    // Nadia is only in the cloud, found by its search, with her national number.
    seedRecord(Json{{"id", 61}, {"name", "Nadia"}, {"phone", "+964 770 555 1234"}, {"national_phone", "0770 555 1234"},
                    {"address", "Karrada"}});
    openScreen();

    struct Case {
        const char* name;
        const char* phone;
        const char* language;
        Json found;  // null: not found
        bool searched;
    };
    // The first number is found in the register's own list, so the answer is customer 2 and not
    // the cloud's record 60 for the same phone, and no search is sent. The second is typed in
    // Arabic digits and is known only to the cloud. Its answer carries the national number in
    // place of the international one.
    const Case table[] = {
        {"found among known customers", "0790000001", "en",
         Json{{"id", 2}, {"name", "Rana Haddad"}, {"phone", "0790000001"}, {"address", "12 Olive Street"},
              {"delivery_zone_id", 1}},
         false},
        {"found by the cloud search, in Arabic", "٠٧٧٠ ٥٥٥ ١٢٣٤", "ar",
         Json{{"id", 61}, {"name", "Nadia"}, {"phone", "0770 555 1234"}, {"address", "Karrada"}}, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        setLanguage(QString::fromUtf8(c.language));
        AddCustomerDialog* dialog = openAddDialog();
        ASSERT_TRUE(dialog);
        fill(dialog, QStringLiteral("Someone"), QString::fromUtf8(c.phone));
        tap(dialog->saveButton());
        // Saving is tried first and refused by the cloud; the button for the existing customer
        // depends on that refusal.
        ASSERT_TRUE(waitUntil([&] { return dialog->isDuplicatePhone(); }));
        EXPECT_EQ(*dialog->error(), l10nOf(dialog).t(QStringLiteral(
                                        "This phone number is already registered to another customer.")));
        EXPECT_TRUE(dialog->useExistingButton()->isVisible());
        if (QLatin1String(c.language) == QLatin1String("ar")) {
            EXPECT_FALSE(shoot(QStringLiteral("add_customer_taken_ar")).isEmpty());
        } else {
            EXPECT_FALSE(shoot(QStringLiteral("add_customer_taken_en")).isEmpty());
        }
        // The failed save and earlier calls are dropped, so the counts below cover only what "Use
        // existing customer" sends.
        cloud.clearRequests();
        tap(dialog->useExistingButton());
        ASSERT_TRUE(answered());
        ASSERT_TRUE(answer->value);
        EXPECT_EQ(*answer->value, c.found);
        const auto searches = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/customers"));
        ASSERT_EQ(searches.size(), c.searched ? 1 : 0);
        if (c.searched) {
            // The search uses the last nine digits. 0770 555 1234 has the digits 07705551234,
            // which leaves 705551234, and that also matches the number when it is stored with
            // +964.
            EXPECT_EQ(searches[0].queryValue(QStringLiteral("filters[search]")), QStringLiteral("705551234"));
            EXPECT_EQ(searches[0].queryValue(QStringLiteral("per_page")), QStringLiteral("20"));
        }
        const auto attached = cartCustomerCalls(QStringLiteral("POST"));
        // One attach call per case, addressed to the id of the customer found. The name "Someone"
        // typed in the form plays no part.
        ASSERT_EQ(attached.size(), 1);
        EXPECT_TRUE(attached[0].path.endsWith(QStringLiteral("/customers/") + jsonText(c.found["id"])));
        ASSERT_TRUE(waitUntil([&] { return state().customer() != nullptr; }));
        EXPECT_EQ(jsonMember(*state().customer(), "id"), c.found["id"]);
    }
}

TEST_F(AddCustomerTest, ATakenPhoneNoOneCanFindLeavesAHint)
{
    openScreen();
    AddCustomerDialog* dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("Ali"), QStringLiteral("0781 000 9999"));
    // The reply is scripted before the tap. Its Arabic wording must be recognised as a duplicate,
    // while no customer known to the till or the cloud has this number.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("customers"),
                    cloud::CloudReply::invalid("phone", "رقم الهاتف مستخدم"));
    tap(dialog->saveButton());
    ASSERT_TRUE(waitUntil([&] { return dialog->isDuplicatePhone(); }));
    tap(dialog->useExistingButton());
    // The hint appears only after the lookup has ended without a result, so both conditions are
    // awaited.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLookingUp() && dialog->hint(); }));
    EXPECT_EQ(*dialog->error(),
              QStringLiteral("This till could not look up the existing customer. Search for them in the customer list."));
    EXPECT_EQ(*dialog->hint(), QStringLiteral("The number may belong to a deleted customer or a staff account. Use "
                                              "another number, or ask a manager."));
    EXPECT_TRUE(dialog->useExistingButton()->isVisible()) << "still a duplicate";
    // A failed lookup must not close the picker or hand back a customer. The cashier stays in the
    // form and can change the number.
    EXPECT_FALSE(answer->done);
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/customers")).size(), 1);

    // Another field refused: its own message, no button.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("customers"),
                    cloud::CloudReply::invalid("address", "The address is too long."));
    // The second refusal concerns the address. It has to clear the duplicate state, the hint and
    // the button left by the first one, or the form would go on offering a customer for the wrong
    // reason.
    tap(dialog->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSaving() && dialog->error(); }));
    EXPECT_EQ(*dialog->error(), QStringLiteral("The address is too long."));
    EXPECT_FALSE(dialog->isDuplicatePhone());
    EXPECT_FALSE(dialog->hint());
    EXPECT_FALSE(dialog->useExistingButton()->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Ali")) << "what was typed stays";

    // A validation failure keeps only its own message.
    dialog->nameField()->setText(QStringLiteral("   "));
    tap(dialog->saveButton());
    // Read straight after the tap without waiting, because the form checks its fields before it
    // sends anything. A name of blanks counts as missing.
    EXPECT_EQ(*dialog->error(), QStringLiteral("Name is required."));
}

TEST_F(AddCustomerTest, CancellingAsksOnlyWhenSomethingWasTyped)
{
    openScreen();
    // Blanks only count as untouched.
    AddCustomerDialog* dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    typeInto(dialog->nameField(), QStringLiteral("   "));
    // Cancel closes the form at once here. Only the form goes away; the picker beneath has not
    // answered yet, so a second form can be opened from it.
    tap(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return addDialog() == nullptr; }));
    ASSERT_TRUE(picker()) << "the picker stays as it was";
    EXPECT_FALSE(answer->done);

    tap(picker()->addButton());
    ASSERT_TRUE(waitUntil([&] { return addDialog() != nullptr; }));
    dialog = addDialog();
    typeInto(dialog->phoneField(), QStringLiteral("0770"));
    // Escape pressed inside a field takes the same path as Cancel. With "0770" typed, it opens the
    // question instead of closing the form.
    QTest::keyClick(dialog->phoneField(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ConfirmDialog*>(host->topPanel()) != nullptr; }));
    auto* question = host->topPanel();
    QPushButton* keep = nullptr;
    QPushButton* discard = nullptr;
    // The question's buttons are found by their English labels, so this test relies on the
    // language staying English.
    for (QPushButton* button : question->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Keep editing"))
            keep = button;
        if (button->text() == QStringLiteral("Discard"))
            discard = button;
    }
    ASSERT_TRUE(keep && discard);
    tap(keep);
    // The pointer is compared, not just checked for null: the same form must come back with its
    // text, not a new empty one.
    ASSERT_TRUE(waitUntil([&] { return addDialog() == dialog; }));
    EXPECT_EQ(dialog->phoneField()->text(), QStringLiteral("0770"));

    tap(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ConfirmDialog*>(host->topPanel()) != nullptr; }));
    // Cancel has opened a new question, so its Discard button is looked up again; the one found
    // earlier belongs to the panel already answered.
    for (QPushButton* button : host->topPanel()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Discard"))
            discard = button;
    }
    tap(discard);
    ASSERT_TRUE(waitUntil([&] { return addDialog() == nullptr && picker() != nullptr; }));
    EXPECT_FALSE(answer->done);
}

TEST_F(AddCustomerTest, WhileSavingNeitherEscapeNorCancelCloseIt)
{
    openScreen();
    AddCustomerDialog* dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("Lina"), QStringLiteral("0782 111 2222"));
    cloud::CloudReply slow;
    // The reply is held back for five seconds of the test's clock, so the form stays in its saving
    // state until the clock is moved on.
    slow.afterTheRoute().after(std::chrono::seconds(5));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("customers"), slow);
    tap(dialog->saveButton());
    // Saving begins within the tap itself, so the state can be read without waiting. The field
    // remains enabled, which lets the Escape key below reach the form.
    ASSERT_TRUE(dialog->isSaving());
    EXPECT_TRUE(dialog->saveButton()->isBusy());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->countryButton()->isEnabled());
    EXPECT_TRUE(dialog->nameField()->isEnabled());
    QTest::keyClick(dialog->nameField(), Qt::Key_Escape);
    // This asks for the close directly, without a key press. Neither way may close the form or
    // raise the discard question, although text has been typed.
    dialog->requestDismiss();
    QApplication::processEvents();
    EXPECT_EQ(addDialog(), dialog);
    EXPECT_FALSE(qobject_cast<ConfirmDialog*>(host->topPanel()));
    // The request must have reached the cloud before the clock moves. Otherwise the five-second
    // delay could start after the six-second step and the reply would not fall due.
    ASSERT_TRUE(waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/customers")).isEmpty();
    }));
    clock.advance(std::chrono::seconds(6));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answer->value);
    EXPECT_EQ(jsonMember(*answer->value, "name"), "Lina");
}

TEST_F(AddCustomerTest, TheCountryIsFoundByNameIsoOrDialCode)
{
    openScreen();
    publishChanged([](PosState& next) {
        // The config is shared between states, so it is copied, changed and published as a new
        // value instead of being edited in place.
        Json config = *next.config;
        config["countries"] = Json::array({Json{{"id", "JO"}, {"name", "Jordan"}}, Json{{"id", "IQ"}, {"name", "Iraq"}},
                                           Json{{"id", "XK"}, {"name", "Kosovo"}}});
        next.config = PosState::share(std::move(config));
    });
    // No country code from the register: Iraq.
    AddCustomerDialog* dialog = openAddDialog(QString());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->iso(), QStringLiteral("IQ"));
    EXPECT_TRUE(dialog->countryLabel()->text().contains(QLatin1String("+964")));

    struct Case {
        const char* search;
        QStringList shown;
    };
    const Case searches[] = {
        {"jord", {QStringLiteral("JO")}}, {"xk", {QStringLiteral("XK")}},   {"964", {QStringLiteral("IQ")}},
        {"+964", {QStringLiteral("IQ")}}, {"iq", {QStringLiteral("IQ")}}, {"nowhere", {}},
    };
    tap(dialog->countryButton());
    ASSERT_TRUE(waitUntil([&] { return countryPicker() != nullptr; }));
    CountryPickerDialog* countries = countryPicker();
    // Kosovo has no dial code in the table but must still have a tile, since it is chosen at the
    // end of the test.
    ASSERT_TRUE(countries->tileOf(QStringLiteral("XK")));
    EXPECT_TRUE(countries->tileOf(QStringLiteral("IQ"))->isSelected());
    EXPECT_EQ(countries->tileOf(QStringLiteral("XK"))->dial(), QString()) << "not in the table";
    EXPECT_FALSE(shoot(QStringLiteral("country_picker_en")).isEmpty());
    for (const Case& c : searches) {
        // The field is emptied first, or each search would be added to the one before.
        countries->searchField()->clear();
        typeInto(countries->searchField(), QString::fromUtf8(c.search));
        QStringList shown;
        for (const CountryRow& row : countries->shownRows())
            shown << row.iso;
        EXPECT_EQ(shown, c.shown) << c.search;
        // The empty text must show exactly when no row does, so it is compared on every search and
        // not only for "nowhere".
        EXPECT_EQ(countries->emptyText()->isVisible(), c.shown.isEmpty());
    }
    // The last search hid every row. Clearing it brings the XK tile back, so it can be tapped
    // below.
    countries->searchField()->clear();
    setLanguage(QStringLiteral("ar"));
    EXPECT_FALSE(shoot(QStringLiteral("country_picker_ar")).isEmpty());

    // A country the table does not know can still be chosen: its code alone, and saving goes on.
    tap(countries->tileOf(QStringLiteral("XK")));
    ASSERT_TRUE(waitUntil([&] { return countryPicker() == nullptr; }));
    EXPECT_EQ(dialog->iso(), QStringLiteral("XK"));
    EXPECT_FALSE(dialog->countryLabel()->text().contains(QLatin1Char('+')));
    fill(dialog, QStringLiteral("Arta"), QStringLiteral("044 123 456"));
    tap(dialog->saveButton());
    ASSERT_TRUE(answered());
    EXPECT_EQ(lastCreate()["phone_country_iso_code"], "XK");
}

TEST_F(AddCustomerTest, TheDialCodeTableListsWhenTheRegisterNamesNoCountries)
{
    openScreen();
    // The register's code comes in lower case and is turned to capitals, so it matches the table's
    // codes.
    AddCustomerDialog* dialog = openAddDialog(QStringLiteral("us"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->iso(), QStringLiteral("US"));
    tap(dialog->countryButton());
    ASSERT_TRUE(waitUntil([&] { return countryPicker() != nullptr; }));
    CountryPickerDialog* countries = countryPicker();
    EXPECT_EQ(countries->shownRows().size(), 179u);
    EXPECT_EQ(countries->tileOf(QStringLiteral("IQ"))->title(), QStringLiteral("IQ")) << "unnamed: its code";
    typeInto(countries->searchField(), QStringLiteral("+7"));
    QStringList shown;
    for (const CountryRow& row : countries->shownRows())
        shown << row.iso;
    // Several countries can share a dial code, and "+7" may match more rows than these two, so the
    // test asks for containment instead of an exact list.
    EXPECT_TRUE(shown.contains(QStringLiteral("RU")) && shown.contains(QStringLiteral("KZ")));
    // Closing the picker without tapping a row must leave the earlier choice as it was.
    tap(countries->closeButton());
    ASSERT_TRUE(waitUntil([&] { return countryPicker() == nullptr; }));
    EXPECT_EQ(dialog->iso(), QStringLiteral("US"));
}

}  // namespace
}  // namespace tillora
