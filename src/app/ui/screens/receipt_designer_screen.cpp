/*
 * Lets the user edit the receipt design in a fixed-width panel of controls while a preview beside
 * it shows the resulting bill or kitchen ticket. A control never changes the picture directly: it
 * sends a change through patch() to receiptDesignProvider, whose subscription calls redraw(),
 * which sets the controls from the stored design and starts a new preview. Choosing bill or
 * kitchen is state of the screen alone, and it also decides which printers a test print goes to.
 * The long-running work holds the screen by QPointer and checks it after waiting, because the
 * screen can be closed in the meantime.
 */
#include "ui/screens/receipt_designer_screen.h"

#include <cmath>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/branch_store.h"
#include "data/expected_failure.h"
#include "data/locale_store.h"
#include "data/pos/pos_api.h"
#include "data/printing/print_service.h"
#include "data/printing/printers_provider.h"
#include "data/printing/printing_service_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "data/remote/api_exception.h"
#include "data/settings/settings_api.h"
#include "data/sync/api_client_provider.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/receipt/customer_receipt.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/radio_choice_list.h"
#include "ui/widgets/section_heading.h"
#include "ui/widgets/step_slider.h"
#include "ui/widgets/switch_card.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora {

namespace {

constexpr int kPanelWidth = 380;
constexpr QRgb kPreviewBackground = 0xFFF3F0EA;
// The dot count for documents that have no printer to supply one: the preview, and the test print
// that goes to the print dialog. Test prints to configured printers get their count through the
// DocumentBuilder instead.
constexpr qint64 kPreviewDots = 576;
// The pane fits the page to its width: about twice the roll's own width
// reads like the paper.
constexpr int kPaneWidth = 460;
// A radio id of the kitchen font list only, not a font. A design whose kitchenFont is unset shows
// it as selected, and choosing it clears that field, so it must not reach receiptFontById().
const QString kInherit = QStringLiteral("inherit");

// The label starts without text. The caller passes it on to the text() helper, which registers its
// translation key. Because it is appended to the column at once, it must be made before the
// control it stands over.
QLabel* caption(QVBoxLayout* column)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(label);
    column->addWidget(label);
    return label;
}

// The labels are left empty here, since they depend on the language; a closure in captions_ fills
// them through fontLabel(). The kitchen list has six entries, with "inherit" first, and the bill
// list has five.
std::vector<std::pair<QString, QString>> fontChoiceList(bool forKitchen)
{
    std::vector<std::pair<QString, QString>> choices;
    if (forKitchen)
        choices.emplace_back(kInherit, QString());
    // The ids come from receiptFontId(), and the chosen handlers turn them back with
    // receiptFontById(). A font added here needs its own case in fontLabel() as well, otherwise it
    // falls through to the last return and is labelled Amiri.
    for (const ReceiptFont font : {ReceiptFont::system, ReceiptFont::arial, ReceiptFont::tajawal, ReceiptFont::plex,
                                   ReceiptFont::amiri})
        choices.emplace_back(receiptFontId(font), QString());
    return choices;
}

// The labels of the font lists; the kitchen's are the short names.
QString fontLabel(const QString& id, bool forKitchen, const AppLocalizations& l10n)
{
    if (id == kInherit)
        return l10n.t(QStringLiteral("Same as bill"));
    if (id == u"system")
        return l10n.t(QStringLiteral("System"));
    if (id == u"arial")
        return QStringLiteral("Arial");
    if (id == u"tajawal")
        return forKitchen ? QStringLiteral("Tajawal") : l10n.t(QStringLiteral("Tajawal (clean sans)"));
    if (id == u"plex")
        return forKitchen ? QStringLiteral("IBM Plex") : l10n.t(QStringLiteral("IBM Plex (clean sans)"));
    return forKitchen ? QStringLiteral("Amiri") : l10n.t(QStringLiteral("Amiri (classic)"));
}

}  // namespace

