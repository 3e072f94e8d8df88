/*
 * Drives the printer settings screen with simulated clicks and typing and compares the cards,
 * dialogs, notices and sent requests that result. Two table tests check the text builders alone;
 * the others share a fixture that stores a printer list, builds the screen over it and reads the
 * outcome back from the widgets or the provider. Call present() before anything that uses the
 * screen. Saves, imports and syncs finish later than the click that starts them, so a test waits
 * for the visible result before checking it, and clears an old notice first when the next one is
 * to be waited for.
 */
#include "ui/screens/printer_settings_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "async/manual_clock.h"
#include "cloud/printer_store.h"
#include "data/available_branches.h"
#include "data/branch_store.h"
#include "data/printing/printer_import.h"
#include "data/printing/printers_provider.h"
#include "data/remote/api_client.h"
#include "screen_fixture.h"
#include "ui/screens/printer_editor.h"
#include "ui/widgets/choice_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora {
namespace {

using test::typeText;

// The full path, as recorded requests are looked up by it; scriptApi takes the same endpoint
// without the /api/v1/ prefix.
const QString kSyncPath = QStringLiteral("/api/v1/printers/sync");

// Sets only id, name, role and host. The tests rely on the struct's defaults for the rest: a
// network connection, port 9100, 576 dots wide and active.
ReceiptPrinter printer(const char* id, const char* name, PrinterRole role = PrinterRole::cashier)
{
    ReceiptPrinter p;
    p.id = QString::fromLatin1(id);
    // Read as UTF-8 because the screenshots pass an Arabic name.
    p.name = QString::fromUtf8(name);
    p.role = role;
    p.host = QStringLiteral("10.0.0.5");
    return p;
}

// The parts come in a fixed order joined by " · ": role, connection, then "Off" for an inactive
// printer, then the back office mark.
TEST(PrinterSummaryTest, RolesConnectionsAndMarksInTheirOrder)
{
    ReceiptPrinter noHost = printer("a", "A");
    // An absent host and an empty one differ: reset() gives the dash in "—:9100", while the empty
    // string assigned to blankHost below leaves nothing before the colon.
    noHost.host.reset();
    ReceiptPrinter blankHost = printer("a", "A");
    blankHost.host = QString();
    ReceiptPrinter usb = printer("a", "A", PrinterRole::kitchen);
    usb.connection = PrinterConnection::system;
    // Copied before the name is set, so the pair differs only in printerName: with a name the
    // summary shows it, without one the general "System / USB printer". The host that both still
    // carry from the helper is not shown.
    ReceiptPrinter namedUsb = usb;
    namedUsb.printerName = QStringLiteral("EPSON TM-T20");
    ReceiptPrinter dialog = printer("a", "A");
    dialog.connection = PrinterConnection::dialog;
    ReceiptPrinter importedOff = printer("a", "A", PrinterRole::kitchen);
    // A port other than 9100 proves that the number is taken from the printer.
    importedOff.port = 9101;
    importedOff.active = false;
    importedOff.backOffice = BackOfficeLink{.id = 3};
    ReceiptPrinter imported = printer("a", "A");
    imported.backOffice = BackOfficeLink{.id = 4};

    const AppLocalizations en(QStringLiteral("en"));
    const AppLocalizations ar(QStringLiteral("ar"));
    // The rows hold references, so the printers and both localizations must be locals that live as
    // long as the table.
    const struct {
        const ReceiptPrinter& printer;
        const AppLocalizations& l10n;
        const char* summary;
    } cases[] = {
        {noHost, en, "Cashier · —:9100"},
        {blankHost, en, "Cashier · :9100"},
        {usb, en, "Kitchen · System / USB printer"},
        {namedUsb, en, "Kitchen · EPSON TM-T20"},
        {dialog, en, "Cashier · Print dialog"},
        {importedOff, en, "Kitchen · 10.0.0.5:9101 · Off · From back office"},
        {imported, en, "Cashier · 10.0.0.5:9100 · From back office"},
        {importedOff, ar, "المطبخ · 10.0.0.5:9101 · إيقاف · من لوحة الإدارة"},
        {usb, ar, "المطبخ · طابعة النظام / USB"},
    };
    // The expected text is streamed into the failure message, as it is what tells the rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(printerSummary(c.printer, c.l10n), QString::fromUtf8(c.summary)) << c.summary;
}

TEST(ImportReportLinesTest, CountsFirstThenEachCaveatInItsOrder)
{
    const AppLocalizations en(QStringLiteral("en"));
    // Added and updated are listed even at zero, the other counts only above zero: total 3 with
    // unchanged 3 gives "0 added", "0 updated", "3 already up to date" and no caveat. With
    // localOnly alone the counts give way to the message that the branch has no printers.
    const struct {
        PrinterImportReport report;
        QStringList lines;
    } cases[] = {
        {{.localOnly = 2},
         {"The back office has no printers for this branch — add them there, or add one here.",
          "2 printers set up only on this device — left untouched"}},
        {{.total = 3, .unchanged = 3}, {"0 added", "0 updated", "3 already up to date"}},
        {{.total = 4, .added = 1, .updated = 2, .withoutRole = 1, .keptLocal = 2, .otherBranch = 3, .localOnly = 4},
         {"1 added", "2 updated", "1 have no role in the back office — imported switched off",
          "2 kept the settings you changed on this device", "3 belong to another branch — not imported",
          "4 printers set up only on this device — left untouched"}},
        // Everything was another branch's: the counts, not "no printers".
        {{.otherBranch = 2}, {"0 added", "0 updated", "2 belong to another branch — not imported"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importReportLines(c.report, en), c.lines) << c.lines.join(u'|').toStdString();
    // The short form for the notice uses added and updated alone; the total of 3 does not appear
    // in it.
    EXPECT_EQ(importCountText({.total = 3, .added = 2, .updated = 1}, en), QStringLiteral("2 added · 1 updated"));
}

// Shared by the screen, import and sync tests. Its readers look at what staff would see, except
// printers(), which reads the stored list, and syncCalls(), which reads the requests that arrived.
class PrinterSettingsScreenTest : public test::FormFixture {
protected:
    // Starts with branch 4 selected, so imports and syncs have a branch without asking. The
    // expected "branch_id":4 and the rows counted as another branch's depend on it.
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides;
        overrides.push_back(initialSelectedBranchProvider.overrideWithValue(qint64(4)));
        return overrides;
    }
    // The screen as the shell shows it, over the device list `printers`.
    PrinterSettingsScreen* present(std::vector<ReceiptPrinter> printers = {})
    {
        // The commit runs to its end before the screen is built, so the screen starts from this
        // list and not from an earlier one.
        test::runTask(container->notifier(printersProvider)->commit(std::move(printers)));
        // Handed to the host as its page and never deleted here. A second present() points the
        // member at the new screen, so cards and buttons fetched before it belong to the old one.
        screen = new PrinterSettingsScreen(*container);
        host->setPage(screen);
        QApplication::processEvents();
        return screen;
    }
    void resizeHost(int width)
    {
        host->resize(width, 860);
        QApplication::processEvents();
    }
    // Clicks the middle of the widget and delivers pending events. Work that needs a reply or a
    // save may still be running on return, which is why waitFor usually follows.
    static void tap(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Empty when no notice is showing, so a non-empty result can serve as the condition to wait
    // for.
    QString notice() const
    {
        const auto& current = host->notices()->current();
        return current ? current->text : QString();
    }
    // Needs a notice on show, as it reads the current one without a check; call it after notice()
    // has returned text.
    NoticeTone tone() const { return host->notices()->current()->tone; }
    void clearNotice() { host->notices()->clearNotices(); }
    // Read from the cards in their order on screen, so it also shows that the screen followed a
    // change of the stored list.
    QStringList names() const
    {
        QStringList list;
        for (PrinterCard* card : screen->cards())
            list << card->nameText();
        return list;
    }
    const std::vector<ReceiptPrinter>& printers() { return container->read(printersProvider); }
    // Null when nothing is open or another kind of panel is on top, so a null check also tells
    // whether the editor opened.
    PrinterEditor* editor() const { return qobject_cast<PrinterEditor*>(host->topPanel()); }
    // T must be a QObject class with its own Q_OBJECT, or the cast could not tell one dialog type
    // from another.
    template <class T>
    T* topDialog() const
    {
        return qobject_cast<T*>(host->topPanel());
    }
    // Counts from the start of the test, not from the last press: after one sync, two more make
    // the size 3.
    QList<cloud::CloudRequest> syncCalls() const { return cloud.requestsTo(QStringLiteral("POST"), kSyncPath); }
    // Runs one of the screen's actions as its button does and waits for it.
    void waitFor(const std::function<bool()>& condition) { ASSERT_TRUE(test::waitUntil(condition)); }

    // Null until present() has run.
    PrinterSettingsScreen* screen = nullptr;
};

TEST_F(PrinterSettingsScreenTest, APrinterAddedEditedAndDeletedAsStaffWould)
{
    present();
    EXPECT_TRUE(screen->isEmptyShown());
    ASSERT_EQ(screen->importButtons().size(), 2u);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("printers_empty_title"))->text(),
              QStringLiteral("No printers configured yet"));

    // Added through the editor: it shows with its summary.
    for (const char* name : {"Front till", "Grill"}) {
        tap(screen->addButton());
        ASSERT_NE(editor(), nullptr);
        typeText(editor()->nameField(), QString::fromLatin1(name));
        typeText(editor()->hostField(), QStringLiteral("10.0.0.9"));
        // Wrapped to compare the text; two plain char pointers would compare addresses. "Front
        // till" skips the chip and so keeps the editor's preset role, which the summary below
        // shows as Cashier.
        if (QLatin1String(name) == "Grill")
            tap(editor()->roleChip(PrinterRole::kitchen));
        tap(editor()->saveButton());
        // Saving ends after the tap returns, so the new card is the signal. On a timeout the
        // ASSERT inside waitFor leaves only waitFor, and the lines after it still run.
        waitFor([&] { return names().contains(QString::fromLatin1(name)); });
    }
    EXPECT_FALSE(screen->isEmptyShown());
    EXPECT_EQ(names(), (QStringList{"Front till", "Grill"}));
    // No port was typed, so 9100 is the editor's default.
    EXPECT_EQ(screen->cards()[0]->summaryText(), QStringLiteral("Cashier · 10.0.0.9:9100"));
    EXPECT_EQ(screen->cards()[1]->summaryText(), QStringLiteral("Kitchen · 10.0.0.9:9100"));
    EXPECT_EQ(screen->cards()[0]->editButton()->toolTip(), QStringLiteral("Edit"));
    EXPECT_EQ(screen->cards()[0]->deleteButton()->toolTip(), QStringLiteral("Delete"));

    // Edited from a tap on the card: it keeps its place.
    tap(screen->cards()[0]);
    ASSERT_NE(editor(), nullptr);
    // Selected first so that typing replaces the old name instead of adding to it.
    editor()->nameField()->selectAll();
    typeText(editor()->nameField(), QStringLiteral("Bar"));
    tap(editor()->saveButton());
    waitFor([&] { return names().contains(QStringLiteral("Bar")); });
    EXPECT_EQ(names(), (QStringList{"Bar", "Grill"}));
    // Left without saving: unchanged.
    tap(screen->cards()[1]->editButton());
    typeText(editor()->nameField(), QStringLiteral(" 2"));
    // With the typed change unsaved, going back opens the question on top of the editor.
    // Discarding must close both, hence the wait for no open panels rather than for the dialog
    // alone.
    editor()->requestBack();
    QApplication::processEvents();
    tap(topDialog<UnsavedChangesDialog>()->discardButton());
    waitFor([&] { return host->openPanels().empty(); });
    EXPECT_EQ(names(), (QStringList{"Bar", "Grill"}));

    // Delete asks first: Cancel and a tap beside it keep the printer.
    for (int way = 0; way < 2; ++way) {
        tap(screen->cards()[0]->deleteButton());
        auto* dialog = topDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("delete_printer_dialog"));
        EXPECT_TRUE(dialog->findChildren<QLabel*>().size() >= 2);
        // Depends on the order of the dialog's labels: the printer's name is the second one found.
        EXPECT_EQ(dialog->findChildren<QLabel*>()[1]->text(), QStringLiteral("Bar"));
        // Way 0 presses the refusing button. Way 1 has to look up the widget at the host's corner
        // point (3, 3) itself, because a simulated click goes straight to the widget it is given
        // and not to whatever covers it.
        if (way == 0)
            tap(dialog->findChild<QPushButton*>(QStringLiteral("confirm_no")));
        else
            QTest::mouseClick(host->childAt(3, 3), Qt::LeftButton, {}, QPoint(1, 1));
        waitFor([&] { return host->openPanels().empty(); });
        EXPECT_EQ(names(), (QStringList{"Bar", "Grill"}));
    }
    tap(screen->cards()[0]->deleteButton());
    EXPECT_EQ(topDialog<ConfirmDialog>()->findChild<QPushButton*>(QStringLiteral("confirm_yes"))->text(),
              QStringLiteral("Delete"));
    tap(topDialog<ConfirmDialog>()->findChild<QPushButton*>(QStringLiteral("confirm_yes")));
    waitFor([&] { return names() == QStringList{"Grill"}; });
    // The stored list has shrunk too, not just the cards.
    EXPECT_EQ(printers().size(), 1u);
}

