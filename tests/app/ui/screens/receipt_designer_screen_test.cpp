/*
 * Drives the receipt designer screen through real clicks and keystrokes and checks what comes out:
 * the design file on disk, the text and pages of the preview PDF, the bytes that reach printers
 * and the notices shown. The usual path is to put a design, printers or a branch in place, open
 * the screen, wait until it has loaded everything, act on a widget and then poll for the result.
 * Loading, saving and preview building finish later than the action that starts them, so a check
 * made without waiting can read the state before the change. The screen, the container and the
 * fake print service are shared through the fixture, and a test that opens the screen more than
 * once deletes the old one first.
 */
#include "ui/screens/receipt_designer_screen.h"

#include <cmath>

#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "screen_fixture.h"
#include "async/manual_clock.h"
#include "data/branch_store.h"
#include "data/diagnostics.h"
#include "data/printing/print_service.h"
#include "data/printing/printers_provider.h"
#include "data/printing/printing_service_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "data/printing/receipt_settings_store.h"
#include "printing/qt_printing_service.h"
#include "support/dark_pixels.h"
#include "support/escpos_decoder.h"
#include "support/fake_os_printing.h"
#include "support/loopback_printer.h"
#include "support/pdf_read_back.h"
#include "ui/widgets/radio_choice_list.h"
#include "ui/widgets/section_heading.h"
#include "ui/widgets/step_slider.h"
#include "ui/widgets/switch_card.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {
namespace {

// The kitchen ticket's stamp. It outlives the stand-in, whose connections
// keep timers on it.
struct FixedTime {
    ManualClock clock{QDateTime(QDate(2026, 6, 22), QTime(17, 10))};
};

// A design unlike the defaults in every field.
ReceiptDesign storedDesign()
{
    // The JSON of this design is the baseline for the file checks: a test copies it, changes the
    // keys it expects to change and compares the whole object, so a value lost or reset along the
    // way shows up too.
    ReceiptDesign design;
    design.taxInvoice = false;
    design.language = QStringLiteral("en");
    design.font = ReceiptFont::tajawal;
    design.bold = true;
    design.italic = false;
    design.textScale = 1.0;
    design.logoSize = QStringLiteral("small");
    design.showLogo = true;
    design.showQr = true;
    design.headerNote = QStringLiteral("Open 9-5");
    design.footerNote = QStringLiteral("Come again");
    design.kitchenFont = ReceiptFont::amiri;
    design.kitchenBold = true;
    design.kitchenTextScale = 1.0;
    return design;
}

// The id doubles as the name, and the port alone decides which loopback printer receives the job.
// The active flag keeps its default, so a test that needs a printer switched off sets it
// afterwards.
ReceiptPrinter printerAt(const QString& id, PrinterRole role, quint16 port, qint64 widthDots)
{
    ReceiptPrinter printer;
    printer.id = id;
    printer.name = id;
    printer.role = role;
    printer.host = QStringLiteral("127.0.0.1");
    printer.port = port;
    printer.widthDots = widthDots;
    return printer;
}

// Two design files alike, numbers within rounding.
bool sameDesign(const Json& actual, const Json& expected)
{
    // A missing file reaches here as a null Json, which is not an object and so never matches.
    // Equal sizes also keep the second iterator below from running past its end.
    if (!actual.is_object() || actual.size() != expected.size())
        return false;
    // Both objects are walked in step and their keys compared pair by pair, so a renamed key fails
    // even when the sizes agree.
    auto a = actual.begin();
    for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
        if (a.key() != e.key())
            return false;
        if (e->is_number() && a->is_number()) {
            // A slider value is worked out from its step, so 1.05 may come back a rounding error
            // away from the literal. The tolerance is far below the smallest slider step of 0.05,
            // so a wrong step still fails.
            if (std::abs(a->get<double>() - e->get<double>()) > 1e-9)
                return false;
        } else if (*a != *e) {
            return false;
        }
    }
    return true;
}