ReceiptDesignerScreen::ReceiptDesignerScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    // The order below matters. Both builders have to run before retranslate() and redraw(),
    // because they create the widgets those two touch and fill captions_. The subscriptions follow
    // for the same reason: their callbacks go straight into redraw().
    setObjectName(QStringLiteral("receipt_designer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildControls());
    row->addWidget(buildPreviewArea(), 1);
    retranslate();

    designSubscription_ = container_.listen(receiptDesignProvider, [this](const auto&, const auto&) { redraw(); });
    // The preview depends on the app's locale too, because a design set to follow the app resolves
    // its language from it. The captions of the controls do not change here; they follow the
    // LanguageChange event.
    localeSubscription_ = container_.listen(localeProvider, [this](const auto&, const auto&) { redraw(); });
    redraw();
    // The preview does not wait for this. redraw() has already started one with the initial
    // business_, and loadBusiness() starts another once the details have arrived.
    runDetached(loadBusiness(QPointer<ReceiptDesignerScreen>(this)), QStringLiteral("receipt designer:business"));
}

ReceiptDesignerScreen::~ReceiptDesignerScreen() = default;

QWidget* ReceiptDesignerScreen::buildControls()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("receipt_designer_panel"));
    scroll->setFixedWidth(kPanelWidth);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setProperty("tilloraRole", QStringLiteral("page"));
    body->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 24);
    outer->setSpacing(12);

    // 1. The header: always usable, the test print too.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(glyphIcon(glyphs::receipt, colors::color(colors::primary)).pixmap(24, 24));
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("receipt_designer_title"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 20, .weight = 700}).applyTo(title);
    testPrint_ = new QToolButton;
    testPrint_->setObjectName(QStringLiteral("receipt_designer_test_print"));
    testPrint_->setAutoRaise(true);
    testPrint_->setIcon(glyphIcon(glyphs::print, colors::color(colors::ink)));
    testPrint_->setIconSize(QSize(22, 22));
    testPrint_->setFixedSize(40, 40);
    testPrint_->setCursor(Qt::PointingHandCursor);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(testPrint_);
    outer->addLayout(header);
    // captions_ collects one closure per translated text, and retranslate() runs them all. The
    // closures keep bare widget pointers, which is fine as long as those widgets live as long as
    // the screen; a widget that is deleted earlier must not be registered here.
    captions_.push_back([title, this](const AppLocalizations& l10n) {
        title->setText(l10n.t(QStringLiteral("Receipt design")));
        testPrint_->setToolTip(l10n.t(QStringLiteral("Test print")));
    });
    connect(testPrint_, &QToolButton::clicked, this,
            [this] { runDetached(testPrint(), QStringLiteral("receipt designer:test print")); });

    // The design controls share this one parent so that redraw() can switch them all off with a
    // single setEnabled() while no design is held. The header sits outside it and is therefore
    // unaffected.
    controls_ = new QWidget;
    controls_->setObjectName(QStringLiteral("receipt_designer_controls"));
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    outer->addWidget(controls_);
    outer->addStretch(1);

    // Works for any widget with a setText(). The key is copied into a QString because the closure
    // runs again at each language change, long after this function has returned.
    const auto text = [this](auto* widget, const char* key) {
        captions_.push_back(
            [widget, key = QString::fromUtf8(key)](const AppLocalizations& l10n) { widget->setText(l10n.t(key)); });
    };
    const auto card = [this, column](SwitchCard*& slot, char16_t glyph, const char* title, const char* description,
                                     auto makeChange) {
        // slot refers to the member, so the assignment has to come before the closure below, which
        // copies the pointer's current value. The object name is made from the English title:
        // "Show logo" becomes receipt_designer_show_logo. Two cards with the same title would thus
        // share a name.
        slot = new SwitchCard(glyph);
        slot->setObjectName(QStringLiteral("receipt_designer_") + QString::fromUtf8(title).toLower().replace(u' ', u'_'));
        column->addWidget(slot);
        captions_.push_back([slot, title = QString::fromUtf8(title),
                             description = QString::fromUtf8(description)](const AppLocalizations& l10n) {
            slot->setTexts(l10n.t(title), l10n.t(description));
        });
        // makeChange turns the switch position into a change naming one field, so that a card
        // needs no handler of its own. It is copied into the connection, since the lambda passed
        // to card() is a temporary.
        connect(slot, &SwitchCard::switched, this, [this, makeChange](bool on) { patch(makeChange(on)); });
    };

    // 2. The bill.
    billHeading_ = new SectionHeading(glyphs::receipt);
    billHeading_->setObjectName(QStringLiteral("receipt_designer_bill_heading"));
    text(billHeading_, "Bill");
    column->addWidget(billHeading_);
    connect(billHeading_, &QAbstractButton::clicked, this, [this] { setKitchenView(false); });

    // 3.
    text(caption(column), "Receipt language");
    // Only "auto" has an empty label, which the closure below translates. The two languages are
    // written in their own script and stay the same whatever language the app runs in.
    language_ = new RadioChoiceList({{QStringLiteral("auto"), QString()},
                                     {QStringLiteral("ar"), QStringLiteral("العربية")},
                                     {QStringLiteral("en"), QStringLiteral("English")}});
    column->addWidget(language_);
    captions_.push_back([this](const AppLocalizations& l10n) {
        language_->setLabel(QStringLiteral("auto"), l10n.t(QStringLiteral("Follow app")));
    });
    connect(language_, &RadioChoiceList::chosen, this,
            [this](const QString& value) { patch({.language = value}); });

    // 4.
    text(caption(column), "Font");
    font_ = new RadioChoiceList(fontChoiceList(false));
    column->addWidget(font_);
    connect(font_, &RadioChoiceList::chosen, this,
            [this](const QString& id) { patch({.font = receiptFontById(id)}); });

    // 5. The percentage beside the caption is the slider's own.
    text(caption(column), "Text size");
    textScale_ = new StepSlider(0.8, 1.4, 12);
    textScale_->setObjectName(QStringLiteral("receipt_designer_text_scale"));
    column->addWidget(textScale_);
    // The value is rounded to hundredths so that floating-point residue from the slider does not
    // end up in the stored design: 1.1500000000000001 times 100 rounds to 115 and is saved as
    // 1.15.
    connect(textScale_, &StepSlider::moved, this,
            [this](double value) { patch({.textScale = std::round(value * 100) / 100}); });

    // 6., 7., 8.
    card(bold_, glyphs::style, "Bold", "Print the whole receipt in a heavier weight (clearer on thermal paper).",
         [](bool on) { return ReceiptDesignChange{.bold = on}; });
    card(italic_, glyphs::editNote, "Italic",
         "Slanted text. Applies to English/Latin receipts only — Arabic has no italic form.",
         [](bool on) { return ReceiptDesignChange{.italic = on}; });
    card(taxInvoice_, glyphs::receiptLong, "Tax invoice",
         "Full tax invoice (seller VAT/CR, buyer, invoice number, per-line tax). Off = plain receipt.",
         [](bool on) { return ReceiptDesignChange{.taxInvoice = on}; });
    card(showLogo_, glyphs::store, "Show logo", "Print the restaurant logo at the top.",
         [](bool on) { return ReceiptDesignChange{.showLogo = on}; });
    logoSize_ = new RadioChoiceList(
        {{QStringLiteral("small"), QString()}, {QStringLiteral("medium"), QString()}, {QStringLiteral("large"), QString()}});
    logoSize_->setContentsMargins(28, 0, 0, 0);
    column->addWidget(logoSize_);
    captions_.push_back([this](const AppLocalizations& l10n) {
        // Each word serves twice: as it stands it is the translation key, and in lower case it is
        // the id of the entry, so "Medium" labels the choice "medium". Changing one of these words
        // breaks the link to the ids given above.
        for (const char* size : {"Small", "Medium", "Large"})
            logoSize_->setLabel(QString::fromLatin1(size).toLower(), l10n.t(QString::fromLatin1(size)));
    });
    connect(logoSize_, &RadioChoiceList::chosen, this,
            [this](const QString& value) { patch({.logoSize = value}); });
    card(showQr_, glyphs::gridView, "Show QR code", "Print the invoice QR (tax invoice only).",
         [](bool on) { return ReceiptDesignChange{.showQr = on}; });

    // 9., 10.
    const auto noteField = [&](QLineEdit*& field, const char* name, const char* label, const char* hint) {
        text(caption(column), label);
        field = new QLineEdit;
        field->setObjectName(QString::fromUtf8(name));
        column->addWidget(field);
        // field is a reference to the member, and capturing it by value stores the pointer it
        // holds now. That is why the line edit is created first. The surrounding [&] is only good
        // while this function runs, so nothing registered for later may capture that way.
        captions_.push_back([field, hint = QString::fromUtf8(hint)](const AppLocalizations& l10n) {
            field->setPlaceholderText(l10n.t(hint));
        });
    };
    noteField(headerNote_, "receipt_designer_header_note", "Header note", "e.g. a tagline or phone number");
    noteField(footerNote_, "receipt_designer_footer_note", "Footer note", "Shown at the bottom (blank = \"Thank you!\")");
    // textEdited fires for the user's typing but not for setText(). With textChanged, filling in
    // the stored notes in redraw() would come back here as an edit and be saved again.
    connect(headerNote_, &QLineEdit::textEdited, this, [this](const QString& note) { patch({.headerNote = note}); });
    connect(footerNote_, &QLineEdit::textEdited, this, [this](const QString& note) { patch({.footerNote = note}); });

    // 11., 12.
    kitchenHeading_ = new SectionHeading(glyphs::kitchen);
    kitchenHeading_->setObjectName(QStringLiteral("receipt_designer_kitchen_heading"));
    text(kitchenHeading_, "Kitchen ticket");
    column->addWidget(kitchenHeading_);
    connect(kitchenHeading_, &QAbstractButton::clicked, this, [this] { setKitchenView(true); });
    auto* note = new QLabel;
    note->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(note);
    column->addWidget(note);
    text(note,
         "Prep tickets are read across a hot line, so they get their own type settings. No logo, QR or prices are "
         "printed on them.");

    // 13. "Same as bill" clears the kitchen font.
    text(caption(column), "Font");
    kitchenFont_ = new RadioChoiceList(fontChoiceList(true));
    kitchenFont_->setObjectName(QStringLiteral("receipt_designer_kitchen_font"));
    column->addWidget(kitchenFont_);
    // An unset kitchenFont is what makes the ticket follow the bill, so "inherit" is sent as a
    // request to clear the field instead of as a font. redraw() does the reverse and shows an
    // unset field as "inherit".
    connect(kitchenFont_, &RadioChoiceList::chosen, this, [this](const QString& id) {
        if (id == kInherit)
            patch({.clearKitchenFont = true});
        else
            patch({.kitchenFont = receiptFontById(id)});
    });

    // 14.
    text(caption(column), "Text size");
    kitchenScale_ = new StepSlider(0.8, 1.4, 6);
    kitchenScale_->setObjectName(QStringLiteral("receipt_designer_kitchen_scale"));
    column->addWidget(kitchenScale_);
    connect(kitchenScale_, &StepSlider::moved, this, [this](double value) { patch({.kitchenTextScale = value}); });

    // 15.
    card(kitchenBold_, glyphs::style, "Bold", "Heavier type — easier to read at a glance on the line.",
         [](bool on) { return ReceiptDesignChange{.kitchenBold = on}; });
    // card() derived the name receipt_designer_bold from the title, the same as for the bill's
    // card. This gives the kitchen's card a name of its own, so that the two can be told apart.
    kitchenBold_->setObjectName(QStringLiteral("receipt_designer_kitchen_bold"));

    // Walking the same lists that built the two radio lists ensures that each entry gets a label.
    // Only the ids are used; the labels in the pairs are the empty placeholders.
    captions_.push_back([this](const AppLocalizations& l10n) {
        for (const auto& [id, label] : fontChoiceList(false))
            font_->setLabel(id, fontLabel(id, false, l10n));
        for (const auto& [id, label] : fontChoiceList(true))
            kitchenFont_->setLabel(id, fontLabel(id, true, l10n));
    });

    // Done last on purpose: a scroll area wants the widget's layout in place before setWidget(),
    // and it takes ownership of the body.
    scroll->setWidget(body);
    return scroll;
}