TEST_F(PrinterSettingsScreenTest, AnInactiveImportedPrinterFadesItsBadgeAndGreysItsName)
{
    ReceiptPrinter off = printer("bo-2", "Spare", PrinterRole::kitchen);
    off.active = false;
    off.backOffice = BackOfficeLink{.id = 2};
    present({printer("desk", "Front desk"), off});
    ASSERT_EQ(screen->cards().size(), 2u);
    // Compared exactly, so the card must report the very values 1.0 and 0.4, not results of a
    // calculation that come close.
    EXPECT_EQ(screen->cards()[0]->badgeOpacity(), 1.0);
    EXPECT_EQ(screen->cards()[1]->badgeOpacity(), 0.4);
    EXPECT_EQ(screen->cards()[1]->summaryText(), QStringLiteral("Kitchen · 10.0.0.5:9100 · Off · From back office"));
}

// The clock outlives the stand-in, whose connections keep timers on it.
struct StoppedTime {
    ManualClock clock;
};

class PrinterSettingsImportTest : public StoppedTime, public PrinterSettingsScreenTest {
protected:
    void SetUp() override
    {
        PrinterSettingsScreenTest::SetUp();
        // Branch 4's printers with and without a role, and one of branch 5.
        cloud::printer_state::printers(cloud.state()) = Json::parse(R"([
            {"id": 1, "name": "Front desk", "branch_id": 4, "role": "cashier", "host": "10.0.0.5",
             "device_id": "desk-1"},
            {"id": 2, "name": "Grill", "branch_id": 4, "role": "kitchen", "host": "10.0.0.6"},
            {"id": 3, "name": "Harbour bar", "branch_id": 5, "role": "cashier", "host": "10.0.0.7"},
            {"id": 4, "name": "Spare", "branch_id": 4, "host": "10.0.0.8"}
        ])");
    }
    // Empty when no report is on top, so a comparison fails plainly instead of reading through a
    // null dialog.
    QStringList reportLines() const
    {
        auto* dialog = topDialog<ImportReportDialog>();
        return dialog ? dialog->lines() : QStringList();
    }
};

