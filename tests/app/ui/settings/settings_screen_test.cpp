/*
 * Drives the settings screen with simulated clicks and typing against a scripted cloud, and checks
 * what it shows, what it sends and which replies it ignores. A test may first change the cloud's
 * stored tab; it then opens the screen, picks a tab, edits fields found by their generated names,
 * and reads the settings, the unsaved mark, the notice and the recorded requests. Delayed replies
 * run on a manual clock that a test moves itself. Such a reply needs a fixed order: script it,
 * start the request, wait until the cloud has it, then advance the clock. Editor names hold the
 * tab and the load number, so editors are looked up again after a tab change or a reload.
 */
#include "ui/settings/settings_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/ui/admin/form_fixture.h"
#include "async/manual_clock.h"
#include "cloud/png_image.h"
#include "cloud/settings_endpoints.h"
#include "data/diagnostics.h"
#include "data/file_dialogs_provider.h"
#include "data/local/app_database_provider.h"
#include "data/pos/currency_precision.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/settings/settings_api.h"
#include "support/scripted_file_dialogs.h"
#include "ui/settings/multi_select_sheet.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/settings_dimmed.h"
#include "ui/settings/settings_field_editors.h"
#include "ui/settings/settings_image_field.h"
#include "ui/settings/settings_password_field.h"
#include "ui/settings/settings_save_bar.h"
#include "ui/settings/settings_switch_tile.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/widgets/cloud_image_view.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {
namespace {

using namespace std::chrono_literals;
using cloud::CloudReply;

// The clock goes first and last: the cloud's timers stop on it when it goes.
struct ClockFirst {
    ManualClock clock;
};

// Base classes are built left to right and destroyed right to left, so the order of these two is
// what makes the clock outlive the form fixture. The using declaration below keeps the combo box
// form of choose() visible next to the tab form declared here, which would otherwise hide it.
class SettingsScreenTest : public ClockFirst, public test::FormFixture {
protected:
    using FormFixture::choose;
    // The lambda captures a copy of the shared pointer, so the screen's file dialogs and the ones
    // a test scripts through `dialogs` are the same object.
    std::vector<state::Override> extraOverrides() override
    {
        return {fileDialogsProvider.overrideWith(
            [dialogs = dialogs](state::Ref&) -> std::shared_ptr<platform::FileDialogService> { return dialogs; })};
    }
    void SetUp() override
    {
        // The base set-up comes before the sign-in. Tests start as the owner; the failure test
        // swaps in a cashier's token to be refused.
        FormFixture::SetUp();
        signInOwner();
    }
    void TearDown() override
    {
        // The screen was built on *container, so another page takes its place before the container
        // goes.
        host->setPage(new QWidget);
        QApplication::processEvents();
        // Asking whether the database exists first limits the closing to tests that brought it up.
        if (container->exists(appDatabaseProvider)) {
            // The handle is taken before the container is reset because the database is closed
            // after it: first the providers go, then the connection they used.
            auto database = container->read(appDatabaseProvider);
            container.reset();
            test::runTask(database->sql().close());
        }
        FormFixture::TearDown();
    }