QWidget* ReceiptDesignerScreen::buildPreviewArea()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("receipt_designer_preview"));
    // A plain QWidget does not paint its palette's window colour unless this is set, so without it
    // the background colour below would not show.
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, colors::color(kPreviewBackground));
    area->setPalette(palette);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(8);
    billSegment_ = new TiloPill(QString(), true, [this] { setKitchenView(false); }, glyphIcon(glyphs::receipt, Qt::black));
    kitchenSegment_ =
        new TiloPill(QString(), false, [this] { setKitchenView(true); }, glyphIcon(glyphs::kitchen, Qt::black));
    billSegment_->setObjectName(QStringLiteral("receipt_designer_bill_segment"));
    kitchenSegment_->setObjectName(QStringLiteral("receipt_designer_kitchen_segment"));
    segments->addStretch(1);
    segments->addWidget(billSegment_);
    segments->addWidget(kitchenSegment_);
    segments->addStretch(1);
    column->addLayout(segments);
    captions_.push_back([this](const AppLocalizations& l10n) {
        billSegment_->setText(l10n.t(QStringLiteral("Bill")));
        kitchenSegment_->setText(l10n.t(QStringLiteral("Kitchen ticket")));
        // A new text changes the width the pill needs, and this tells the layout to ask for its
        // size again.
        billSegment_->updateGeometry();
        kitchenSegment_->updateGeometry();
    });

    // The pane and, above it while a document is built, the spinner.
    paneHolder_ = new QWidget;
    auto* stack = new QGridLayout(paneHolder_);
    stack->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressRing(colors::color(colors::primary), 32, 3);
    // The spinner and the preview pane share cell 0,0, so they overlap instead of sitting side by
    // side. buildPreview() adds the pane to the same cell later.
    stack->addWidget(spinner_, 0, 0, Qt::AlignCenter);
    column->addWidget(paneHolder_, 1);
    return area;
}