class ReceiptDesignerTest : public FixedTime, public test::FormFixture {
protected:
    void SetUp() override
    {
        // Diagnostics is static state shared by the whole test process, so it is reset on both
        // sides of a test and started only once the fixture is set up.
        Diagnostics::resetForTesting();
        FormFixture::SetUp();
        Diagnostics::init();
    }
    void TearDown() override
    {
        // The business requests end with the test: their replies keep timers
        // on its clock.
        if (screen)
            EXPECT_TRUE(test::waitUntil([&] { return screen->isBusinessSettled(); }));
        // The screen holds a reference to the container, so it goes before the fixture is torn
        // down. When the test has already deleted it, the QPointer is null and the delete does
        // nothing.
        delete screen;
        FormFixture::TearDown();
        Diagnostics::resetForTesting();
    }
    // Puts the fake in place of the system's print service, so a test can read the jobs and
    // dialogs from `os` and nothing reaches a real printer.
    std::vector<state::Override> extraOverrides() override
    {
        std::vector<state::Override> overrides;
        overrides.push_back(printingServiceProvider.overrideWithValue(os));
        return overrides;
    }

    // Writes with a store of its own and not through the container's notifier, so a holder that
    // has already read the file would not hear of it. Call this before the screen is first opened.
    void storeDesign(const ReceiptDesign& design) { test::runTask(ReceiptSettingsStore().save(design)); }

    // Overwrites the screen pointer without deleting what it held, so a test that opens twice must
    // delete the first screen itself. The last layout item loses its stretch so that the new
    // screen gets the free height.
    ReceiptDesignerScreen* open()
    {
        screen = new ReceiptDesignerScreen(*container);
        pageLayout->insertWidget(0, screen, 1);
        pageLayout->setStretch(pageLayout->count() - 1, 0);
        QApplication::processEvents();
        return screen;
    }
    // Open, the stored design held, the business details answered and the
    // preview built.
    ReceiptDesignerScreen* openSettled()
    {
        open();
        // Enabled controls are the sign that the stored design has been read. The preview is
        // waited for last because it is built from both the design and the business details, and
        // either one arriving can start another build.
        EXPECT_TRUE(test::waitUntil([&] { return screen->controls()->isEnabled(); }));
        EXPECT_TRUE(test::waitUntil([&] { return screen->isBusinessSettled(); }));
        settle();
        return screen;
    }
    // The ASSERT leaves this helper only, not the test that called it: after a timeout the failure
    // is recorded and the caller carries on with whatever preview there is.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !screen->isPreviewBuilding(); }));
    }
    QString previewText()
    {
        settle();
        return test::PdfReadBack(screen->previewPdf()).text();
    }
    // Reads the bytes in the test folder and not the provider's state, so it proves what was
    // really saved. The result is empty while there is no file.
    std::optional<Json> designFile() const
    {
        const auto bytes = folder.contents(QString::fromLatin1(ReceiptSettingsStore::fileName));
        return bytes ? parseJson(*bytes) : std::nullopt;
    }
    // Polls, because the save ends some time after the tap that caused it. A file that is absent
    // or still holds the old values counts as not yet, and the result is false only when the wait
    // runs out.
    bool fileBecomes(const Json& expected)
    {
        return test::waitUntil([&] {
            const auto file = designFile();
            return file && sameDesign(*file, expected);
        });
    }
    static void tap(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    // An empty string means that no notice is up. Use noticeTone() to wait for one, since its
    // empty optional cannot be mistaken for a notice without text.
    QString notice() const
    {
        const auto& current = host->notices()->current();
        return current ? current->text : QString();
    }
    std::optional<NoticeTone> noticeTone() const
    {
        const auto& current = host->notices()->current();
        return current ? std::optional(current->tone) : std::nullopt;
    }
    // The committed list takes the place of the earlier one. The dialog test depends on this: its
    // second case must no longer find the cashier printer of its first.
    void setPrinters(std::vector<ReceiptPrinter> printers)
    {
        test::runTask(container->notifier(printersProvider)->commit(std::move(printers)));
    }
    // Builds the document apart from the screen but with the business details the screen holds at
    // that moment, so the screen must be open and settled. The width in dots and the kitchen flag
    // are the caller's, which lets one design be checked for several printers.
    QByteArray expectedPreview(const ReceiptDesign& design, const QString& lang, qint64 dots, bool kitchen)
    {
        return test::runTask(buildDesignPreview(design, lang, dots, kitchen, screen->business()));
    }
    // What a network printer gets for `pdf`: the same delivery to a
    // reference printer.
    QByteArray printedBytes(const QByteArray& pdf, qint64 widthDots)
    {
        // The reference is always given the cashier role, even for a kitchen ticket, so the
        // comparison also shows that the role does not alter the bytes. The wait does not stop the
        // test on failure, hence the check for an empty job list before the first job is read.
        test::LoopbackPrinter reference;
        test::runTask(container->read(printServiceProvider)
                          ->printPdfTo(pdf, printerAt(QStringLiteral("ref"), PrinterRole::cashier, reference.port(),
                                                      widthDots)));
        EXPECT_TRUE(reference.waitForJobs(1));
        return reference.jobs().empty() ? QByteArray() : reference.jobs()[0];
    }

    // Shared with the container, which gets the same object through the override. It lives for the
    // whole test, so jobs and dialog counts add up across screens unless they are cleared.
    std::shared_ptr<test::FakeOsPrinting> os = std::make_shared<test::FakeOsPrinting>();
    // Turns null by itself when the screen is deleted, which is how TearDown knows whether there
    // is still one to wait for.
    QPointer<ReceiptDesignerScreen> screen;
};