TEST_F(PrinterSettingsImportTest, AnImportWithCaveatsOpensTheReportAndOneWithoutShowsTheCounts)
{
    present();
    tap(screen->importButtons()[1]);  // the empty page's own
    waitFor([&] { return topDialog<ImportReportDialog>() != nullptr; });
    // With branch 4 selected, rows 1, 2 and 4 are added and row 3, of branch 5, is only counted.
    // "Spare" has no role: it is among the 3 added and also gives the caveat.
    EXPECT_EQ(reportLines(), (QStringList{"3 added", "0 updated",
                                          "1 have no role in the back office — imported switched off",
                                          "1 belong to another branch — not imported"}));
    EXPECT_EQ(names(), (QStringList{"Front desk", "Grill", "Spare"}));
    tap(topDialog<ImportReportDialog>()->findChild<QPushButton*>(QStringLiteral("import_report_close")));
    waitFor([&] { return host->openPanels().empty(); });

    // Nothing new: a report, not the green notice.
    tap(screen->importButtons()[0]);
    waitFor([&] { return topDialog<ImportReportDialog>() != nullptr; });
    // Only the three counts are compared; caveat lines after them are left unchecked here.
    EXPECT_EQ(reportLines().mid(0, 3), (QStringList{"0 added", "0 updated", "3 already up to date"}));
    topDialog<ImportReportDialog>()->dismiss();
    waitFor([&] { return host->openPanels().empty(); });

    // Every printer of this branch with a role, one of them changed there:
    // the counts in green (the imported one no longer listed stays).
    auto& rows = cloud::printer_state::printers(cloud.state());
    // Removed from the back, "Spare" and then "Harbour bar". In the other order index 3 would lie
    // past the end of the shortened array. What remains is "Front desk" and, at index 1, "Grill".
    rows.erase(3);
    rows.erase(2);
    rows[1]["host"] = "10.0.0.16";
    tap(screen->importButtons()[0]);
    waitFor([&] { return !notice().isEmpty(); });
    EXPECT_EQ(notice(), QStringLiteral("0 added · 1 updated"));
    // Two rows were read: Grill's host changed, Front desk's did not. The other counts stay at
    // zero, so "Spare", imported before and no longer listed, is not reported as set up only on
    // this device.
    EXPECT_EQ(container->read(printerImportProvider).lastReport,
              (PrinterImportReport{.total = 2, .updated = 1, .unchanged = 1}));
    EXPECT_EQ(names(), (QStringList{"Front desk", "Grill", "Spare"}));
    EXPECT_EQ(tone(), NoticeTone::success);
    EXPECT_TRUE(host->openPanels().empty());
}