    // The screen as the shell shows it, once its first tab has loaded.
    SettingsScreen* open()
    {
        // The result is also kept in `screen`, which the helpers below read, so open() has to run
        // before any of them.
        screen = new SettingsScreen(*container);
        host->setPage(screen);
        settle();
        return screen;
    }
    // ASSERT returns from this helper only. When the wait runs out the failure is recorded, but
    // the calling test goes on with its next line.
    void settle() { ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); })); }
    // Picks a tab and waits for it, and for its picture previews: their
    // requests keep timers on the test's clock.
    void choose(const QString& tab)
    {
        // settle() returns at once when nothing is loading, so this pair relies on the click
        // itself having started the load.
        QTest::mouseClick(screen->tabBar()->pill(tab), Qt::LeftButton);
        settle();
        // Any state but loading ends the wait, and a tab without previews passes at once.
        ASSERT_TRUE(test::waitUntil([&] {
            for (auto* preview : screen->findChildren<CloudImageView*>()) {
                if (preview->state() == CloudImageView::State::loading)
                    return false;
            }
            return true;
        }));
    }

    template <class W = QWidget>
    W* editor(const char* prefix, const char* key) const
    {
        // The name is built from the prefix for the editor's kind, the tab, the load counter and
        // the key, so only an editor of the current load can match. The result is null when there
        // is none or when it is not a W; the default QWidget accepts an editor of any class.
        const QString name = settingEditorIdentity(QString::fromLatin1(prefix), screen->tab(), screen->loadCounter(),
                                                   QString::fromLatin1(key));
        return screen->findChild<W*>(name);
    }
    QStringList cardTitles() const
    {
        QStringList titles;
        // Titles come in the order of cards(), which lets a test compare the whole list at once.
        // The cast is unchecked and needs each card to be a SettingsCard.
        for (QWidget* card : screen->cards())
            titles << static_cast<SettingsCard*>(card)->title()->text();
        return titles;
    }
    // The dimmer around `widget`, if any.
    static SettingsDimmed* dimmerOf(QWidget* widget)
    {
        // The walk starts at the widget itself and goes outwards, so the nearest dimmer wins. A
        // null widget gives null.
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            if (auto* dimmer = qobject_cast<SettingsDimmed*>(up))
                return dimmer;
        }
        return nullptr;
    }
    static void retype(QLineEdit* input, const QString& text)
    {
        input->setFocus();
        input->selectAll();
        // Backspace removes the selected text as a step of its own because keyClicks with an empty
        // string sends no key. This is how retype(input, QString()) empties a field.
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // This is a reference into the screen's own settings and follows later edits. Tests that need
    // the earlier value copy it into a Json first.
    const Json& value(const char* key) const { return screen->settings()[key]; }
    // isHidden() asks about the mark's own flag, whereas isVisible() would also depend on its
    // parents being shown.
    bool marked() const { return !screen->saveBar()->unsavedMark()->isHidden(); }
    // Counts every matching save recorded since the test began or since the last clearRequests(),
    // so a second save is expected as size 2.
    QList<cloud::CloudRequest> puts(const char* tab) const
    {
        return cloud.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/settings/%1/update").arg(QLatin1String(tab)));
    }
    QString notice() const
    {
        const auto& current = host->notices()->current();
        // With no notice showing, the result is a null string, which equals no expected text.
        return current ? current->text : QString();
    }
    // Gives the cloud's stored settings by reference. A change made here shows up at the tab's
    // next load, so it has to come before open() or choose().
    Json& cloudTab(const char* tab) { return cloud::settings_state::tab(cloud.state(), tab)["settings"]; }
    // The multi-select sheet showing now, once it has opened.
    MultiSelectSheet* openSheet()
    {
        // EXPECT is used because ASSERT works only in functions that return void. After a timeout
        // the cast below gives null, and callers check for that.
        EXPECT_TRUE(test::waitUntil([&] { return dynamic_cast<MultiSelectSheet*>(host->topPanel()) != nullptr; }));
        return dynamic_cast<MultiSelectSheet*>(host->topPanel());
    }
    // Chooses `ids` in the open multi-select sheet (toggling each), then "Done".
    void tickAndFinish(const QStringList& ids)
    {
        MultiSelectSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // A click flips the row, so an id listed twice ends as it began and an id already ticked
        // is removed.
        for (const QString& id : ids) {
            auto* row = sheet->findChild<QCheckBox*>(QStringLiteral("multi_select_option.") + id);
            ASSERT_NE(row, nullptr) << id.toStdString();
            QTest::mouseClick(row, Qt::LeftButton);
        }
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        // Waits for the sheet to close, then handles the events still queued, so that the chosen
        // list has reached the screen before the caller looks at it.
        ASSERT_TRUE(test::waitUntil([&] { return host->openPanels().empty(); }));
        QApplication::processEvents();
    }

    // A small PNG file for the open-file dialog to give.
    QString writePicture()
    {
        const QString path = files.filePath(QStringLiteral("logo.png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are flushed when `file` goes out of scope at the return, before the upload
        // opens the path.
        file.write(cloud::pngImage(16, 16, {200, 40, 40}, {40, 40, 200}));
        return path;
    }

    // The folder and its contents are removed with the fixture. A path in it that was never
    // written serves as the unreadable file.
    QTemporaryDir files;
    // Made with the fixture object, so it is already there when the overrides capture it.
    std::shared_ptr<test::ScriptedFileDialogs> dialogs = std::make_shared<test::ScriptedFileDialogs>();
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, EveryTabLoadsIntoItsCards)
{
    open();
    // Pairs a tab with its card titles in order. "Other settings" comes last wherever it appears,
    // because it collects the keys that belong to no known group.
    const std::pair<const char*, QStringList> tabs[] = {
        {"general", {"Region & country", "Language", "Date & time", "Other settings"}},
        {"application", {"Application name", "Other settings"}},
        {"currency", {"Currency", "Exchange rate service", "Automatic updates"}},
        {"kitchen", {"Automatic refresh", "Pause when idle", "Other settings"}},
        {"logo", {"Branding"}},
        {"mail", {"Transport", "Sender identity", "SMTP server"}},
    };
    for (const auto& [tab, titles] : tabs) {
        // open() has already loaded the first tab. Skipping it keeps the count of general requests
        // below about that one load.
        if (screen->tab() != QLatin1String(tab))
            choose(QString::fromLatin1(tab));
        EXPECT_EQ(cardTitles(), titles) << tab;
        EXPECT_TRUE(screen->tabBar()->pill(QString::fromLatin1(tab))->isSelected());
        EXPECT_FALSE(screen->isDirty()) << tab;
        EXPECT_FALSE(screen->saveBar()->isHidden());
    }
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/settings/general")).size(), 1);

    // Unknown keys in the reply's order, each with the editor its kind asks for.
    choose(QStringLiteral("general"));
    // The prefix and the widget class together show the kind: a multi-line text box, a colour
    // field and a list field.
    EXPECT_NE(editor<QPlainTextEdit>("text_", "business_description"), nullptr);
    EXPECT_NE(editor<QLineEdit>("color_", "brand_color"), nullptr);
    EXPECT_NE(editor("multi_", "table_tags"), nullptr);
    // The card of ungrouped keys is the last one.
    auto* other = static_cast<SettingsCard*>(screen->cards().back());
    EXPECT_EQ(other->subtitle()->text(),
              QStringLiteral("Sent by the server and saved with the rest, but not grouped by this version of the app."));
    QList<QWidget*> order{editor("text_", "business_description"), editor("color_", "brand_color"),
                          editor("multi_", "table_tags")};
    // The editors can have different parents, so their positions are mapped into the screen's
    // coordinates before the heights are compared.
    EXPECT_LT(order[0]->mapTo(screen, QPoint()).y(), order[1]->mapTo(screen, QPoint()).y());
    EXPECT_LT(order[1]->mapTo(screen, QPoint()).y(), order[2]->mapTo(screen, QPoint()).y());

    // A key of a known group that the cloud leaves out is not shown; a group
    // left with no key makes no card; a tab with no grouped key is titled as the tab.
    cloudTab("kitchen") = Json::parse(R"({"auto_refresh_interval": 100, "night_mode": true})");
    cloudTab("logo") = Json::parse(R"({"watermark": "x"})");
    choose(QStringLiteral("kitchen"));
    // auto_refresh_interval is all that remains of the first group and night_mode is in no group.
    // "Pause when idle" has lost its keys and so its card.
    EXPECT_EQ(cardTitles(), (QStringList{QStringLiteral("Automatic refresh"), QStringLiteral("Other settings")}));
    EXPECT_EQ(editor("drop_", "auto_refresh_mode"), nullptr);
    choose(QStringLiteral("logo"));
    EXPECT_EQ(cardTitles(), QStringList{QStringLiteral("Logo")});
    EXPECT_EQ(static_cast<SettingsCard*>(screen->cards().front())->subtitle()->text(),
              QStringLiteral("Synced with the server — changes apply to the web admin too."));
    // Settings that are a list and not an object count as no settings: the tab gets one card named
    // after it, a label saying there are none, and an empty object to work on.
    cloudTab("mail") = Json::array({1});
    choose(QStringLiteral("mail"));
    EXPECT_EQ(cardTitles(), QStringList{QStringLiteral("Mail")});
    EXPECT_NE(screen->findChild<QLabel*>(QStringLiteral("settings_none")), nullptr);
    EXPECT_EQ(screen->settings(), Json::object());
}

TEST_F(SettingsScreenTest, ConditionsDimTheirRowsAndDimmedInputsStillTakeTyping)
{
    open();
    choose(QStringLiteral("kitchen"));
    // The switch is off at first, which is why the row that depends on it starts out dimmed.
    auto* enabled = editor<SettingsSwitchTile>("switch_", "auto_refresh_enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(dimmerOf(enabled), nullptr) << "the switch itself is never dimmed";
    auto* interval = editor<QLineEdit>("text_", "auto_refresh_interval");
    ASSERT_NE(dimmerOf(interval), nullptr);
    EXPECT_DOUBLE_EQ(dimmerOf(interval)->opacity(), 0.45);
    // Compares the two pointers: the interval and the mode sit inside the same dimmer and fade
    // together.
    EXPECT_EQ(dimmerOf(editor("drop_", "auto_refresh_mode")), dimmerOf(interval)) << "one dimmer per row";
    EXPECT_FALSE(dimmerOf(editor("text_", "auto_refresh_idle_timeout"))->isDimmed()) << "the number 1 is on";

    retype(interval, QStringLiteral("20000"));
    // The typed digits are stored as a number, not as text.
    EXPECT_EQ(value("auto_refresh_interval"), 20000) << "a dimmed field still takes typing";

    // A click on the tile's label flips the switch as a click on the toggle would.
    QTest::mouseClick(enabled->label(), Qt::LeftButton);
    EXPECT_EQ(value("auto_refresh_enabled"), true);
    EXPECT_FALSE(dimmerOf(interval)->isDimmed());
    // isDimmed() changes at once, but the opacity moves from 0.45 to 1.0 on the test's clock, so
    // it is checked only after time has been advanced.
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(dimmerOf(interval)->opacity(), 1.0);

    // The exchange rate keys follow the chosen service.
    choose(QStringLiteral("currency"));
    // Looks the field up on each call and needs it to exist inside a dimmer.
    const auto dimmed = [&](const char* key) { return dimmerOf(editor<QLineEdit>("secret_", key))->isDimmed(); };
    EXPECT_FALSE(dimmed("fixer_access_key"));
    EXPECT_TRUE(dimmed("forge_api_key"));
    EXPECT_TRUE(dimmed("currency_data_feed_api_key"));
    EXPECT_TRUE(dimmerOf(editor("drop_", "auto_refresh_currency_rate_frequency"))->isDimmed());
    // Option 1 is "forge". Choosing it swaps which key field is dimmed, without a reload.
    choose(editor<QComboBox>("drop_", "currency_rate_exchange_service"), 1);
    EXPECT_EQ(value("currency_rate_exchange_service"), "forge");
    EXPECT_TRUE(dimmed("fixer_access_key"));
    EXPECT_FALSE(dimmed("forge_api_key"));

    // SMTP rows are dimmed for any other transport.
    choose(QStringLiteral("mail"));
    EXPECT_FALSE(dimmerOf(editor<QLineEdit>("text_", "mail_host"))->isDimmed());
    // Option 2 is "log", for which the server fields mean nothing.
    choose(editor<QComboBox>("drop_", "mail_mailer"), 2);
    EXPECT_EQ(value("mail_mailer"), "log");
    for (const char* key : {"mail_host", "mail_username", "mail_encryption"}) {
        // The keys have editors of different kinds: mail_encryption is a drop-down and the others
        // are tried as plain text first, with the secret field as the fallback. Wrapping the
        // literal in std::string compares the characters and not the two addresses.
        QWidget* field = editor(key == std::string("mail_encryption") ? "drop_" : "text_", key);
        EXPECT_TRUE(dimmerOf(field ? field : editor("secret_", key))->isDimmed()) << key;
    }
}

TEST_F(SettingsScreenTest, EachEditorWritesItsValueIntoTheTab)
{
    // The stored zone is not among the options, so this case also shows that a field with no valid
    // choice can be given one.
    cloudTab("general")["default_timezone"] = "Mars/Base";
    open();
    // One edit and its result. The edit is a function because the editors it looks up exist only
    // once the tab has loaded.
    struct Case {
        const char* tab;
        const char* key;
        std::function<void()> edit;
        // The value the key must hold afterwards. Text that reads as a number is stored as one
        // (465), text that does not is kept as typed (1.2.3), and an emptied number or a blank
        // secret becomes null.
        Json written;
    };
    // Cases of one tab stand together, so a tab is loaded once and its edits pile up. Plain text
    // keeps its outer spaces (" Bistro "), while a secret of two spaces counts as empty. In
    // "4x5.5" the letter is refused as it is typed, which leaves 45.5.
    const std::vector<Case> cases{
        {"general", "default_country", [&] { choose(editor<QComboBox>("drop_", "default_country"), 2); }, "EG"},
        // The cloud's number comes back as the option's id text.
        {"general", "start_of_week", [&] { choose(editor<QComboBox>("drop_", "start_of_week"), 1); }, "1"},
        {"general", "default_timezone", [&] { choose(editor<QComboBox>("drop_", "default_timezone"), 1); }, "Asia/Dubai"},
        {"general", "supported_countries",
         [&] {
             QTest::mouseClick(editor("multi_", "supported_countries"), Qt::LeftButton);
             // SA is clicked twice and so stays in the list, while EG is clicked once and comes
             // in. The comparison is by order as well as content.
             tickAndFinish({QStringLiteral("SA"), QStringLiteral("EG"), QStringLiteral("SA")});
         },
         Json::array({"AE", "EG", "SA"})},
        // A list without an option list offers its own entries, to remove.
        {"general", "table_tags",
         [&] {
             QTest::mouseClick(editor("multi_", "table_tags"), Qt::LeftButton);
             // "window" was ticked because it was in the list. One click takes it out, and the
             // other two keep their order.
             tickAndFinish({QStringLiteral("window")});
         },
         Json::array({"patio", "bar"})},
        {"general", "business_description",
         [&] {
             auto* input = editor<QPlainTextEdit>("text_", "business_description");
             input->setFocus();
             // The cursor goes to the end first so the typed words are added after the stored
             // text.
             input->moveCursor(QTextCursor::End);
             QTest::keyClicks(input, QStringLiteral(" Halal."));
         },
         "Family restaurant since 1998. Halal."},
        {"general", "brand_color", [&] { retype(editor<QLineEdit>("color_", "brand_color"), QStringLiteral("#fff ")); },
         "#fff "},
        {"application", "app_tagline",
         [&] {
             // The two language fields are found by the key plus a suffix, yet both write into one
             // object under app_tagline.
             auto* english = editor<QLineEdit>("tr_", "app_tagline_en");
             english->setFocus();
             english->end(false);
             QTest::keyClicks(english, QStringLiteral(" !"));
             // An emptied translation stays an empty string. It does not become null and its
             // member is not dropped.
             retype(editor<QLineEdit>("tr_", "app_tagline_ar"), QString());
         },
         Json{{"en", "Fresh every day !"}, {"ar", ""}}},
        {"application", "footer_description",
         [&] { QTest::keyClicks(editor<QPlainTextEdit>("text_", "footer_description"), QStringLiteral("  Thanks ")); },
         "  Thanks "},
        {"application", "app_name", [&] { retype(editor<QLineEdit>("text_", "app_name"), QStringLiteral(" Bistro ")); },
         " Bistro "},
        {"currency", "currency_precision", [&] { retype(editor<QLineEdit>("text_", "currency_precision"), QString()); },
         nullptr},
        {"currency", "supported_currencies",
         [&] {
             QTest::mouseClick(editor("multi_", "supported_currencies"), Qt::LeftButton);
             tickAndFinish({QStringLiteral("EUR")});
         },
         Json::array({"SAR", "USD", "EUR"})},
        {"currency", "fixer_access_key",
         [&] { retype(editor<QLineEdit>("secret_", "fixer_access_key"), QStringLiteral("  ")); }, nullptr},
        {"currency", "auto_refresh_currency_rates",
         [&] { QTest::mouseClick(editor<SettingsSwitchTile>("switch_", "auto_refresh_currency_rates")->toggle(), Qt::LeftButton); },
         true},
        {"kitchen", "auto_refresh_interval",
         [&] { retype(editor<QLineEdit>("text_", "auto_refresh_interval"), QStringLiteral("1.2.3")); }, "1.2.3"},
        {"kitchen", "auto_refresh_idle_timeout",
         [&] { retype(editor<QLineEdit>("text_", "auto_refresh_idle_timeout"), QStringLiteral("4x5.5")); }, 45.5},
        {"kitchen", "ticket_accent_color",
         [&] { retype(editor<QLineEdit>("color_", "ticket_accent_color"), QStringLiteral("80FF0000")); }, "80FF0000"},
        {"mail", "mail_port", [&] { retype(editor<QLineEdit>("text_", "mail_port"), QStringLiteral("465")); }, 465},
        {"mail", "mail_password",
         [&] { retype(editor<QLineEdit>("secret_", "mail_password"), QStringLiteral("n3w pass")); }, "n3w pass"},
        {"mail", "mail_encryption", [&] { choose(editor<QComboBox>("drop_", "mail_encryption"), 1); }, "ssl"},
    };
    for (const Case& c : cases) {
        if (screen->tab() != QLatin1String(c.tab))
            choose(QString::fromLatin1(c.tab));
        // A copy, because the edit changes the settings it came from.
        const Json before = screen->settings();
        c.edit();
        QApplication::processEvents();
        EXPECT_EQ(value(c.key), c.written) << c.key;
        // Puts the old value back into a copy and compares the whole tab. A difference that
        // remains means the edit touched another key.
        Json others = screen->settings();
        others[c.key] = before[c.key];
        EXPECT_EQ(others, before) << c.key << ": only its own key changes";
        EXPECT_TRUE(marked()) << c.key;
        EXPECT_TRUE(screen->isDirty()) << c.key;
    }
}

TEST_F(SettingsScreenTest, EditorsShowTheirValues)
{
    // These three values are placed in the cloud before open(), which loads the general tab.
    cloudTab("general")["default_timezone"] = "Mars/Base";
    cloudTab("general")["supported_locales"] = Json::array();
    cloudTab("general")["supported_countries"] = Json::array({"SA", "ZZ"});
    open();
    auto* timezone = editor<QComboBox>("drop_", "default_timezone");
    // A stored value outside the options selects nothing, and the placeholder shows in its place.
    // The value is not swapped for the first option.
    EXPECT_EQ(timezone->currentIndex(), -1);
    EXPECT_EQ(timezone->placeholderText(), QStringLiteral("Not set"));
    // The cloud holds a number here while the options have text ids, and the match still finds the
    // day.
    EXPECT_EQ(editor<QComboBox>("drop_", "start_of_week")->currentText(), QStringLiteral("Sunday"));
    EXPECT_EQ(editor<QComboBox>("drop_", "default_date_format")->count(), 2);
    // SA is known and shows its name. ZZ is in no option, so its id is shown and the entry is not
    // lost from view.
    EXPECT_EQ(editor("multi_", "supported_countries")->findChild<QLabel*>(QStringLiteral("multi_summary"))->text(),
              QStringLiteral("Saudi Arabia, ZZ"));
    auto* locales = editor("multi_", "supported_locales");
    EXPECT_EQ(locales->findChild<QLabel*>(QStringLiteral("multi_summary"))->text(), QStringLiteral("None selected"));
    // With nothing selected, the badge is hidden.
    EXPECT_TRUE(locales->findChild<QLabel*>(QStringLiteral("multi_badge"))->isHidden());

    // Colour swatches follow the typed text.
    auto* colour = editor<QLineEdit>("color_", "brand_color");
    // The swatch is an action inside the field, named after the field with ".swatch" added, and
    // holds its colour as data. It is read afresh on each call.
    const auto swatch = [&] { return colour->findChild<QAction*>(colour->objectName() + QStringLiteral(".swatch"))->data(); };
    // rgba() packs alpha, red, green and blue in that order, so the leading FF is full opacity.
    EXPECT_EQ(swatch().value<QColor>().rgba(), 0xFF3D4EF5);
    retype(colour, QStringLiteral("803D4EF5"));
    // Of eight digits the first two are the alpha: 803D4EF5 gives alpha 80 and colour 3D4EF5. The
    // leading # may be left out.
    EXPECT_EQ(swatch().value<QColor>().alpha(), 0x80);
    retype(colour, QStringLiteral("#fff"));
    EXPECT_FALSE(swatch().isValid()) << "three digits name no colour";

    choose(QStringLiteral("kitchen"));
    auto* interval = editor<QLineEdit>("text_", "auto_refresh_interval");
    EXPECT_EQ(interval->text(), QStringLiteral("15000"));
    // The unit label takes its name from the field but is looked up from the screen, as it need
    // not be the field's child.
    EXPECT_EQ(screen->findChild<QLabel*>(interval->objectName() + QStringLiteral(".unit"))->text(), QStringLiteral("ms"));
    // retype() clears the field first and the letters are then refused, so the field ends empty
    // and its value null, not the old 15000.
    retype(interval, QStringLiteral("abc"));
    EXPECT_EQ(interval->text(), QString()) << "only digits and a point can be typed";
    EXPECT_EQ(value("auto_refresh_interval"), nullptr);

    choose(QStringLiteral("mail"));
    auto* password = editor<QLineEdit>("secret_", "mail_password");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QString::fromLatin1(cloud::settings_state::kMailPassword));
}

TEST_F(SettingsScreenTest, TheUnsavedMarkComparesEncodingsNotEditHistory)
{
    open();
    choose(QStringLiteral("application"));
    EXPECT_FALSE(marked());
    // The discard button follows the mark: it is hidden as long as there is nothing to discard.
    EXPECT_TRUE(screen->saveBar()->discardButton()->isHidden());
    auto* name = editor<QLineEdit>("text_", "app_name");
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("s"));
    EXPECT_TRUE(marked());
    EXPECT_FALSE(screen->saveBar()->discardButton()->isHidden());
    // The mark goes off when the content equals the loaded one again, even though keys were
    // pressed. A flag set on the first edit would stay on.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(marked()) << "typed back to the loaded value";

    auto* arabic = editor<QLineEdit>("tr_", "app_tagline_ar");
    arabic->setFocus();
    arabic->end(false);
    QTest::keyClicks(arabic, QStringLiteral("x"));
    EXPECT_TRUE(marked()) << "a translated member counts";
    QTest::keyClick(arabic, Qt::Key_Backspace);
    EXPECT_FALSE(marked());

    // A tab change drops the edits without a question; coming back shows the cloud's values.
    QTest::keyClicks(name, QStringLiteral(" Two"));
    choose(QStringLiteral("logo"));
    // No panel is open, so the tab changed without asking.
    EXPECT_EQ(host->openPanels().size(), 0u);
    choose(QStringLiteral("application"));
    // Coming back is a new load with new editors, so the field is looked up again and `name` is
    // not used.
    EXPECT_EQ(editor<QLineEdit>("text_", "app_name")->text(), QStringLiteral("Demo Bistro"));
    EXPECT_FALSE(marked());
}

TEST_F(SettingsScreenTest, SaveSendsTheWholeTabAndTheRegisterTakesTheNewPrecision)
{
    // The register is up, with its menu watched.
    (void)container->read(posControllerProvider);
    // The register has to be ready first, because the last checks are about it reading its cart
    // again.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
    // The subscription is held until the test ends, so the menu stays watched and a change reaches
    // it. `precision` below does the same for the currency precision.
    auto menu = container->listen(posMenuProvider, [](auto&, auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posMenuProvider).isData(); }));
    auto precision = container->listen(currencyPrecisionProvider, [](auto&, auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(appSettingsProvider).isData(); }));
    // The precision before the save, so that the later wait for 3 proves a change.
    EXPECT_EQ(container->read(currencyPrecisionProvider), 2);
    const QString cartPath = QStringLiteral("/api/v1/cart/") + container->notifier(posControllerProvider)->cartToken();

    open();
    choose(QStringLiteral("currency"));
    // The tab as it came from the cloud, used below to build the expected request.
    const Json loaded = screen->settings();
    retype(editor<QLineEdit>("text_", "currency_precision"), QStringLiteral("3"));
    // Drops the requests of the start-up, so a cart or menu read found below can only have come
    // after this point.
    cloud.clearRequests();
    QTest::mouseClick(screen->saveBar()->saveButton(), Qt::LeftButton);
    // Saving begins within the click, and the button is disabled to hold off a second one.
    EXPECT_TRUE(screen->isSaving());
    EXPECT_FALSE(screen->saveBar()->saveButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));

    ASSERT_EQ(puts("currency").size(), 1);
    Json expected = loaded;
    expected["currency_precision"] = 3;
    // Compares the bytes and not the parsed values, so a changed key order or a number sent as
    // text would fail too.
    EXPECT_EQ(puts("currency").front().body, QByteArray::fromStdString(expected.dump()))
        << "every key as received, in its order, the untouched secret included";
    EXPECT_EQ(notice(), QStringLiteral("Settings saved"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::success);
    EXPECT_FALSE(marked());

    // Nothing here sets the precision by hand. It becomes 3 only when the app settings are read
    // again after the save.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currencyPrecisionProvider) == 3; }))
        << "the app settings loaded again";
    EXPECT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("GET"), cartPath).isEmpty(); }))
        << "the register reads its cart again";
    EXPECT_TRUE(test::waitUntil([&] {
        for (const auto& request : cloud.requests()) {
            if (request.path.contains(QStringLiteral("/menu-items/")))
                return true;
        }
        return false;
    })) << "and its menu";

    // Save with nothing changed sends the same tab again.
    QTest::mouseClick(screen->saveBar()->saveButton(), Qt::LeftButton);
    // The requests were not cleared since the first save, so two are expected.
    ASSERT_TRUE(test::waitUntil([&] { return puts("currency").size() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));
    EXPECT_EQ(puts("currency").back().body, puts("currency").front().body);
    EXPECT_EQ(notice(), QStringLiteral("Settings saved"));
}

