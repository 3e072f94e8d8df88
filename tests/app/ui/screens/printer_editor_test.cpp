#include "ui/screens/printer_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>

#include "app/ui/admin/form_fixture.h"
#include "async/manual_clock.h"
#include "cloud/kitchen_endpoints.h"
#include "data/diagnostics.h"
#include "data/locale_store.h"
#include "data/printing/print_service.h"
#include "data/printing/receipt_design_provider.h"
#include "data/printing/printing_service_provider.h"
#include "screen_fixture.h"
#include "support/escpos_decoder.h"
#include "support/fake_os_printing.h"
#include "support/loopback_printer.h"
#include "support/pdf_read_back.h"
#include "ui/receipt/customer_receipt.h"
#include "ui/receipt/kitchen_ticket.h"
#include "ui/screens/kitchen_picker.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora {
namespace {

using test::typeText;

// Relative to the API root, as scriptApi takes it. The tests that count requests put "/api/v1/" in
// front.
const QString kKitchensPath = QStringLiteral("pos/kitchens");

// The stored printer most tests start from, and what an unchanged save must return. Its port is
// 9101 because 9100 is what an unreadable port falls back to; a lost port would otherwise go
// unnoticed.
ReceiptPrinter kitchenPrinter()
{
    ReceiptPrinter printer;
    printer.id = QStringLiteral("grill-1");
    printer.name = QStringLiteral("Grill");
    printer.role = PrinterRole::kitchen;
    printer.host = QStringLiteral("10.0.0.20");
    printer.port = 9101;
    printer.kitchenId = QStringLiteral("1");
    printer.categoryIds = {1, 2};
    printer.backOffice = BackOfficeLink{.id = 12, .name = QStringLiteral("Grill")};
    return printer;
}

// A fixed time for the tickets' stamps. It outlives the stand-in, whose
// connections keep timers on it.
struct FixedTime {
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 30))};
};

class PrinterEditorTest : public FixedTime, public test::FormFixture {
protected:
    void SetUp() override
    {
        // Diagnostics is shared by the whole process, so what an earlier test left is cleared
        // before the fixture is set up and recording starts afresh.
        Diagnostics::resetForTesting();
        FormFixture::SetUp();
        Diagnostics::init();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the fixture goes first, so that whatever it reports while closing
        // still finds Diagnostics in place.
        FormFixture::TearDown();
        Diagnostics::resetForTesting();
    }
    // Puts the fake in place of the system's printing. The container shares the object with the
    // tests, which set its installed printers before opening a page and read its jobs afterwards.
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides;
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        return overrides;
    }

    PrinterEditor* open(std::optional<ReceiptPrinter> printer = std::nullopt)
    {
        // The task ends when the page does, so it is kept and not awaited here; waiting would
        // block before the test could touch the page.
        opened = std::make_unique<QCoro::Task<std::optional<ReceiptPrinter>>>(
            openPrinterEditor(*container, host.get(), std::move(printer)));
        // Gives the page a chance to appear before it is looked up as the top panel.
        QApplication::processEvents();
        auto* editor = qobject_cast<PrinterEditor*>(host->topPanel());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // What the page ended with, once it has ended.
    std::optional<ReceiptPrinter> result()
    {
        // Takes the task away, so this works once for each open() and the next page starts with an
        // empty slot. The page must have been told to close before, as runTask waits for the task
        // to finish.
        auto task = std::move(*opened);
        opened.reset();
        return test::runTask(std::move(task));
    }
    // False as well when no page was opened or its result has been collected.
    bool ended() const { return opened && opened->isReady(); }

    // Replaces the text through key events, as a user would. With an empty text the Backspace
    // alone does the work and leaves the field blank.
    static void retype(QLineEdit* line, const QString& text)
    {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        typeText(line, text);
    }
    static void tap(QWidget* widget)
    {
        // The mouse click is delivered at once; processing events afterwards lets queued work such
        // as closing a panel happen before the next check.
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    void back(PrinterEditor* editor)
    {
        tap(editor->backButton());
    }
    // Null when the top panel is something else, which is how the tests see that nothing was
    // asked.
    UnsavedChangesDialog* question() const { return qobject_cast<UnsavedChangesDialog*>(host->topPanel()); }
    QString notice() const
    {
        const auto& current = host->notices()->current();
        return current ? current->text : QString();
    }
    // A log that does not exist yet reads as empty, so a failing check prints nothing instead of
    // breaking off.
    QByteArray log() const { return folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()); }
    // Returns void because the ASSERT macros need it. A failure therefore leaves this helper but
    // not the test that called it.
    void waitForKitchens(PrinterEditor* editor)
    {
        ASSERT_NE(editor->kitchenPicker(), nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return editor->kitchenPicker()->look() != KitchenPicker::Look::loading; }));
    }

    // After a chip's 200 ms fade.
    void shootSettled(const QString& name)
    {
        // A picture taken earlier would catch a colour halfway through the fade and differ from
        // run to run.
        QTest::qWait(200);
        shoot(name);
    }

    std::shared_ptr<test::FakeOsPrinting> os = std::make_shared<test::FakeOsPrinting>();
    std::unique_ptr<QCoro::Task<std::optional<ReceiptPrinter>>> opened;
};