TEST_F(PrinterSettingsImportTest, WhileAnImportRunsItsButtonsWaitAndAFailureSaysSo)
{
    present({printer("desk", "Front desk")});
    // The reply never arrives, which holds the import in its running state while the buttons are
    // checked.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("printers"), cloud::CloudReply::stalled());
    tap(screen->importButtons()[0]);
    waitFor([&] { return container->read(printerImportProvider).running; });
    for (QPushButton* button : screen->importButtons()) {
        EXPECT_FALSE(button->isEnabled());
        // Asks about the ring relative to its button, so it also holds for a button whose page is
        // hidden, where isVisible() would be false.
        EXPECT_TRUE(button->findChild<ProgressRing*>()->isVisibleTo(button)) << "the spinner stands for the icon";
    }
    EXPECT_TRUE(screen->syncButton()->isEnabled());
    EXPECT_TRUE(screen->addButton()->isEnabled());
    waitFor([&] { return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/printers")).size() == 1; });
    // Taken from the client's own default limits, so the test follows a change of the timeout and
    // spends no real time on it.
    clock.advance(ApiClientLimits{}.receive);
    waitFor([&] { return !notice().isEmpty(); });
    EXPECT_EQ(notice(), QStringLiteral("Import failed — need printer permission?"));
    EXPECT_EQ(tone(), NoticeTone::error);
    EXPECT_TRUE(screen->importButtons()[0]->isEnabled());
    EXPECT_EQ(names(), QStringList{"Front desk"});

    // A refusal and a malformed row, the same.
    for (auto reply : {cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}),
                       cloud::CloudReply::json(200, Json::parse(R"({"data": [{"id": "x", "name": "Bad"}],
                           "pagination": {"current_page": 1, "last_page": 1, "total": 1, "per_page": 200}})"))}) {
        // The failure before left the same text, and without this the wait below would end at once
        // on the old notice.
        clearNotice();
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("printers"), reply);
        tap(screen->importButtons()[0]);
        waitFor([&] { return !notice().isEmpty(); });
        EXPECT_EQ(notice(), QStringLiteral("Import failed — need printer permission?"));
        // One unreadable row fails the import even under status 200: the id "x" is not a number,
        // and "Bad" is not added to the list.
        EXPECT_EQ(names(), QStringList{"Front desk"});
    }
}