// Reached from both section headings and both pills, which stay in step because redraw() sets all
// four from kitchenView_. A click on the view already shown returns early and spares a rebuild of
// the preview.
void ReceiptDesignerScreen::setKitchenView(bool kitchen)
{
    if (kitchenView_ == kitchen)
        return;
    kitchenView_ = kitchen;
    redraw();
}

QString ReceiptDesignerScreen::documentLanguage() const
{
    return container_.read(receiptDesignProvider).design.resolveLang(container_.read(localeProvider));
}

// The design is read afresh for each change, so that one edit builds on the one before it. While
// no design is held the change is dropped, the same condition under which redraw() disables the
// controls. Nothing is redrawn here; that follows from the provider's change.
void ReceiptDesignerScreen::patch(const ReceiptDesignChange& change)
{
    const ReceiptDesignState state = container_.read(receiptDesignProvider);
    if (!state.held)
        return;
    runDetached(container_.notifier(receiptDesignProvider)->update(state.design.copyWith(change)),
                QStringLiteral("receipt designer:save"));
}

void ReceiptDesignerScreen::redraw()
{
    const ReceiptDesignState state = container_.read(receiptDesignProvider);
    const ReceiptDesign& design = state.design;
    controls_->setEnabled(state.held);
    if (state.held && !notesFilled_) {
        // The stored notes, once; from then on the fields are the truth.
        notesFilled_ = true;
        // Filled once only, because each keystroke goes through patch() and can bring redraw()
        // back here. Calling setText() again would move the cursor to the end and lose the undo
        // history in the middle of typing.
        headerNote_->setText(design.headerNote);
        footerNote_->setText(design.footerNote);
    }
    language_->setSelected(design.language);
    font_->setSelected(receiptFontId(design.font));
    textScale_->setValue(design.textScale);
    bold_->setOn(design.bold);
    italic_->setOn(design.italic);
    taxInvoice_->setOn(design.taxInvoice);
    showLogo_->setOn(design.showLogo);
    logoSize_->setSelected(design.logoSize);
    logoSize_->setVisible(design.showLogo);
    showQr_->setOn(design.showQr);
    kitchenFont_->setSelected(design.kitchenFont ? receiptFontId(*design.kitchenFont) : kInherit);
    kitchenScale_->setValue(design.kitchenTextScale);
    kitchenBold_->setOn(design.kitchenBold);
    billHeading_->setActive(!kitchenView_);
    kitchenHeading_->setActive(kitchenView_);
    billSegment_->setSelected(!kitchenView_);
    kitchenSegment_->setSelected(kitchenView_);
    refreshPreview();
}