TEST_F(PrinterEditorTest, TheSavedPrinterIsTheFieldsNormalised)
{
    struct Case {
        const char* name;
        const char* host;
        const char* port;
        const char* savedName;
        const char* savedHost;
        qint64 savedPort;
    };
    // Spaces around a value are cut off, and a blank name becomes "Printer". A port that is no
    // whole number becomes 9100: that holds for "abc" and for nothing, and "91.5" is not shortened
    // to 91.
    const Case cases[] = {
        {"  Bar ", " 192.168.1.9 ", " 9101 ", "Bar", "192.168.1.9", 9101},
        {"", "", "abc", "Printer", "", 9100},   // blank name, host as empty text, not a number
        {"   ", "  ", "91.5", "Printer", "", 9100},
        {"Till", "h", "", "Till", "h", 9100},
    };
    for (const Case& c : cases) {
        PrinterEditor* editor = open();
        retype(editor->nameField(), QString::fromUtf8(c.name));
        retype(editor->hostField(), QString::fromUtf8(c.host));
        retype(editor->portField(), QString::fromUtf8(c.port));
        tap(editor->saveButton());
        const std::optional<ReceiptPrinter> saved = result();
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->name, QString::fromUtf8(c.savedName)) << c.name;
        // Comparing with an optional that holds text tells an emptied host, saved as empty text,
        // from a host that was never set.
        EXPECT_EQ(saved->host, std::optional<QString>(QString::fromUtf8(c.savedHost))) << c.name;
        EXPECT_EQ(saved->port, c.savedPort) << c.name;
        // A new printer: a random (version 4) id, the defaults.
        EXPECT_EQ(QUuid(saved->id).version(), QUuid::Random) << saved->id.toStdString();
        EXPECT_EQ(saved->role, PrinterRole::cashier);
        EXPECT_EQ(saved->connection, PrinterConnection::network);
        EXPECT_EQ(saved->widthDots, 576);
        EXPECT_TRUE(saved->active);
        EXPECT_FALSE(saved->backOffice);
    }
}

TEST_F(PrinterEditorTest, APrinterStoredUnnormalisedStartsCleanAndSavesAsItWasShown)
{
    ReceiptPrinter stored = kitchenPrinter();
    stored.name = QStringLiteral("  ");
    stored.host = QStringLiteral(" 10.0.0.20 ");
    PrinterEditor* editor = open(stored);
    // The blank name and the padded host differ from their normalised form, yet nobody has typed.
    // The page must compare with what it showed at the start, not with the raw record.
    EXPECT_FALSE(editor->isDirty());
    back(editor);
    EXPECT_EQ(question(), nullptr) << "a clean page leaves without asking";
    // Leaving without saving yields no printer, so the caller has nothing to store.
    EXPECT_FALSE(result());

    // Saved unchanged: the same printer, link and all, normalised.
    editor = open(kitchenPrinter());
    tap(editor->saveButton());
    // Compares the whole printer, so a dropped id, category or back-office link would show here as
    // well.
    EXPECT_EQ(result(), kitchenPrinter());
}

TEST_F(PrinterEditorTest, TypingAndDeletingAgainLeavesThePageClean)
{
    PrinterEditor* editor = open();
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->text(), QStringLiteral("Add printer"));
    typeText(editor->nameField(), QStringLiteral("Ba"));
    EXPECT_TRUE(editor->isDirty());
    QTest::keyClick(editor->nameField(), Qt::Key_Backspace);
    QTest::keyClick(editor->nameField(), Qt::Key_Backspace);
    // Being dirty is a comparison with the starting values and not a mark left by the first key:
    // two letters typed and two deleted make no change.
    EXPECT_FALSE(editor->isDirty());
    // A chip chosen and chosen back: clean too.
    tap(editor->connectionChip(PrinterConnection::dialog));
    EXPECT_TRUE(editor->isDirty());
    tap(editor->connectionChip(PrinterConnection::network));
    EXPECT_FALSE(editor->isDirty());
    // A new printer left untouched adds nothing.
    back(editor);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(result());
}