TEST_F(ReceiptDesignerTest, TheControlsWaitForTheStoredDesignAndAChangeKeepsEveryOtherStoredValue)
{
    storeDesign(storedDesign());
    // Built by hand and not with open(), because open() runs the event loop and could let the
    // stored design arrive before the disabled state is checked.
    screen = new ReceiptDesignerScreen(*container);
    pageLayout->insertWidget(0, screen, 1);
    // The holder has not read the file yet: nothing may write the defaults.
    EXPECT_FALSE(screen->controls()->isEnabled());
    // The click lands on a disabled toggle and must be lost. Bold is stored as true, so a click
    // that got through would show as a card switched off or as a changed file.
    tap(screen->boldCard()->toggle());
    ASSERT_TRUE(test::waitUntil([&] { return screen->controls()->isEnabled(); }));
    EXPECT_TRUE(screen->boldCard()->isOn());
    EXPECT_TRUE(sameDesign(designFile().value_or(Json()), storedDesign().toJson()));
    EXPECT_EQ(screen->headerNoteField()->text(), QStringLiteral("Open 9-5"));
    EXPECT_EQ(screen->footerNoteField()->text(), QStringLiteral("Come again"));
    EXPECT_EQ(screen->fontChoices()->selected(), QStringLiteral("tajawal"));
    EXPECT_EQ(screen->kitchenFontChoices()->selected(), QStringLiteral("amiri"));
    EXPECT_TRUE(screen->logoSizeChoices()->row(QStringLiteral("small"))->isChecked());
    EXPECT_FALSE(screen->testPrintButton()->isHidden());

    // Italic is stored as false, so one tap makes it true. The comparison covers the whole object,
    // so a save that filled the other keys with defaults would fail here.
    tap(screen->italicCard()->toggle());
    Json expected = storedDesign().toJson();
    expected["italic"] = true;
    EXPECT_TRUE(fileBecomes(expected)) << designFile().value_or(Json()).dump();
}