class PrinterSettingsSyncTest : public PrinterSettingsScreenTest {
protected:
    // Clears the last notice before pressing, so a later wait can only end on a notice raised
    // after this call. It does not wait for the reply.
    void sync()
    {
        clearNotice();
        tap(screen->syncButton());
    }
    // The restaurant's branches from now on; a list still held is read anew.
    void setBranches(Json branches)
    {
        cloud.state().data["branches"] = std::move(branches);
        container->invalidate(availableBranchesProvider);
    }
};

TEST_F(PrinterSettingsSyncTest, TheBodyIsTheListInOrderInactivePrintersIncluded)
{
    ReceiptPrinter usb = printer("usb-1", "Pass", PrinterRole::kitchen);
    usb.connection = PrinterConnection::system;
    // An absent host is sent as "host":null rather than left out of the body.
    usb.host.reset();
    // This address, the kitchen, the categories and the back office link are filled in to show
    // that the body carries none of them.
    usb.printerUrl = QStringLiteral("usb-epson");
    usb.kitchenId = QStringLiteral("3");
    usb.categoryIds = {4};
    usb.widthDots = 384;
    usb.active = false;
    usb.backOffice = BackOfficeLink{.id = 7};
    present({printer("desk", "Front desk"), usb});
    sync();
    waitFor([&] { return !notice().isEmpty(); });
    EXPECT_EQ(notice(), QStringLiteral("2 printers synced to back-office"));
    EXPECT_EQ(tone(), NoticeTone::success);
    ASSERT_EQ(syncCalls().size(), 1);
    // Compared as raw text, so the order of the keys and the absence of spaces count as well. The
    // first printer's port and width are the defaults.
    EXPECT_EQ(syncCalls()[0].body.toStdString(),
              R"({"branch_id":4,"printers":[)"
              R"({"device_id":"desk","name":"Front desk","connection":"network","host":"10.0.0.5","port":9100,)"
              R"("width_dots":576,"role":"cashier","active":true},)"
              R"({"device_id":"usb-1","name":"Pass","connection":"system","host":null,"port":9100,)"
              R"("width_dots":384,"role":"kitchen","active":false}]})");

    // No guard: two presses, two requests.
    sync();
    sync();
    // One request from the first sync and two from the presses above.
    waitFor([&] { return syncCalls().size() == 3; });
}