TEST_F(PrinterEditorTest, LeavingWithChangesAsksOnceAndActsOnTheAnswer)
{
    // Three of the answers keep the page open: the cancel button, the Escape key and a click
    // beside the dialog. The other two end it, with or without a printer.
    enum class Answer { cancel, escape, beside, discard, save };
    const Answer answers[] = {Answer::cancel, Answer::escape, Answer::beside, Answer::discard, Answer::save};
    for (Answer answer : answers) {
        PrinterEditor* editor = open(kitchenPrinter());
        EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->text(),
                  QStringLiteral("Edit printer"));
        retype(editor->nameField(), QStringLiteral("Grill 2"));
        back(editor);
        UnsavedChangesDialog* dialog = question();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(editor->isConfirming());
        // A second back press while it asks opens no second question.
        editor->requestBack();
        QApplication::processEvents();
        // The two panels are the editor and its question; a second question would make three.
        EXPECT_EQ(host->openPanels().size(), 2u);

        switch (answer) {
        case Answer::cancel:
            tap(dialog->cancelButton());
            break;
        case Answer::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Answer::beside:
            // Looks up whichever widget covers the corner of the host, well away from the dialog
            // in the middle, and clicks that. Clicking the host itself would bypass the widget
            // lying over it.
            QTest::mouseClick(host->childAt(3, 3), Qt::LeftButton, {}, QPoint(1, 1));
            break;
        case Answer::discard:
            tap(dialog->discardButton());
            break;
        case Answer::save:
            tap(dialog->saveButton());
            break;
        }
        if (answer == Answer::discard) {
            // The edit is dropped and the caller gets nothing, just as if the page had been left
            // clean.
            EXPECT_FALSE(result());
        } else if (answer == Answer::save) {
            const auto saved = result();
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->name, QStringLiteral("Grill 2"));
            // The id must survive the detour through the dialog, or the save would add a second
            // printer in place of changing this one.
            EXPECT_EQ(saved->id, QStringLiteral("grill-1"));
        } else {
            // Stays, edits untouched, and may ask again.
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isConfirming(); }));
            EXPECT_EQ(host->openPanels().size(), 1u);
            EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Grill 2"));
            EXPECT_FALSE(ended());
            // Saves to end the page, as the next answer needs an empty slot. It also proves that
            // the edit was still alive after the question.
            tap(editor->saveButton());
            EXPECT_EQ(result()->name, QStringLiteral("Grill 2"));
        }
    }
}

TEST_F(PrinterEditorTest, ARoleSwitchSavesNoKitchenButTheEditorKeepsIt)
{
    PrinterEditor* editor = open(kitchenPrinter());
    // The picker fills once the kitchens have been answered; its text can be relied on only after
    // that.
    waitForKitchens(editor);
    EXPECT_TRUE(editor->kitchenSection()->isVisible());
    tap(editor->roleChip(PrinterRole::cashier));
    EXPECT_FALSE(editor->kitchenSection()->isVisible());
    // current() is the printer as a save would build it now. For a cashier it leaves out kitchen
    // and categories, although the editor still remembers them for the way back.
    ReceiptPrinter current = editor->current();
    EXPECT_EQ(current.kitchenId, std::nullopt);
    EXPECT_TRUE(current.categoryIds.empty());

    // Back to kitchen: the picked kitchen shows again.
    tap(editor->roleChip(PrinterRole::kitchen));
    EXPECT_EQ(editor->kitchenPicker()->combo()->currentText(), QStringLiteral("Grill"));
    // The categories come back together with the kitchen, without picking it again.
    EXPECT_EQ(editor->current().categoryIds, (std::vector<qint64>{1, 2}));

    tap(editor->roleChip(PrinterRole::cashier));
    tap(editor->saveButton());
    const auto saved = result();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->role, PrinterRole::cashier);
    EXPECT_EQ(saved->kitchenId, std::nullopt);
    EXPECT_TRUE(saved->categoryIds.empty());
}