TEST_F(ReceiptDesignerTest, EachControlWritesTheDesignFileWithItsOneFieldChanged)
{
    storeDesign(storedDesign());
    openSettled();
    // One user action and the single key it should change. The actions are closures because they
    // run later, one by one, against the same open screen.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* key;
        Json value;
    };
    const auto choose = [](RadioChoiceList* list, const char* value) {
        return [list, value] { tap(list->row(QString::fromLatin1(value))); };
    };
    const auto flip = [](SwitchCard* card) { return [card] { tap(card->toggle()); }; };
    // One press of the right arrow moves the slider by one of its own steps: 1.0 becomes 1.05 for
    // the bill and 1.1 for the kitchen.
    const auto stepUp = [](StepSlider* slider) {
        return [slider] { QTest::keyClick(slider->slider(), Qt::Key_Right); };
    };
    // The cursor is moved to the end without selecting, so the text is appended: "Open 9-5" and
    // "!" give "Open 9-5!". With a selection the typing would replace the note.
    const auto typeEnd = [](QLineEdit* field, const char* text) {
        return [field, text] {
            field->setFocus();
            field->end(false);
            test::typeText(field, QString::fromUtf8(text));
        };
    };
    // The order matters, as the changes pile up on one design. The logo size is picked before the
    // logo is switched off, since that hides the size choices, and the kitchen font is cleared to
    // null before another is chosen, so both directions are covered.
    const std::vector<Step> steps = {
        {"receipt language", choose(screen->languageChoices(), "ar"), "language", "ar"},
        {"receipt language back", choose(screen->languageChoices(), "auto"), "language", "auto"},
        {"font", choose(screen->fontChoices(), "amiri"), "font", "amiri"},
        {"text size one step", stepUp(screen->textScaleSlider()), "text_scale", 1.05},
        {"bold", flip(screen->boldCard()), "bold", false},
        {"italic", flip(screen->italicCard()), "italic", true},
        {"tax invoice", flip(screen->taxInvoiceCard()), "tax_invoice", true},
        {"logo size", choose(screen->logoSizeChoices(), "large"), "logo_size", "large"},
        {"show logo", flip(screen->logoCard()), "show_logo", false},
        {"show QR", flip(screen->qrCard()), "show_qr", false},
        {"header note", typeEnd(screen->headerNoteField(), "!"), "header_note", "Open 9-5!"},
        {"footer note", typeEnd(screen->footerNoteField(), " soon"), "footer_note", "Come again soon"},
        {"kitchen font same as bill", choose(screen->kitchenFontChoices(), "inherit"), "kitchen_font", nullptr},
        {"kitchen font", choose(screen->kitchenFontChoices(), "plex"), "kitchen_font", "plex"},
        {"kitchen text size one step", stepUp(screen->kitchenScaleSlider()), "kitchen_text_scale", 1.1},
        {"kitchen bold", flip(screen->kitchenBoldCard()), "kitchen_bold", false},
    };
    // Carried from step to step and never reset, so each comparison also proves that the earlier
    // changes survived the later saves.
    Json expected = storedDesign().toJson();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        expected[step.key] = step.value;
        EXPECT_TRUE(fileBecomes(expected)) << designFile().value_or(Json()).dump();
        // The screen shows what was stored, and the preview is of it.
        EXPECT_TRUE(sameDesign(container->read(receiptDesignProvider).design.toJson(), expected));
        // The key is read after the build has ended, so that it belongs to the new preview. It
        // starts with the design's JSON, which ties the preview to the exact values just stored.
        settle();
        EXPECT_TRUE(screen->previewKey().startsWith(fromUtf8(container->read(receiptDesignProvider).design.toJson().dump())))
            << screen->previewKey().toStdString();
    }
    EXPECT_EQ(screen->textScaleSlider()->percentText(), QStringLiteral("105%"));
    EXPECT_EQ(screen->kitchenScaleSlider()->percentText(), QStringLiteral("110%"));
}

TEST_F(ReceiptDesignerTest, ThePercentageFollowsTheScaleAndTheSlidersMoveInTheirSteps)
{
    struct Case {
        double scale;
        const char* shown;
    };
    // The last case is the one that needs rounding: 1.234 is 123.4 percent and shows as 123%.
    for (const Case& c : {Case{1.0, "100%"}, Case{1.05, "105%"}, Case{0.8, "80%"}, Case{1.4, "140%"},
                          Case{1.234, "123%"}})
        EXPECT_EQ(StepSlider::percent(c.scale), QString::fromLatin1(c.shown)) << c.scale;

    // Twelve steps over 0.8 to 1.4 make each step 0.6 / 12 = 0.05, so 1.0 is the fourth step and
    // the arrow key leads to the fifth, 1.05.
    StepSlider bill(0.8, 1.4, 12);
    bill.setValue(1.0);
    QTest::keyClick(bill.slider(), Qt::Key_Right);
    EXPECT_NEAR(bill.value(), 1.05, 1e-9);
    // Six steps over the same range make each step 0.1, so one key press takes 1.0 to 1.1. The End
    // key then goes to the upper bound, 1.4.
    StepSlider kitchen(0.8, 1.4, 6);
    kitchen.setValue(1.0);
    QTest::keyClick(kitchen.slider(), Qt::Key_Right);
    EXPECT_NEAR(kitchen.value(), 1.1, 1e-9);
    QTest::keyClick(kitchen.slider(), Qt::Key_End);
    EXPECT_NEAR(kitchen.value(), 1.4, 1e-9);
}