// Starts a build without waiting for it and without cancelling an earlier one; the generation
// number sorts out which result counts. The design, language, view and business details are passed
// as copies, so later edits do not touch a build under way.
void ReceiptDesignerScreen::refreshPreview()
{
    const ReceiptDesign design = container_.read(receiptDesignProvider).design;
    const QString lang = documentLanguage();
    // Describes what the document was built from: the design's JSON, the resolved language and the
    // view, ending for example in "|en|false" for an English bill. It is stored as previewKey_
    // together with the finished document.
    const QString key = fromUtf8(design.toJson().dump()) + u'|' + lang + u'|'
                        + (kitchenView_ ? QStringLiteral("true") : QStringLiteral("false"));
    // Two quick edits may start builds 7 and 8. If 7 finishes after 8 was started, its number no
    // longer matches latestGeneration_, and buildPreview() drops it without hiding the spinner
    // that still belongs to 8.
    ++latestGeneration_;
    spinner_->show();
    // A pane from an earlier build was added after the spinner and lies above it, so the spinner
    // has to be brought to the front each time.
    spinner_->raise();
    runDetached(buildPreview(QPointer<ReceiptDesignerScreen>(this), latestGeneration_, design, lang, kitchenView_,
                             business_, key),
                QStringLiteral("receipt designer:preview"));
}