TEST_F(PrinterEditorTest, EachConnectionShowsItsOwnSectionAndKeepsTheOthersValues)
{
    PrinterEditor* editor = open(kitchenPrinter());
    // The page starts on network, so each tap in this order is a real change. Network comes last
    // to leave the host and port fields visible for the typing below; the dialog connection needs
    // neither section.
    const struct {
        PrinterConnection connection;
        bool network;
        bool system;
    } looks[] = {
        {PrinterConnection::system, false, true},
        {PrinterConnection::dialog, false, false},
        {PrinterConnection::network, true, false},
    };
    for (const auto& look : looks) {
        tap(editor->connectionChip(look.connection));
        EXPECT_EQ(editor->networkSection()->isVisible(), look.network) << printerConnectionName(look.connection).toStdString();
        EXPECT_EQ(editor->systemSection()->isVisible(), look.system) << printerConnectionName(look.connection).toStdString();
        // Exactly the tapped chip may be selected, so all three are checked after every tap.
        for (PrinterConnection other :
             {PrinterConnection::network, PrinterConnection::system, PrinterConnection::dialog})
            EXPECT_EQ(editor->connectionChip(other)->isSelected(), other == look.connection);
    }
    // Typed as a network printer, saved as a system one: host and port kept.
    retype(editor->hostField(), QStringLiteral("10.0.0.30"));
    retype(editor->portField(), QStringLiteral("9200"));
    // The switch hides the two fields just edited. Saving must still take their values, or going
    // back to network later would find them empty.
    tap(editor->connectionChip(PrinterConnection::system));
    tap(editor->saveButton());
    const auto saved = result();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->connection, PrinterConnection::system);
    EXPECT_EQ(saved->host, QStringLiteral("10.0.0.30"));
    EXPECT_EQ(saved->port, 9200);
}

TEST_F(PrinterEditorTest, APaperWidthOfNeitherSizeSelectsNoChipUntilOneIsChosen)
{
    // 500 stands for a stored width that is neither paper size. The page must not pretend it is
    // one of them.
    const struct {
        qint64 stored;
        bool wide;
        bool narrow;
    } widths[] = {{576, true, false}, {384, false, true}, {500, false, false}};
    for (const auto& width : widths) {
        ReceiptPrinter printer = kitchenPrinter();
        printer.widthDots = width.stored;
        PrinterEditor* editor = open(printer);
        EXPECT_EQ(editor->widthChip(576)->isSelected(), width.wide) << width.stored;
        EXPECT_EQ(editor->widthChip(384)->isSelected(), width.narrow) << width.stored;
        EXPECT_EQ(editor->widthChip(576)->text(), QStringLiteral("80mm"));
        tap(editor->widthChip(384));
        EXPECT_TRUE(editor->widthChip(384)->isSelected());
        EXPECT_FALSE(editor->widthChip(576)->isSelected());
        // Tapping the chip of the stored width is no change, so the page stays clean for 384 and
        // becomes dirty for 576 and 500.
        EXPECT_EQ(editor->isDirty(), width.stored != 384);
        tap(editor->saveButton());
        EXPECT_EQ(result()->widthDots, 384);
    }
}

TEST_F(PrinterEditorTest, SystemPrintersComeFromTheOsLayerAndAnUnknownStoredOneIsKept)
{
    // The second printer has no display name, to show what the list and the saved name fall back
    // to.
    os->installed = {{QStringLiteral("usb-epson"), QStringLiteral("EPSON TM-T20"), true},
                     {QStringLiteral("ipp://till-2"), QString(), false}};
    ReceiptPrinter stored = kitchenPrinter();
    stored.connection = PrinterConnection::system;
    stored.printerUrl = QStringLiteral("gone-printer");
    stored.printerName = QStringLiteral("Gone");
    PrinterEditor* editor = open(stored);
    QComboBox* combo = editor->systemPrinterCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("EPSON TM-T20"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("ipp://till-2")) << "no display name: the identifier";
    // Without a match the list must select nothing. Preselecting the first entry would quietly
    // send the receipts to another printer.
    EXPECT_EQ(combo->currentIndex(), -1) << "the stored printer is not among them";
    EXPECT_FALSE(editor->noSystemPrinters()->isVisible());
    // The empty selection must not overwrite what is stored: the printer may just be switched off
    // or unplugged at the moment.
    EXPECT_EQ(editor->current().printerUrl, QStringLiteral("gone-printer"));
    EXPECT_EQ(editor->current().printerName, QStringLiteral("Gone"));

    choose(combo, 1);
    // A choice sets identifier and name together. With no display name, the identifier serves as
    // both.
    EXPECT_EQ(editor->current().printerUrl, QStringLiteral("ipp://till-2"));
    EXPECT_EQ(editor->current().printerName, QStringLiteral("ipp://till-2"));
    choose(combo, 0);
    EXPECT_EQ(editor->current().printerUrl, QStringLiteral("usb-epson"));
    EXPECT_EQ(editor->current().printerName, QStringLiteral("EPSON TM-T20"));

    // The refresh reads the list again: now empty, which it says.
    os->installed.clear();
    // The page read the list when it opened, so the change in the fake shows only after this
    // refresh.
    tap(editor->findChild<QToolButton*>(QStringLiteral("printer_os_refresh")));
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(editor->noSystemPrinters()->isVisible());
    EXPECT_EQ(editor->noSystemPrinters()->text(), QStringLiteral("No printers found"));
    tap(editor->saveButton());
    // The last choice outlives the list it was made from, so an empty answer from the system loses
    // nothing on saving.
    EXPECT_EQ(result()->printerUrl, QStringLiteral("usb-epson"));
}