TEST_F(PrinterSettingsSyncTest, WithoutASelectedBranchTheRestaurantsBranchesDecide)
{
    present({printer("desk", "Front desk")});
    // Takes away the branch 4 that the fixture selects; from here the list of branches has to
    // supply one.
    container->notifier(selectedBranchProvider)->clear();

    // Two: asked; a dismissal sends nothing and says nothing.
    setBranches(Json::parse(R"([{"id": 4, "name": "Downtown"}, {"id": 5, "name": "Harbour"}])"));
    sync();
    waitFor([&] { return topDialog<ChoiceDialog>() != nullptr; });
    EXPECT_EQ(topDialog<ChoiceDialog>()->findChild<QLabel*>(QStringLiteral("choice_dialog_title"))->text(),
              QStringLiteral("Choose a branch"));
    // Options are numbered from 0, so option 1 is the second branch.
    EXPECT_EQ(topDialog<ChoiceDialog>()->findChild<QPushButton*>(QStringLiteral("choice_option_1"))->text(),
              QStringLiteral("Harbour"));
    QTest::keyClick(topDialog<ChoiceDialog>(), Qt::Key_Escape);
    waitFor([&] { return host->openPanels().empty(); });
    // That nothing is sent cannot be waited for as a condition, so a request sent by mistake gets
    // 50 ms to show up.
    QTest::qWait(50);
    EXPECT_TRUE(syncCalls().isEmpty());
    EXPECT_EQ(notice(), QString());
    // Chosen: that branch.
    sync();
    waitFor([&] { return topDialog<ChoiceDialog>() != nullptr; });
    tap(topDialog<ChoiceDialog>()->findChild<QPushButton*>(QStringLiteral("choice_option_1")));
    waitFor([&] { return syncCalls().size() == 1; });
    EXPECT_EQ(syncCalls()[0].json()->at("branch_id"), 5);
    // Its notice is waited for, or it could stand in for the next sync's.
    waitFor([&] { return notice() == QStringLiteral("1 printers synced to back-office"); });

    // One: used without asking.
    setBranches(Json::parse(R"([{"id": 6, "name": "Airport"}])"));
    sync();
    waitFor([&] { return syncCalls().size() == 2; });
    EXPECT_TRUE(host->openPanels().empty());
    // Branch 6, not the 5 picked a moment ago: that choice does not carry over to this sync.
    EXPECT_EQ(syncCalls()[1].json()->at("branch_id"), 6);
    // Its success notice comes with the reply, after the stand-in saw the call.
    waitFor([&] { return notice() == QStringLiteral("1 printers synced to back-office"); });

    // None, one without an id, or the list unreadable: "Pick a branch first".
    const std::pair<const char*, std::optional<Json>> unknown[] = {
        {"none", Json::array()},
        {"without an id", Json::parse(R"([{"name": "Airport"}])")},
        {"unreadable", std::nullopt},
    };
    // An empty optional marks the case in which reading the branches fails, as opposed to an empty
    // list that was read.
    for (const auto& [name, branches] : unknown) {
        if (branches)
            setBranches(*branches);
        else {
            cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"),
                            cloud::CloudReply::json(500, Json{{"message", "down"}}));
            // Without this the list held from the previous row would answer, and the scripted 500
            // would not be met.
            container->invalidate(availableBranchesProvider);
        }
        clearNotice();
        sync();
        waitFor([&] { return !notice().isEmpty(); });
        EXPECT_EQ(notice(), QStringLiteral("Pick a branch first")) << name;
        EXPECT_EQ(tone(), NoticeTone::error);
    }
    // Still the two from before: none of the three cases sent a request.
    EXPECT_EQ(syncCalls().size(), 2);
}