TEST_F(SettingsScreenTest, LoadAndSaveFailuresSayWhatHappened)
{
    // A cashier may not read these settings. The token is swapped before the screen opens, so the
    // first load is already refused.
    container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
    open();
    EXPECT_EQ(screen->error(), QStringLiteral("You do not have access to these settings."));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("settings_error"))->text(), *screen->error());
    EXPECT_TRUE(screen->saveBar()->isHidden());

    signInOwner();
    // A scripted reply answers one request. Once the failures below are used up, the retry gets
    // the cloud's ordinary answer.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("settings/general"), CloudReply::json(500, Json::object()));
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("settings_retry")), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->error(), QStringLiteral("Could not load settings. Try again."));
    // A cloud that never answers: the client gives up after its time limit.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("settings/general"), CloudReply::stalled());
    // Earlier loads are counted first, so the wait below sees the new request and not an old one.
    const auto asked = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/settings/general")).size();
    screen->load();
    ASSERT_TRUE(test::waitUntil([&] {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/settings/general")).size() > asked;
    }));
    // Moves past the client's time limit. Time moves only after the cloud has the request; moved
    // sooner, it would pass before the request's timer had started.
    clock.advance(60s);
    settle();
    EXPECT_EQ(screen->error(), QStringLiteral("Could not load settings. Try again.")) << "a network failure";
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("settings_retry")), Qt::LeftButton);
    settle();
    // The successful load clears the old error and brings the save bar back.
    EXPECT_FALSE(screen->error());
    EXPECT_FALSE(screen->saveBar()->isHidden());

    choose(QStringLiteral("mail"));
    retype(editor<QLineEdit>("text_", "mail_host"), QStringLiteral("mx.demo.test"));
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("settings/mail/update"),
                    CloudReply::json(422, Json::parse(R"({"message": "The given data was invalid.",
                        "errors": {"mail_host": ["The host does not answer."], "mail_port": ["Pick a port."]}})")));
    screen->save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));
    // The messages of the single fields are joined and take the place of the general "The given
    // data was invalid."
    EXPECT_EQ(notice(), QStringLiteral("The host does not answer. · Pick a port."));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    EXPECT_EQ(value("mail_host"), "mx.demo.test") << "the edits stay";
    EXPECT_TRUE(marked());
}