TEST_F(PrinterEditorTest, TheKitchenPickerShowsEachStateOfTheKitchens)
{
    const QString noKitchen = QStringLiteral(
        "No kitchen selected — this printer will print EVERY item on the order. Pick its kitchen so it prints only "
        "its own items, with the rest listed underneath.");
    // Failed, then refreshed into the loaded list.
    cloud.scriptApi(QStringLiteral("GET"), kKitchensPath, cloud::CloudReply::json(500, Json{{"message", "down"}}));
    ReceiptPrinter stored = kitchenPrinter();
    stored.kitchenId = QStringLiteral("99");  // not among the kitchens
    PrinterEditor* editor = open(stored);
    KitchenPicker* picker = editor->kitchenPicker();
    ASSERT_NE(picker, nullptr);
    // Read straight after opening, before the answer has been waited for.
    EXPECT_EQ(picker->look(), KitchenPicker::Look::loading);
    waitForKitchens(editor);
    EXPECT_EQ(picker->look(), KitchenPicker::Look::failed);
    EXPECT_EQ(picker->noteText(), QStringLiteral("Could not load kitchens"));
    EXPECT_TRUE(picker->refreshButton()->isVisible());
    // A failed request says nothing about the stored kitchen, so a save at this point must not
    // lose it.
    EXPECT_EQ(editor->current().kitchenId, QStringLiteral("99")) << "what is stored stays";

    tap(picker->refreshButton());
    waitForKitchens(editor);
    ASSERT_EQ(picker->look(), KitchenPicker::Look::loaded);
    ASSERT_EQ(picker->combo()->count(), 4);
    EXPECT_EQ(picker->combo()->itemText(3), QStringLiteral("Pastry"));
    // Kitchen 99 is not in the loaded list, so no entry is selected and the note warns as if no
    // kitchen had been picked.
    EXPECT_EQ(picker->combo()->currentIndex(), -1);
    EXPECT_EQ(picker->noteText(), noKitchen);

    // A kitchen without categories prints every item, and says so; a named
    // printer keeps its name.
    choose(picker->combo(), 3);
    // Kitchen ids are kept as text, and this one could not be held as a number.
    EXPECT_EQ(editor->current().kitchenId, QStringLiteral("pastry"));
    EXPECT_TRUE(editor->current().categoryIds.empty());
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Grill"));
    EXPECT_EQ(picker->noteText(), QStringLiteral("This kitchen has no categories — it prints all items"));
    choose(picker->combo(), 2);
    // The categories of the new choice replace the old ones, and with categories present there is
    // nothing left to warn about.
    EXPECT_EQ(editor->current().categoryIds, (std::vector<qint64>{4, 5}));
    EXPECT_EQ(picker->noteText(), QString());

    // None configured.
    cloud::kitchenRecords(cloud.state()) = Json::array();
    tap(picker->refreshButton());
    waitForKitchens(editor);
    // An empty list has a look of its own, apart from the failed one, since the remedy is in the
    // back office and not another try.
    EXPECT_EQ(picker->look(), KitchenPicker::Look::empty);
    EXPECT_EQ(picker->noteText(), QStringLiteral("No kitchens configured in the back-office — this printer will "
                                                 "print every item on the order"));
    // One request from opening and one from each of the two refreshes. Picking a kitchen makes
    // none.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + kKitchensPath).size(), 3);
}