QCoro::Task<> ReceiptDesignerScreen::buildPreview(QPointer<ReceiptDesignerScreen> self, quint64 generation,
                                                  ReceiptDesign design, QString lang, bool kitchen,
                                                  SampleBusiness business, QString key)
{
    // Stays empty when the build throws ReceiptOrderError. The steps below still run in that case,
    // so the outdated pane is removed and the spinner stops.
    QByteArray pdf;
    try {
        QCoro::Task<QByteArray> building =
            buildDesignPreview(std::move(design), std::move(lang), kPreviewDots, kitchen, std::move(business));
        pdf = co_await std::move(building);
    } catch (const ReceiptOrderError&) {
        // The sample is ours: a wrong kind in it is a fault of the program.
        recordUnexpected(std::current_exception(), QStringLiteral("receipt designer:preview"));
    }
    // Only the newest document is shown; an older one finishing late is dropped.
    if (!self || generation != self->latestGeneration_)
        co_return;
    self->shownGeneration_ = generation;
    self->previewPdf_ = pdf;
    self->previewKey_ = key;
    // Deleting the old pane also takes it out of the grid cell before the new one moves in.
    // createPreview() may return null, which is why the setup below is conditional; the cell is
    // then simply left empty.
    delete self->pane_;
    self->pane_ = self->container_.read(printingServiceProvider)->createPreview(pdf, self->paneHolder_);
    if (self->pane_) {
        self->pane_->setObjectName(QStringLiteral("receipt_designer_pane"));
        // The cast relies on buildPreviewArea() giving paneHolder_ a QGridLayout. Whoever changes
        // the layout there must change this line too.
        auto* stack = static_cast<QGridLayout*>(self->paneHolder_->layout());
        self->pane_->setMaximumWidth(kPaneWidth);
        // A page fitted to the width can need the scroll bar only without
        // it; kept, the pane never flips between the two.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(self->pane_))
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        stack->addWidget(self->pane_, 0, 0, Qt::AlignHCenter);
        self->pane_->show();
    }
    self->spinner_->hide();
}

QCoro::Task<> ReceiptDesignerScreen::loadBusiness(QPointer<ReceiptDesignerScreen> self)
{
    if (!self)
        co_return;
    state::Container& container = self->container_;
    // The providers are read before the first co_await, so the steps after it do not need the
    // container again. The branch is the one selected at this moment; a later switch is not
    // followed.
    const std::shared_ptr<SettingsApi> settings = container.read(settingsApiProvider);
    const std::optional<qint64> branchId = container.read(selectedBranchProvider);
    const PosApi pos(container.read(apiClientProvider));
    SampleBusiness found;
    try {
        QCoro::Task<Json> reading = settings->appSettings();
        const Json appSettings = co_await std::move(reading);
        if (!self)
            co_return;
        // The results gather in a local and reach business_ only at the end. If the branch request
        // fails, the name already read is therefore dropped too, and the preview never mixes
        // loaded details with the sample's own.
        found.restaurantName = jsonText(jsonMember(appSettings, "app_name"));
        if (branchId) {
            QCoro::Task<Json> detail = pos.branchDetail(ApiId(*branchId));
            found.branch = co_await std::move(detail);
        }
    } catch (const ApiException&) {
        // Offline or refused: the sample keeps its own details, silently.
        if (self)
            self->businessSettled_ = true;
        co_return;
    }
    if (!self)
        co_return;
    self->business_ = std::move(found);
    // Set on success and on an ApiException alike: it says that the attempt is over, not that
    // details were found.
    self->businessSettled_ = true;
    // The running preview was given a copy of the old business_, so a new build is needed. Only
    // the preview depends on these details, hence no full redraw().
    self->refreshPreview();
}