TEST_F(ReceiptDesignerTest, ThePreviewFollowsEachChangeAndTheView)
{
    storeDesign(storedDesign());
    openSettled();
    // The stored design has the tax invoice off, so the invoice number must be missing here and
    // appear after the switch below. This proves that the later match comes from the change.
    const QString plain = previewText();
    EXPECT_TRUE(plain.contains(u"Latte")) << plain.toStdString();
    EXPECT_TRUE(plain.contains(u"Open 9-5"));
    EXPECT_FALSE(plain.contains(u"INV-01-00018"));
    // The key ends with the language and the kitchen flag, so "|en|false" is the English bill and
    // "|en|true" the English ticket.
    EXPECT_TRUE(screen->previewKey().endsWith(u"|en|false")) << screen->previewKey().toStdString();

    tap(screen->taxInvoiceCard()->toggle());
    EXPECT_TRUE(previewText().contains(u"INV-01-00018"));

    screen->headerNoteField()->setFocus();
    // Typed without moving the cursor first, so this also relies on the cursor standing at the end
    // of the stored note when the field takes focus.
    test::typeText(screen->headerNoteField(), QStringLiteral(" daily"));
    EXPECT_TRUE(previewText().contains(u"Open 9-5 daily"));

    // The view can be switched by the segment or by tapping a section heading. Both ways are
    // tried, and the headings must show which side is active.
    tap(screen->kitchenSegment());
    EXPECT_TRUE(screen->isKitchenView());
    EXPECT_TRUE(screen->kitchenHeading()->isActive());
    EXPECT_FALSE(screen->billHeading()->isActive());
    const QString ticket = previewText();
    EXPECT_TRUE(screen->previewKey().endsWith(u"|en|true"));
    // The station heading prints in capitals.
    for (const char* line : {"ORD-SAMPLE", "Chicken Shawarma", "French Fries", "Orange Juice", "KITCHEN", "#07"})
        EXPECT_TRUE(ticket.contains(QString::fromLatin1(line))) << line << "\n" << ticket.toStdString();
    EXPECT_FALSE(ticket.contains(u"Latte"));

    tap(screen->billHeading());
    EXPECT_FALSE(screen->isKitchenView());
    EXPECT_TRUE(previewText().contains(u"Latte"));
    tap(screen->kitchenHeading());
    EXPECT_TRUE(screen->isKitchenView());
    EXPECT_TRUE(previewText().contains(u"ORD-SAMPLE"));
}

TEST_F(ReceiptDesignerTest, SameAsBillClearsTheKitchenFontAndTheTicketTakesTheBillFont)
{
    storeDesign(storedDesign());
    openSettled();
    tap(screen->kitchenHeading());
    settle();
    // Compares the pages as drawn images and not the PDF bytes, so two documents count as equal
    // when they look the same.
    const auto pageOf = [](const QByteArray& pdf) { return test::PdfReadBack(pdf).page(96); };
    ReceiptDesign design = storedDesign();
    // Checked before the change, to show that the ticket starts out in its own Amiri font and that
    // the reference build matches the screen at all.
    EXPECT_EQ(pageOf(screen->previewPdf()), pageOf(expectedPreview(design, QStringLiteral("en"), 576, true)));

    tap(screen->kitchenFontChoices()->row(QStringLiteral("inherit")));
    // Waits on the provider because the preview follows its design: settling before the font is
    // cleared could return the old ticket.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(receiptDesignProvider).design.kitchenFont; }));
    EXPECT_EQ(screen->kitchenFontChoices()->selected(), QStringLiteral("inherit"));
    settle();
    // Two references without a kitchen font that differ only in the bill font. The ticket must
    // equal the first and differ from the second, which also proves that the bill font has a
    // visible effect on a ticket.
    ReceiptDesign billFont = storedDesign();
    billFont.kitchenFont.reset();
    ReceiptDesign amiri = storedDesign();
    amiri.kitchenFont.reset();
    amiri.font = ReceiptFont::amiri;
    const QImage shown = pageOf(screen->previewPdf());
    // The ticket is in the bill's Tajawal now, not the Amiri it had.
    EXPECT_EQ(shown, pageOf(expectedPreview(billFont, QStringLiteral("en"), 576, true)));
    EXPECT_NE(shown, pageOf(expectedPreview(amiri, QStringLiteral("en"), 576, true)));
    Json expected = storedDesign().toJson();
    // The key stays in the file with a null value. Leaving it out would change the object's size
    // and fail the comparison.
    expected["kitchen_font"] = nullptr;
    EXPECT_TRUE(fileBecomes(expected));
}