TEST_F(PrinterEditorTest, ChoosingAKitchenNamesANamelessPrinterAfterIt)
{
    PrinterEditor* editor = open();
    // The picker is created with the kitchen role, so a cashier's page costs no request.
    EXPECT_EQ(editor->kitchenPicker(), nullptr) << "a cashier printer reads no kitchens";
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + kKitchensPath).isEmpty());
    // A name of spaces counts as no name, so the kitchen may fill it in. A printer already called
    // "Grill" keeps its name, as the test before this one shows.
    retype(editor->nameField(), QStringLiteral("   "));
    tap(editor->roleChip(PrinterRole::kitchen));
    waitForKitchens(editor);
    choose(editor->kitchenPicker()->combo(), 1);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Cold kitchen"));
    tap(editor->saveButton());
    const auto saved = result();
    EXPECT_EQ(saved->kitchenId, QStringLiteral("2"));
    EXPECT_EQ(saved->categoryIds, (std::vector<qint64>{3}));
}

// The document the kitchen test print must send, built here from what the
// page is asked to print: the test item twice, "Dine-in", "Test print".
QByteArray expectedTestTicket(const QString& station, qint64 widthDots)
{
    // The name is JSON text inside a JSON string, with one entry for each language; the ticket has
    // to take the English one from it.
    const Json items = Json::parse(R"([{"qty": 2, "item": {"name": "{\"en\":\"Test item\",\"ar\":\"صنف تجريبي\"}"},
                                        "note": "", "is_takeaway": false}])");
    // The width is passed in because the ticket is laid out for the paper it is printed on, and
    // the tests use both sizes.
    return test::runTask(buildKitchenTicketPdf(items, QStringLiteral("en"), QStringLiteral("Dine-in"),
                                               QStringLiteral("Test print"), station, widthDots));
}

TEST_F(PrinterEditorTest, AKitchenTestPrintSendsTheTestTicketToThePrinterAsFilledIn)
{
    // Listens on this machine at a port of its own and keeps the bytes it receives, so the print
    // takes the real network path.
    test::LoopbackPrinter printer;
    ReceiptPrinter stored = kitchenPrinter();
    stored.active = false;  // tested all the same
    PrinterEditor* editor = open(stored);
    // Unsaved edits are what prints: another printer, another width.
    retype(editor->hostField(), printer.host());
    retype(editor->portField(), QString::number(printer.port()));
    retype(editor->nameField(), QStringLiteral("Hot line"));
    tap(editor->widthChip(384));
    tap(editor->testButton());
    // The flag has to be up as soon as the tap returns, and the button is locked with it so that a
    // second tap cannot send another job.
    EXPECT_TRUE(editor->isTesting());
    EXPECT_FALSE(editor->testButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isTesting(); }));
    EXPECT_TRUE(editor->testButton()->isEnabled());
    EXPECT_EQ(notice(), QStringLiteral("Test sent to the printer"));
    ASSERT_TRUE(printer.waitForJobs(1));
    // The stored width is 576, so an image 384 dots wide proves that the unsaved chip was used.
    const auto job = test::EscPosJob::decode(printer.jobs()[0]);
    EXPECT_EQ(job.image.width(), 384);

    // The same bytes as the expected ticket sent to the same kind of printer.
    test::LoopbackPrinter reference;
    // A copy of the edited printer with just the port changed, so both jobs go out under the same
    // settings.
    ReceiptPrinter target = editor->current();
    target.port = reference.port();
    const QByteArray expected = expectedTestTicket(QStringLiteral("Hot line"), 384);
    // The expected ticket takes the same path through the print service. The test thus pins down
    // the document and its settings without spelling out printer commands.
    test::runTask(container->read(printServiceProvider)->printPdfTo(expected, target));
    ASSERT_TRUE(reference.waitForJobs(1));
    EXPECT_EQ(printer.jobs()[0], reference.jobs()[0]);
    // Reads the reference back as text, as two equal jobs could both be wrong. The station is the
    // name just typed, in capitals, and the stamp is the fixed 12:30.
    EXPECT_EQ(test::PdfReadBack(expected).lines(),
              (QStringList{"HOT LINE", "Test print", "Dine-in", "2026-03-04 12:30 PM", "2 Test item",
                           "Powered by Corvath"}));
    // The log line names the target as typed, which is what helps when a printer does not answer.
    EXPECT_TRUE(log().contains("print: TEST tapped conn=network host=127.0.0.1 port=" +
                               QByteArray::number(printer.port()) + " role=kitchen"))
        << log().toStdString();
    EXPECT_FALSE(ended()) << "a test print saves nothing";
}