QCoro::Task<> ReceiptDesignerScreen::testPrint()
{
    // Hands over to a coroutine that works through a QPointer, so that closing the screen during a
    // print leaves nothing holding a bare this.
    return runTestPrint(QPointer<ReceiptDesignerScreen>(this));
}

QCoro::Task<> ReceiptDesignerScreen::runTestPrint(QPointer<ReceiptDesignerScreen> self)
{
    if (!self)
        co_return;
    state::Container& container = self->container_;
    // Everything the print needs is copied before the first wait. Edits made or a view switched
    // while the job runs do not alter what is printed or which printers receive it.
    const ReceiptDesign design = container.read(receiptDesignProvider).design;
    const QString lang = self->documentLanguage();
    const bool kitchen = self->kitchenView_;
    const SampleBusiness business = self->business_;
    const std::vector<ReceiptPrinter> printers =
        printersForRole(container.read(printersProvider), kitchen ? PrinterRole::kitchen : PrinterRole::cashier);
    const std::shared_ptr<platform::PrintingService> os = container.read(printingServiceProvider);
    const std::shared_ptr<PrintService> service = container.read(printServiceProvider);
    const AppLocalizations l10n = l10nOf(self);
    try {
        if (printers.empty()) {
            QCoro::Task<QByteArray> building = buildDesignPreview(design, lang, kPreviewDots, kitchen, business);
            QByteArray pdf = co_await std::move(building);
            QCoro::Task<bool> dialog = os->printWithDialog(std::move(pdf), l10n.t(QStringLiteral("Test print")));
            // The returned bool is not looked at: the notice below explains why a dialog opened,
            // whatever the user did in it.
            co_await std::move(dialog);
            if (!self)
                co_return;
            // The view of this moment names the role.
            self->notify(l10n.t(self->kitchenView_
                                    ? QStringLiteral("No kitchen printer configured — opened the print dialog instead")
                                    : QStringLiteral("No cashier printer configured — opened the print dialog instead")),
                         NoticeTone::info);
            co_return;
        }
        // The service calls this with a dot count, so the document can be built to fit the printer
        // instead of using kPreviewDots. The inputs are captured by value, which keeps the builder
        // independent of the screen.
        DocumentBuilder builder = [design, lang, kitchen, business](qint64 dots) {
            return buildDesignPreview(design, lang, dots, kitchen, business);
        };
        QCoro::Task<int> sending = service->printBuiltPdfToAll(std::move(builder), printers);
        const int accepted = co_await std::move(sending);
        if (!self)
            co_return;
        // One acceptance is enough for success: with three printers, a count of 1 already gives
        // the "sent" notice, and only 0 gives the error.
        if (accepted < 1)
            self->notify(l10n.t(QStringLiteral("No printer accepted the job")), NoticeTone::error);
        else
            self->notify(l10n.t(QStringLiteral("Test sent to the printer")), NoticeTone::success);
    } catch (const std::exception& error) {
        // Covers both the dialog and the printer path, and shows the exception's own text, which
        // is not translated. If the screen has been closed, the error is dropped.
        if (self)
            self->notify(QString::fromUtf8(error.what()), NoticeTone::error);
    }
}

void ReceiptDesignerScreen::notify(const QString& text, NoticeTone tone)
{
    // Without an overlay host for this widget there is nowhere to show the notice, and it is
    // silently skipped.
    if (OverlayHost* host = overlayHostFor(this))
        host->notices()->showNotice({.text = text, .tone = tone});
}

// Can be run as often as needed, since the closures only set texts again. It leaves the preview
// alone; a change of its language arrives through localeSubscription_.
void ReceiptDesignerScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    for (const auto& apply : captions_)
        apply(l10n);
}

void ReceiptDesignerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Made before it had a window: its language is known only now.
    retranslate();
}

void ReceiptDesignerScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

}  // namespace tillora