TEST_F(PrinterSettingsSyncTest, NothingToSyncOrARefusalSaysSo)
{
    present();
    sync();
    // Checked without waiting: an empty list is answered within the tap itself, before any
    // request.
    EXPECT_EQ(notice(), QStringLiteral("No printers to sync"));
    EXPECT_TRUE(syncCalls().isEmpty());

    container->notifier(printersProvider)->commit({printer("desk", "Front desk")});
    QApplication::processEvents();
    // The message is the same for each status, whatever the reply says. sync() clears the previous
    // one, so each round waits for its own.
    for (int status : {403, 422, 500}) {
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("printers/sync"),
                        cloud::CloudReply::json(status, Json{{"message", "no"}}));
        sync();
        waitFor([&] { return !notice().isEmpty(); });
        EXPECT_EQ(notice(), QStringLiteral("Sync failed — need printer permission?")) << status;
        EXPECT_EQ(tone(), NoticeTone::error);
    }
    // A refused sync leaves the stored printer in place.
    EXPECT_EQ(printers().size(), 1u);
}

TEST_F(PrinterSettingsScreenTest, Screenshots)
{
    for (const char* language : {"en", "ar"}) {
        const QString lang = QString::fromLatin1(language);
        // Empties the list again, as the pass for the language before left four printers in it.
        present();
        setLanguage(lang);
        shoot(QStringLiteral("printer_settings_empty_%1").arg(lang));
        ReceiptPrinter grill = printer("grill", "Grill", PrinterRole::kitchen);
        grill.backOffice = BackOfficeLink{.id = 2};
        ReceiptPrinter usb = printer("usb", "Bar", PrinterRole::cashier);
        usb.connection = PrinterConnection::system;
        usb.printerName = QStringLiteral("EPSON TM-T20");
        usb.active = false;
        ReceiptPrinter dialog = printer("pdf", "Office");
        dialog.connection = PrinterConnection::dialog;
        // Committed while the screen is showing, so the cards come from its own update. The four
        // printers cover the three connection kinds, an imported one and an inactive one. The
        // language is compared through std::string because two char pointers would compare
        // addresses.
        test::runTask(container->notifier(printersProvider)
                          ->commit({printer("desk", language == std::string("ar") ? "الكاشير الأمامي" : "Front till"),
                                    grill, usb, dialog}));
        QApplication::processEvents();
        shoot(QStringLiteral("printer_settings_filled_%1").arg(lang));
        resizeHost(620);
        shoot(QStringLiteral("printer_settings_narrow_%1").arg(lang));
        // Wide again, so that the report and delete pictures are not taken at the narrow width.
        resizeHost(1000);

        auto* report = new ImportReportDialog(
            {.total = 4, .added = 1, .updated = 1, .unchanged = 1, .withoutRole = 1, .keptLocal = 1, .otherBranch = 2,
             .localOnly = 1},
            l10nOf(screen));
        auto showing = host->showDialog(report);
        QApplication::processEvents();
        // Every count that has a line of its own is above zero, which makes seven; the total has
        // none.
        EXPECT_EQ(report->lines().size(), 7);
        shoot(QStringLiteral("printer_import_report_%1").arg(lang));
        report->dismiss();
        // Finished only after dismiss(), since the task ends with the dialog; running it earlier
        // would wait for a dialog that nobody closes.
        test::runTask(std::move(showing));

        tap(screen->cards()[0]->deleteButton());
        shoot(QStringLiteral("printer_delete_%1").arg(lang));
        topDialog<ConfirmDialog>()->dismiss();
        // The dialog must be gone before the next language starts, or it would still cover the new
        // screen.
        waitFor([&] { return host->openPanels().empty(); });
    }
}

}  // namespace
}  // namespace tillora