TEST_F(SettingsScreenTest, AConfirmedDiscardLoadsTheTabAgain)
{
    open();
    choose(QStringLiteral("mail"));
    // A later load raises this counter, which is how the test tells a reload from no reload.
    const int loaded = screen->loadCounter();
    retype(editor<QLineEdit>("text_", "mail_from_name"), QStringLiteral("Someone"));
    // The stored value changes behind the screen's back. Discarding then has to show this text,
    // which proves the tab was fetched and not just put back from the screen's own copy.
    cloudTab("mail")["mail_from_name"] = "Changed elsewhere";

    // A script answers the question as it opens. Dismissing stands for a tap outside the dialog,
    // and the next script for an explicit no.
    host->setScript([](OverlayPanel&) { return OverlayAnswer::dismiss(); });
    QTest::mouseClick(screen->saveBar()->discardButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(value("mail_from_name"), "Someone") << "a tap beside the question changes nothing";
    host->setScript([](OverlayPanel&) { return OverlayAnswer::with(false); });
    QTest::mouseClick(screen->saveBar()->discardButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(screen->loadCounter(), loaded);

    // An empty script leaves the dialog open, so its texts can be read and its own button clicked.
    host->setScript({});
    QTest::mouseClick(screen->saveBar()->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return host->findChild<QWidget*>(QStringLiteral("settings_discard_dialog")); }));
    auto* dialog = host->findChild<QWidget*>(QStringLiteral("settings_discard_dialog"));
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Discard changes?")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Your unsaved changes will be replaced with the saved settings.")));
    QPushButton* yes = nullptr;
    // The button is found by its label, and the check after the loop stops the test if there is
    // none.
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Discard"))
            yes = button;
    }
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    // Waits for both conditions, because the counter and the end of the load are separate signs.
    ASSERT_TRUE(test::waitUntil([&] { return screen->loadCounter() == loaded + 1 && !screen->isLoading(); }));
    // The load counter is part of the name, so this finds the new editor and not the one typed
    // into above.
    EXPECT_EQ(editor<QLineEdit>("text_", "mail_from_name")->text(), QStringLiteral("Changed elsewhere"))
        << "new editors with the loaded values";
    EXPECT_FALSE(marked());
}