TEST_F(PrinterEditorTest, ACashierTestPrintSendsTheTestReceiptInTheDesignAndLanguage)
{
    // The order the Part gives: the branch "Corvath", the reference, one
    // test line, "—" for every amount.
    const Json order = Json::parse(R"({"branch": {"name": "Corvath"}, "reference_no": "Test print", "created_at": "",
        "products": [{"qty": 1, "name": "{\"en\":\"Test item\",\"ar\":\"صنف تجريبي\"}",
                      "total": {"formatted": "—"}}],
        "subtotal": {"formatted": "—"}, "total": {"formatted": "—"}})");
    ReceiptDesign design;
    // A footer of our own makes the design visible on paper; with a default design a receipt that
    // ignored it could pass.
    design.footerNote = QStringLiteral("See you soon");
    test::runTask(container->notifier(receiptDesignProvider)->update(design));
    // "auto" follows the language of the interface, and a fixed design language overrides it: an
    // English interface with an Arabic design prints Arabic.
    const struct {
        const char* uiLanguage;
        const char* designLanguage;
        const char* printed;
    } languages[] = {{"en", "auto", "en"}, {"en", "ar", "ar"}, {"ar", "auto", "ar"}};
    for (const auto& language : languages) {
        design.language = QString::fromLatin1(language.designLanguage);
        test::runTask(container->notifier(receiptDesignProvider)->update(design));
        setLanguage(QString::fromLatin1(language.uiLanguage));
        test::LoopbackPrinter printer;
        // The printer is stored with the loopback address from the start, so the page stays clean
        // and can be left without a question.
        ReceiptPrinter stored = kitchenPrinter();
        stored.role = PrinterRole::cashier;
        stored.host = printer.host();
        stored.port = printer.port();
        PrinterEditor* editor = open(stored);
        tap(editor->testButton());
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isTesting(); }));
        // The tone is checked and not the text, because the notice is in Arabic in the last round.
        EXPECT_EQ(host->notices()->current()->tone, NoticeTone::success) << notice().toStdString();
        ASSERT_TRUE(printer.waitForJobs(1));
        // The stored width was not touched, so the receipt is 576 dots wide.
        EXPECT_EQ(test::EscPosJob::decode(printer.jobs()[0]).image.width(), 576);

        // A copy, so that the Arabic reference does not leak into another round.
        Json expectedOrder = order;
        // "Test print" follows the interface and not the design. In the second round an Arabic
        // receipt therefore carries the English words.
        if (QLatin1String(language.uiLanguage) == "ar")
            expectedOrder["reference_no"] = toUtf8(AppLocalizations(QStringLiteral("ar")).t(QStringLiteral("Test print")));
        const QByteArray expected = test::runTask(
            buildReceiptPdf(expectedOrder, design, QString::fromLatin1(language.printed), 576));
        test::LoopbackPrinter reference;
        ReceiptPrinter target = editor->current();
        target.port = reference.port();
        test::runTask(container->read(printServiceProvider)->printPdfTo(expected, target));
        ASSERT_TRUE(reference.waitForJobs(1));
        EXPECT_EQ(printer.jobs()[0], reference.jobs()[0]) << language.uiLanguage << " " << language.designLanguage;
        // Reading text back is limited to the English receipt. The Arabic ones rest on the
        // comparison of the bytes above.
        if (QLatin1String(language.printed) == "en") {
            const QStringList lines = test::PdfReadBack(expected).lines();
            for (const char* line : {"Corvath", "Test item", "See you soon"})
                EXPECT_TRUE(lines.join(u'\n').contains(QString::fromUtf8(line)))
                    << line << "\n" << lines.join(u'\n').toStdString();
        }
        // Nothing was edited, so the page closes at once, and collecting the empty result frees
        // the slot for the next round.
        editor->requestBack();
        result();
    }
}

TEST_F(PrinterEditorTest, ATestPrintGoesByTheConnectionChosen)
{
    os->installed = {{QStringLiteral("usb-epson"), QStringLiteral("EPSON TM-T20"), true}};
    PrinterEditor* editor = open(kitchenPrinter());
    tap(editor->connectionChip(PrinterConnection::system));
    choose(editor->systemPrinterCombo(), 0);
    tap(editor->testButton());
    // The button is locked while a test runs, so a second tap before the end would be lost and one
    // job would be missing.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isTesting(); }));
    tap(editor->connectionChip(PrinterConnection::dialog));
    tap(editor->testButton());
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isTesting(); }));
    ASSERT_EQ(os->jobs.size(), 2u);
    // The choice in the list decides the printer, although nothing has been saved. The second job
    // differs in that it goes through the dialog.
    EXPECT_EQ(os->jobs[0].printerId, QStringLiteral("usb-epson"));
    EXPECT_FALSE(os->jobs[0].viaDialog);
    EXPECT_TRUE(os->jobs[1].viaDialog);
    // Two PDFs of the same ticket differ in their creation date, so it is taken out on both sides
    // before comparing. Both jobs carry the plain ticket of the stored name and width.
    for (const auto& job : os->jobs)
        EXPECT_EQ(test::withoutCreationDate(job.pdf),
                  test::withoutCreationDate(expectedTestTicket(QStringLiteral("Grill"), 576)));
}