TEST_F(ReceiptDesignerTest, TheLogoSizesShowOnlyWithTheLogoOnWithTheStoredSize)
{
    ReceiptDesign design = storedDesign();
    design.logoSize = QStringLiteral("large");
    storeDesign(design);
    openSettled();
    EXPECT_FALSE(screen->logoSizeChoices()->isHidden());
    // The stored design has the logo on, so the first tap hides the sizes and the second brings
    // them back. The size is "large", and it must survive the round trip both as the list's value
    // and as the checked row.
    tap(screen->logoCard()->toggle());
    EXPECT_TRUE(screen->logoSizeChoices()->isHidden());
    tap(screen->logoCard()->toggle());
    EXPECT_FALSE(screen->logoSizeChoices()->isHidden());
    EXPECT_EQ(screen->logoSizeChoices()->selected(), QStringLiteral("large"));
    EXPECT_TRUE(screen->logoSizeChoices()->row(QStringLiteral("large"))->isChecked());
    EXPECT_FALSE(screen->logoSizeChoices()->row(QStringLiteral("small"))->isChecked());
}

TEST_F(ReceiptDesignerTest, TheBusinessDetailsComeFromTheCloudOrTheBuiltInValues)
{
    struct Case {
        const char* name;
        std::optional<qint64> branch;
        std::function<void(cloud::StandinCloud&)> script;
        std::vector<const char*> shown;
        std::vector<const char*> absent;
    };
    const std::vector<Case> cases = {
        {"app name, no branch", std::nullopt, nullptr,
         {"Demo Bistro", "Acme Restaurants Co.", "IQ-12928291", "TILO-13272232", "Baghdad"},
         {"Acme Diner"}},
        {"no app name, no branch", std::nullopt,
         [](cloud::StandinCloud& c) {
             // The request succeeds but carries no name, so the built-in "Acme Diner" fills the
             // gap.
             c.scriptApi(QStringLiteral("GET"), QStringLiteral("app/settings"), cloud::CloudReply::json(200, Json::object()));
         },
         {"Acme Diner", "TILO-13272232"},
         {"Demo Bistro"}},
        {"the branch's details", 1, nullptr,
         {"Downtown", "Demo Bistro Downtown LLC", "JO-100200", "REG-1", "12 Rainbow Street", "Amman"},
         {"Acme", "TILO-13272232", "Baghdad"}},
        {"a branch with blank seller fields", 2, nullptr,
         {"Harbour", "Demo Bistro Harbour LLC", "IQ-12928291", "TILO-13272232", "Aqaba"},
         {"Acme Diner"}},
        {"app settings fail", 1,
         [](cloud::StandinCloud& c) {
             // A failure here discards the branch as well: although branch 1 is selected and its
             // details are available, "Downtown" must not appear and the built-in values are used
             // throughout.
             c.scriptApi(QStringLiteral("GET"), QStringLiteral("app/settings"),
                         cloud::CloudReply::json(500, Json{{"message", "Down"}}));
         },
         {"Acme Diner", "Acme Restaurants Co.", "TILO-13272232"},
         {"Downtown", "Demo Bistro"}},
        {"branch details refused", 1,
         [](cloud::StandinCloud& c) {
             // The same holds the other way round: when the branch is refused, the app's own name
             // is not used either, and the bill falls back to the built-in "Acme Diner".
             c.scriptApi(QStringLiteral("GET"), QStringLiteral("branches/{id}"),
                         cloud::CloudReply::json(403, Json{{"message", "Forbidden"}}));
         },
         {"Acme Diner", "TILO-13272232"},
         {"Downtown", "Demo Bistro"}},
    };
    ReceiptDesign design = storedDesign();
    // The stored design prints a plain bill. The tax invoice is switched on so that the seller's
    // legal name and registration numbers can be looked for in the text.
    design.taxInvoice = true;
    storeDesign(design);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The branch is set before the screen opens, because opening is what sends the business
        // requests. The container lives through all the cases, so a case without a branch has to
        // clear the selection.
        if (c.branch)
            container->notifier(selectedBranchProvider)->select(*c.branch);
        else
            container->notifier(selectedBranchProvider)->clear();
        if (c.script)
            c.script(cloud);
        // Forgets the requests of the earlier cases, so the count below is of this opening alone
        // and must be exactly one.
        cloud.clearRequests();
        openSettled();
        EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/app/settings")).size(), 1);
        const QString text = previewText();
        for (const char* shown : c.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        for (const char* absent : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        delete screen;
    }
}

TEST_F(ReceiptDesignerTest, TheKitchenTicketTakesTheBranchNameAsItsStation)
{
    // The branch is called "Downtown" and its name takes the place of the "KITCHEN" heading that a
    // ticket shows when no branch is selected, again in capitals.
    container->notifier(selectedBranchProvider)->select(1);
    openSettled();
    tap(screen->kitchenSegment());
    const QString ticket = previewText();
    EXPECT_TRUE(ticket.contains(u"DOWNTOWN")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains(u"Dine-in"));
}

TEST_F(ReceiptDesignerTest, ATestPrintGoesToEachPrinterOfTheRoleAtItsOwnWidth)
{
    storeDesign(storedDesign());
    test::LoopbackPrinter wide;
    test::LoopbackPrinter narrow;
    test::LoopbackPrinter kitchen;
    // Two cashier printers of different widths and one for the kitchen, each on its own port, so
    // the job each one gets can be told apart.
    setPrinters({printerAt(QStringLiteral("wide"), PrinterRole::cashier, wide.port(), 576),
                 printerAt(QStringLiteral("narrow"), PrinterRole::cashier, narrow.port(), 384),
                 printerAt(QStringLiteral("grill"), PrinterRole::kitchen, kitchen.port(), 576)});
    openSettled();
    tap(screen->testPrintButton());
    ASSERT_TRUE(wide.waitForJobs(1));
    ASSERT_TRUE(narrow.waitForJobs(1));
    // A job can reach the printers before the screen has reported the outcome, so the notice is
    // waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return noticeTone().has_value(); }));
    EXPECT_EQ(notice(), QStringLiteral("Test sent to the printer"));
    EXPECT_EQ(noticeTone(), NoticeTone::success);
    // Counts connections and not jobs: the kitchen printer must not even be contacted for a bill.
    EXPECT_EQ(kitchen.connectionsAccepted(), 0);
    EXPECT_EQ(test::EscPosJob::decode(wide.jobs()[0]).image.width(), 576);
    EXPECT_EQ(test::EscPosJob::decode(narrow.jobs()[0]).image.width(), 384);
    const ReceiptDesign design = storedDesign();
    // The expected document is built anew for each width, 576 and 384 dots, so a single document
    // stretched or cut to fit the narrow printer would not match.
    EXPECT_EQ(wide.jobs()[0], printedBytes(expectedPreview(design, QStringLiteral("en"), 576, false), 576));
    EXPECT_EQ(narrow.jobs()[0], printedBytes(expectedPreview(design, QStringLiteral("en"), 384, false), 384));

    // The kitchen view prints the ticket to the kitchen printer only.
    tap(screen->kitchenSegment());
    host->notices()->clearNotices();
    tap(screen->testPrintButton());
    ASSERT_TRUE(kitchen.waitForJobs(1));
    EXPECT_EQ(kitchen.jobs()[0], printedBytes(expectedPreview(design, QStringLiteral("en"), 576, true), 576));
    // Still the one job from the bill, so printing the ticket did not go to the cashier again.
    EXPECT_EQ(wide.jobs().size(), 1u);
}

TEST_F(ReceiptDesignerTest, WithoutAPrinterOfTheRoleTheDialogOpensThenTheNotice)
{
    struct Case {
        bool kitchenView;
        const char* notice;
        const char* inDocument;
    };
    // The printer switched off and the till share this one port, so a single check at the end
    // shows that no network printer was contacted in either case.
    test::LoopbackPrinter cashier;
    for (const Case& c :
         {Case{true, "No kitchen printer configured — opened the print dialog instead", "ORD-SAMPLE"},
          Case{false, "No cashier printer configured — opened the print dialog instead", "Latte"}}) {
        SCOPED_TRACE(c.notice);
        // A kitchen printer switched off counts as none.
        ReceiptPrinter off = printerAt(QStringLiteral("off"), PrinterRole::kitchen, cashier.port(), 576);
        off.active = false;
        // In the kitchen case there is an active cashier printer, which must not be used as a
        // substitute. In the cashier case the list holds nothing but the kitchen printer that is
        // switched off.
        std::vector<ReceiptPrinter> printers{off};
        if (c.kitchenView)
            printers.push_back(printerAt(QStringLiteral("till"), PrinterRole::cashier, cashier.port(), 576));
        setPrinters(printers);
        // The fake outlives each screen, so its jobs and dialog count are cleared to make the
        // expected value one in both cases.
        os->jobs.clear();
        os->dialogsShown = 0;
        openSettled();
        if (c.kitchenView)
            tap(screen->kitchenHeading());
        // Runs the print as a task and waits for its end, where a tap would only start it. The
        // dialog, the job and the notice can then be checked straight away.
        test::runTask(screen->testPrint());
        EXPECT_EQ(os->dialogsShown, 1);
        ASSERT_EQ(os->jobs.size(), 1u);
        EXPECT_TRUE(os->jobs[0].viaDialog);
        const test::PdfReadBack printed(os->jobs[0].pdf);
        EXPECT_EQ(std::lround(printed.pageSize().width()), 227);
        EXPECT_TRUE(printed.text().contains(QString::fromLatin1(c.inDocument)));
        EXPECT_EQ(notice(), QString::fromUtf8(c.notice));
        EXPECT_EQ(noticeTone(), NoticeTone::info);
        EXPECT_EQ(noticeColor(NoticeTone::info), 0xFF3D4EF5);
        delete screen;
    }
    EXPECT_EQ(cashier.connectionsAccepted(), 0);
}

TEST_F(ReceiptDesignerTest, WhenEveryPrinterRefusesTheFailureShowsInRed)
{
    // Nothing listens on either port, so both connections fail. The error notice is for the case
    // where no printer of the role took the job.
    setPrinters({printerAt(QStringLiteral("a"), PrinterRole::cashier, test::LoopbackPrinter::closedPort(), 576),
                 printerAt(QStringLiteral("b"), PrinterRole::cashier, test::LoopbackPrinter::closedPort(), 384)});
    openSettled();
    test::runTask(screen->testPrint());
    EXPECT_EQ(notice(), QStringLiteral("No printer accepted the job"));
    EXPECT_EQ(noticeTone(), NoticeTone::error);
}

TEST_F(ReceiptDesignerTest, Screenshots)
{
    // Swaps the fake's preview for the real Qt one, so that the screenshots show drawn pages. It
    // is set before the first screen opens, since the screen asks for its preview from this
    // service.
    os->preview = [](QByteArray pdf, QWidget* parent) {
        return platform::QtPrintingService(nullptr).createPreview(std::move(pdf), parent);
    };
    host->resize(1200, 900);
    container->notifier(selectedBranchProvider)->select(1);
    struct Shot {
        const char* name;
        const char* language;
        bool kitchen;
        bool taxInvoice;
        std::vector<const char*> texts;
    };
    const Shot shots[] = {
        {"receipt_designer_bill_en", "en", false, false, {"Downtown", "Latte"}},
        {"receipt_designer_tax_invoice_en", "en", false, true, {"Demo Bistro Downtown LLC", "INV-01-00018"}},
        {"receipt_designer_kitchen_en", "en", true, false, {"ORD-SAMPLE", "Chicken Shawarma"}},
        {"receipt_designer_bill_ar", "ar", false, false, {"Downtown"}},
        {"receipt_designer_tax_invoice_ar", "ar", false, true, {"Demo Bistro Downtown LLC", "INV-01-00018"}},
        {"receipt_designer_kitchen_ar", "ar", true, false, {"ORD-SAMPLE"}},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ReceiptDesign design;
        design.taxInvoice = shot.taxInvoice;
        design.headerNote = QStringLiteral("+964 770 123 4567");
        // Goes through the notifier and not storeDesign(), because after the first shot the
        // container already holds a design and would not notice a file changed behind it.
        test::runTask(container->notifier(receiptDesignProvider)->update(design));
        // The design does not name a language, so the receipt follows the app's, and it is set
        // before the screen is built. The check on the preview key confirms that the right
        // language was used.
        setLanguage(QString::fromLatin1(shot.language));
        openSettled();
        if (shot.kitchen) {
            tap(screen->kitchenSegment());
            QTest::qWait(250);  // the segments' fade
        }
        settle();
        EXPECT_TRUE(screen->previewKey().contains(u'|' + QString::fromLatin1(shot.language) + u'|'));
        const QString text = test::PdfReadBack(screen->previewPdf()).text();
        for (const char* expected : shot.texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        // Stops the test if there is no pane, because the wait below dereferences it.
        ASSERT_NE(screen->previewPane(), nullptr);
        // The pane draws its pages off the event loop.
        EXPECT_TRUE(test::waitUntil([&] {
            const QImage pane = screen->previewPane()->grab().toImage();
            return test::hasInkDarkPixels(pane.copy(pane.width() / 4, pane.height() / 4, pane.width() / 2, pane.height() / 2));
        }));
        // Taken only after dark pixels were looked for in the middle half of the pane, from a
        // quarter to three quarters of each side. This leaves out the edges, so a frame around a
        // blank page would not count as a drawn one.
        shoot(QString::fromLatin1(shot.name));
        delete screen;
    }
}

}  // namespace
}  // namespace tillora