TEST_F(SettingsScreenTest, AnUploadedImageIsKeptUntilSavedAndAReplyWithoutAnIdChangesNothing)
{
    const QString picture = writePicture();
    open();
    choose(QStringLiteral("logo"));
    auto* logo = editor<SettingsImageField>("image_", "logo");
    auto* favicon = editor<SettingsImageField>("image_", "favicon");
    EXPECT_EQ(logo->previewUrl(), cloud.origin() + QStringLiteral("/photos/logo.png"));
    // The preview fetches its picture by itself, so it may still be loading when the tab is done.
    ASSERT_TRUE(test::waitUntil([&] { return logo->preview()->state() != CloudImageView::State::loading; }));
    EXPECT_EQ(logo->preview()->state(), CloudImageView::State::loaded) << "the picture at its address";
    // The favicon is only an id, with no address to preview. It still counts as an image and shows
    // the selected mark.
    EXPECT_EQ(favicon->previewUrl(), std::nullopt);
    EXPECT_TRUE(favicon->hasImage()) << "an id without an address";
    EXPECT_FALSE(favicon->selectedMark()->isHidden());

    dialogs->cancel();
    QTest::mouseClick(logo->pickButton(), Qt::LeftButton);
    QApplication::processEvents();
    // The dialog was asked once even though it was cancelled. The recorded filter is checked here,
    // and no upload starts.
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].filter.label, QStringLiteral("images"));
    EXPECT_EQ(dialogs->calls()[0].filter.mimeType, QStringLiteral("image/*"));
    EXPECT_EQ(dialogs->calls()[0].filter.extensions,
              (QStringList{"jpg", "jpeg", "png", "webp", "gif", "heic"}));
    EXPECT_FALSE(screen->isUploading());

    // A reply without an id would wipe the logo at the next save: it fails.
    const Json before = value("logo");
    // From here the dialog gives a real file and the cloud answers 201 with an address but no id.
    dialogs->choose(picture);
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("media"),
                    CloudReply::json(201, Json{{"body", {{"url", "/storage/media/9/logo.png"}}}}));
    QTest::mouseClick(logo->pickButton(), Qt::LeftButton);
    // Needs both parts: isUploading() can be false before the upload has begun, so a recorded POST
    // is asked for as well.
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/media")).isEmpty() && !screen->isUploading(); }));
    EXPECT_EQ(value("logo"), before);
    EXPECT_EQ(notice(), QStringLiteral("Save failed"));
    EXPECT_FALSE(marked());

    dialogs->choose(picture);
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("media"), CloudReply::json(413, Json{{"message", "Too large."}}));
    QTest::mouseClick(logo->pickButton(), Qt::LeftButton);
    // A refused upload shows the message from the reply, not the general "Save failed".
    ASSERT_TRUE(test::waitUntil([&] { return notice() == QStringLiteral("Too large."); }));
    EXPECT_EQ(value("logo"), before);

    dialogs->choose(files.filePath(QStringLiteral("gone.png")));
    QTest::mouseClick(logo->pickButton(), Qt::LeftButton);
    // The fourth call to the dialog: one cancelled, two whose uploads failed, and this one with a
    // missing file.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isUploading() && dialogs->calls().size() == 4; }));
    EXPECT_EQ(value("logo"), before) << "an unreadable file";

    dialogs->choose(picture);
    QTest::mouseClick(logo->pickButton(), Qt::LeftButton);
    // The upload replaces the logo object with the new picture's id, so the change of type shows
    // that it has finished.
    ASSERT_TRUE(test::waitUntil([&] { return value("logo").is_number_integer(); }));
    const Json id = value("logo");
    EXPECT_TRUE(logo->selectedMark()->isVisible());
    EXPECT_TRUE(logo->hasImage());
    EXPECT_TRUE(marked()) << "the new image is the restaurant's only once saved";
    screen->save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving() && puts("logo").size() == 1; }));
    EXPECT_EQ(Json::parse(puts("logo").front().body.toStdString())["logo"], id);
    // The untouched favicon goes back as the text "12", not as the number 12.
    EXPECT_EQ(Json::parse(puts("logo").front().body.toStdString())["favicon"], "12");
}