TEST_F(PrinterEditorTest, AFailedTestPrintShowsTheErrorAndRecordsIt)
{
    struct Case {
        const char* name;
        PrinterRole role;
        const char* host;
        const char* message;
    };
    // A host of spaces is as good as none, and both roles must report it the same way although
    // they print different documents.
    const Case cases[] = {
        {"kitchen", PrinterRole::kitchen, "  ", "the network printer has no host"},
        {"cashier", PrinterRole::cashier, "", "the network printer has no host"},
    };
    for (const Case& c : cases) {
        ReceiptPrinter stored = kitchenPrinter();
        stored.role = c.role;
        PrinterEditor* editor = open(stored);
        retype(editor->hostField(), QString::fromLatin1(c.host));
        tap(editor->testButton());
        // A failure has to end the testing state too, or the button would stay locked.
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isTesting(); })) << c.name;
        EXPECT_EQ(notice(), QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error) << c.name;
        // The failure is recorded with the text the user saw, so that the log and the notice can
        // be matched.
        EXPECT_TRUE(log().contains(" test print\n" + QByteArray(c.message))) << log().toStdString();
        EXPECT_EQ(editor->hostField()->text(), QString::fromLatin1(c.host)) << "the fields stay";
        // Ends the page for the next round; the saved printer itself is of no interest here.
        tap(editor->saveButton());
        result();
    }
    // The log runs on over both rounds, so it is searched once at the end. The three spaces are
    // the two typed ones and the one that separates the fields; a trimmed host would leave a
    // single space.
    EXPECT_TRUE(log().contains(QByteArray("print: TEST tapped conn=network host=   port=9101 role=kitchen")))
        << "the fields exactly as typed";
    EXPECT_TRUE(log().contains(QByteArray("print: TEST tapped conn=network host= port=9101 role=cashier")));
}

TEST_F(PrinterEditorTest, Screenshots)
{
    // One installed printer, so that the picture of the system section shows a filled list.
    os->installed = {{QStringLiteral("usb-epson"), QStringLiteral("EPSON TM-T20 Receipt"), true}};
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        const QString lang = QString::fromLatin1(language);
        // A new page for each language, started empty and filled with the same values, so the
        // pictures differ in language alone.
        PrinterEditor* editor = open();
        retype(editor->nameField(), QStringLiteral("Front till"));
        retype(editor->hostField(), QStringLiteral("192.168.1.40"));
        shootSettled(QStringLiteral("printer_editor_network_%1").arg(lang));
        tap(editor->connectionChip(PrinterConnection::system));
        choose(editor->systemPrinterCombo(), 0);
        shootSettled(QStringLiteral("printer_editor_system_%1").arg(lang));
        tap(editor->connectionChip(PrinterConnection::dialog));
        shootSettled(QStringLiteral("printer_editor_dialog_%1").arg(lang));
        // The edits made above turn this into a question, which is the next picture.
        back(editor);
        ASSERT_NE(question(), nullptr);
        shootSettled(QStringLiteral("printer_editor_leave_%1").arg(lang));
        tap(question()->discardButton());
        EXPECT_FALSE(result());

        editor = open(kitchenPrinter());
        waitForKitchens(editor);
        shootSettled(QStringLiteral("printer_editor_kitchen_%1").arg(lang));
        // The same printer without a kitchen, to show the warning that every item will be printed.
        ReceiptPrinter unrouted = kitchenPrinter();
        unrouted.kitchenId.reset();
        // The page was just looked at, so it closes without a question and the next one can be
        // opened.
        editor->requestBack();
        result();
        editor = open(unrouted);
        waitForKitchens(editor);
        // The wording depends on the language, so the check is that some warning is there before
        // the picture is taken.
        EXPECT_FALSE(editor->kitchenPicker()->noteText().isEmpty());
        shootSettled(QStringLiteral("printer_editor_kitchen_unrouted_%1").arg(lang));
        editor->requestBack();
        result();
    }
}

}  // namespace
}  // namespace tillora