TEST_F(SettingsScreenTest, ALateLoadChangesNothingOfTheTabShown)
{
    open();
    // The mail tab answers late, with values that must never show.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("settings/mail"),
                    CloudReply::json(200, Json{{"body", {{"settings", {{"mail_host", "stale.test"}}}, {"meta", Json::object()}}}})
                        .after(5s));
    QTest::mouseClick(screen->tabBar()->pill(QStringLiteral("mail")), Qt::LeftButton);
    EXPECT_TRUE(screen->tabBar()->pill(QStringLiteral("mail"))->isSelected()) << "the bar marks the tab at once";
    // The request has to be with the cloud before the tab changes, or there would be no late reply
    // to ignore.
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/settings/mail")).isEmpty(); }));
    choose(QStringLiteral("kitchen"));
    const Json kitchen = screen->settings();
    // Taken after the kitchen tab has loaded, so that the late mail reply can be shown to start no
    // new load.
    const int loads = screen->loadCounter();
    retype(editor<QLineEdit>("text_", "auto_refresh_interval"), QStringLiteral("999"));

    clock.advance(5s);
    // The counter shows that the reply did arrive and was dropped. Without it, the checks below
    // would also pass if nothing had come.
    ASSERT_TRUE(test::waitUntil([&] { return screen->staleReplies() == 1; }));
    EXPECT_EQ(screen->tab(), QStringLiteral("kitchen"));
    EXPECT_EQ(screen->loadCounter(), loads);
    EXPECT_FALSE(screen->settings().contains("mail_host"));
    EXPECT_EQ(value("auto_refresh_interval"), 999);

    // An older load of the same tab, overtaken by a newer one, is dropped too.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("settings/mail"),
                    CloudReply::json(200, Json{{"body", {{"settings", {{"mail_host", "stale.test"}}}, {"meta", Json::object()}}}})
                        .after(5s));
    QTest::mouseClick(screen->tabBar()->pill(QStringLiteral("mail")), Qt::LeftButton);
    // The second mail request of the test: the first was overtaken by the kitchen tab, this one
    // will be overtaken by another mail load.
    ASSERT_TRUE(test::waitUntil([&] { return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/settings/mail")).size() == 2; }));
    // The scripted reply is already taken by the waiting request, so this load gets the cloud's
    // real values at once.
    screen->load();
    settle();
    EXPECT_EQ(value("mail_host"), "smtp.demo.test");
    clock.advance(5s);
    // The tab name matches this time, so the tab alone cannot tell the old reply from the new one.
    ASSERT_TRUE(test::waitUntil([&] { return screen->staleReplies() == 2; }));
    EXPECT_EQ(value("mail_host"), "smtp.demo.test");
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(marked());
}

TEST_F(SettingsScreenTest, ASaveReplyAfterATabChangeRefreshesTheTillButLeavesTheNewTabAlone)
{
    // Held until the end so the app settings stay watched and load again after the save.
    auto watching = container->listen(appSettingsProvider, [](auto&, auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(appSettingsProvider).isData(); }));
    open();
    choose(QStringLiteral("currency"));
    retype(editor<QLineEdit>("text_", "currency_precision"), QStringLiteral("4"));
    // The cloud carries out the save at once and holds back only its answer for five seconds.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("settings/currency/update"), CloudReply().afterTheRoute().after(5s));
    screen->save();
    // The save must be on its way before the tab changes; otherwise the test would not cover a
    // reply that comes in between.
    ASSERT_TRUE(test::waitUntil([&] { return puts("currency").size() == 1; }));
    choose(QStringLiteral("mail"));
    // A copy of the mail tab as loaded, compared at the end to show that the currency reply left
    // nothing in it.
    const Json mail = screen->settings();
    retype(editor<QLineEdit>("text_", "mail_host"), QStringLiteral("typed.test"));
    const int appReads = int(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/app/settings")).size());
    EXPECT_EQ((*container->read(appSettingsProvider).dataOrNull())["currency_precision"], 2)
        << "nothing reloads before the reply";

    clock.advance(5s);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));
    EXPECT_EQ(notice(), QStringLiteral("Settings saved"));
    EXPECT_EQ(value("mail_host"), "typed.test");
    // The reply confirms the currency tab. Taking it as a saved state for the mail tab would clear
    // the mark over an unsaved edit.
    EXPECT_TRUE(marked()) << "the mail tab's snapshot is its own";
    // The value goes from 2 to 4 without a currency editor on the screen, so the reload follows
    // from the reply and not from the tab shown.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto settings = container->read(appSettingsProvider);
        return settings.isData() && (*settings.dataOrNull())["currency_precision"] == 4;
    }));
    EXPECT_GT(int(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/app/settings")).size()), appReads);

    // Typing the loaded host back clears the mark, so the comparison is still against the mail
    // values from the load.
    retype(editor<QLineEdit>("text_", "mail_host"), QStringLiteral("smtp.demo.test"));
    EXPECT_FALSE(marked());
    EXPECT_EQ(screen->settings(), mail);
}

TEST_F(SettingsScreenTest, AnEditTypedWhileASaveRunsStaysUnsavedAndGoesWithTheNextSave)
{
    open();
    choose(QStringLiteral("mail"));
    retype(editor<QLineEdit>("text_", "mail_host"), QStringLiteral("one.test"));
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("settings/mail/update"), CloudReply().afterTheRoute().after(5s));
    screen->save();
    // The first body is fixed from here on, and the edit below is later than it.
    ASSERT_TRUE(test::waitUntil([&] { return puts("mail").size() == 1; }));
    EXPECT_TRUE(editor<QLineEdit>("text_", "mail_host")->isEnabled()) << "still editable while saving";
    retype(editor<QLineEdit>("text_", "mail_from_name"), QStringLiteral("Later"));
    // Ignored while the first save runs. It is not queued either: the later edit needs another
    // save() further down.
    screen->save();
    QApplication::processEvents();
    EXPECT_EQ(puts("mail").size(), 1) << "one save at a time";

    clock.advance(5s);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));
    const Json first = Json::parse(puts("mail").front().body.toStdString());
    EXPECT_EQ(first["mail_host"], "one.test");
    EXPECT_EQ(first["mail_from_name"], "Demo Bistro") << "the request carried the values when it was sent";
    // The screen now compares with what was sent and not with what it held when the reply came.
    // Otherwise "Later" would look saved though the cloud does not have it.
    EXPECT_TRUE(marked()) << "the later edit is not marked saved";
    screen->save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving() && puts("mail").size() == 2; }));
    EXPECT_EQ(Json::parse(puts("mail").back().body.toStdString())["mail_from_name"], "Later");
    EXPECT_FALSE(marked());
}

TEST_F(SettingsScreenTest, AnUploadEndingAfterATabChangeIsDropped)
{
    const QString picture = writePicture();
    open();
    choose(QStringLiteral("logo"));
    dialogs->choose(picture);
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("media"), CloudReply().afterTheRoute().after(5s));
    QTest::mouseClick(editor<SettingsImageField>("image_", "logo")->pickButton(), Qt::LeftButton);
    // The upload has to be running before the checks, as it starts only after the dialog has given
    // its file.
    ASSERT_TRUE(test::waitUntil([&] { return screen->isUploading(); }));
    EXPECT_FALSE(editor<SettingsImageField>("image_", "favicon")->pickButton()->isEnabled())
        << "one upload disables both image buttons";
    choose(QStringLiteral("mail"));
    // The cloud holds the upload from the moment it has it; only then does time move.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/media")).isEmpty(); }));
    clock.advance(5s);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isUploading(); }));
    // The upload's reply is counted as stale, which shows it came and was dropped.
    EXPECT_EQ(screen->staleReplies(), 1);
    EXPECT_FALSE(screen->settings().contains("logo"));
    EXPECT_FALSE(marked());
    choose(QStringLiteral("logo"));
    // Still the original object. An id in its place would mean the dropped upload had reached the
    // settings.
    EXPECT_TRUE(value("logo").is_object()) << "the cloud's logo as it was";
}

TEST_F(SettingsScreenTest, SecretsReachNeitherTheLogNorAnyFile)
{
    // The log is switched on first, so that whatever the steps below write to it ends up in a file
    // to search.
    Diagnostics::init(DiagnosticsRole::pos);
    const QString typed = QStringLiteral("Typed-S3cret-4411");
    open();
    choose(QStringLiteral("mail"));
    auto* input = editor<QLineEdit>("secret_", "mail_password");
    // Shows the password in clear before typing, so the revealed state is covered as well.
    input->findChild<QAction*>(input->objectName() + QStringLiteral(".eye"))->trigger();
    retype(input, typed);
    // The first save fails and the second gets through, so both paths run with the secret in the
    // request.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("settings/mail/update"), CloudReply::json(500, Json::object()));
    screen->save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));
    screen->save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving() && puts("mail").size() == 2; }));
    EXPECT_EQ(Json::parse(puts("mail").back().body.toStdString())["mail_password"], toUtf8(typed))
        << "the secret goes back with the tab";
    // This tab carries the exchange service's key, so a second kind of secret is sent too.
    choose(QStringLiteral("currency"));
    screen->save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }));
    // Makes sure there is a line to write even if nothing above was logged.
    Diagnostics::note(QStringLiteral("the log is written"));

    int files = 0;
    // Goes through subfolders and hidden files too, since the search is for a secret in any file
    // under this folder and not just in the log. The local count hides the fixture's folder of the
    // same name.
    for (QDirIterator it(folder.roaming(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        // Looks for the password typed here and for the two secrets the cloud already held.
        for (const QByteArray& secret : {typed.toUtf8(), QByteArray(cloud::settings_state::kMailPassword),
                                        QByteArray(cloud::settings_state::kFixerKey)})
            EXPECT_FALSE(bytes.contains(secret)) << file.fileName().toStdString() << " holds " << secret.toStdString();
    }
    // Without a single file the loop would check nothing and still pass.
    EXPECT_GT(files, 0) << "the log at least";
    // Undoes the init() at the start, so the logging state is not left on for the next test.
    Diagnostics::resetForTesting();
}

TEST_F(SettingsScreenTest, Screenshots)
{
    // Pills and barriers fade in; the pictures wait for them, no check does.
    const auto shootSettled = [&](const char* name) {
        // Waits in real time with the event loop running.
        QTest::qWait(300);
        shoot(QString::fromLatin1(name));
    };
    setLanguage(QStringLiteral("en"));
    host->resize(1280, 820);
    open();
    choose(QStringLiteral("currency"));
    // An unsaved edit, so the picture shows the mark and there is something to lose when the
    // language changes.
    retype(editor<QLineEdit>("text_", "currency_precision"), QStringLiteral("3"));
    shootSettled("settings_currency_en_wide");

    setLanguage(QStringLiteral("ar"));
    // A phone-like width, at which the tabs no longer fit side by side.
    host->resize(420, 900);
    QApplication::processEvents();
    EXPECT_EQ(screen->tabBar()->pill(QStringLiteral("currency"))->text(), QStringLiteral("العملة"));
    EXPECT_EQ(screen->tabBar()->pill(QStringLiteral("mail"))->shownLabel(), QStringLiteral("البريد"))
        << "a bar too wide scrolls; no label is cut";
    // The language changes the texts but does not load the tab again, which would have dropped the
    // edit.
    EXPECT_EQ(value("currency_precision"), 3) << "the edit survives the new language";
    EXPECT_TRUE(marked());
    shootSettled("settings_currency_ar_narrow");

    setLanguage(QStringLiteral("en"));
    host->resize(1280, 820);
    choose(QStringLiteral("logo"));
    shootSettled("settings_logo_en");
    setLanguage(QStringLiteral("ar"));
    shootSettled("settings_logo_ar");

    choose(QStringLiteral("general"));
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        // Looked up in each round, since the language has just changed.
        QTest::mouseClick(editor("multi_", "supported_countries"), Qt::LeftButton);
        MultiSelectSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->findChild<QCheckBox*>(QStringLiteral("multi_select_option.EG")), Qt::LeftButton);
        // The button's text proves that the sheet follows the current language. The std::string
        // makes this a comparison of characters and not of pointers.
        EXPECT_EQ(sheet->doneButton()->text(), language == std::string("ar") ? QStringLiteral("تم") : QStringLiteral("Done"));
        shootSettled(language == std::string("ar") ? "settings_multi_select_ar" : "settings_multi_select_en");
        // Leaves through Escape and not through "Done", so the tick is there for the picture only.
        QTest::keyClick(sheet->searchField(), Qt::Key_Escape);
        // The sheet has to be gone before the next round, or openSheet() would find the old one.
        ASSERT_TRUE(test::waitUntil([&] { return host->openPanels().empty(); }));
    }
}

}  // namespace
}  // namespace tillora
