/*
 * Builds the page that makes or changes one printer and hands the result back to its opener. The
 * constructor copies the given printer into members and fields; a chip or list choice changes a
 * member and calls redraw(), which sets the widgets from the members. current() goes the other way
 * and joins members and fields into a printer, on which saving, the test print and the dirty check
 * all rely. openPrinterEditor() shows the page, waits for its end and reads the printer from an
 * outcome shared with the page. Work that has to wait runs in static coroutines holding the page
 * through a QPointer.
 */
#include "ui/screens/printer_editor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/diagnostics.h"
#include "data/locale_store.h"
#include "data/printing/print_service.h"
#include "data/printing/printing_service_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/receipt/printer_test_document.h"
#include "ui/screens/kitchen_picker.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kChipHeight = 40;
constexpr QRgb kChipIconGrey = colors::muted;

// Makes the label without its text and records it with its key; retranslateEditor() fills in the
// words later. A caption made after that call would stay blank until the next language change. The
// plain-text format keeps markup in a translation from being interpreted.
QLabel* caption(std::vector<std::pair<QLabel*, QString>>& captions, const QString& key, double size = 14,
                int weight = 600, QRgb color = colors::ink)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TilloraType::text({.color = colors::color(color), .size = size, .weight = weight}).applyTo(label);
    captions.emplace_back(label, key);
    return label;
}

QWidget* chipRow(const std::vector<TiloPill*>& chips)
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (TiloPill* chip : chips)
        flow->addWidget(chip);
    return row;
}

// The OS printer's name as shown: its display name, else its identifier.
QString shownName(const platform::OsPrinter& printer)
{
    return printer.name.isEmpty() ? printer.id : printer.name;
}

// The keys are plain ASCII, which is why retranslateEditor() may read them with fromLatin1(). A
// key with a dash or an accent would need fromUtf8() there.
const char* roleKey(PrinterRole role)
{
    return role == PrinterRole::kitchen ? "Kitchen (prep ticket)" : "Cashier (receipt / bill)";
}

const char* connectionKey(PrinterConnection connection)
{
    switch (connection) {
    case PrinterConnection::network:
        return "Network printer (IP)";
    case PrinterConnection::system:
        return "System / USB printer";
    case PrinterConnection::dialog:
        return "Print dialog";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a connection is added without a key.
    return "";
}

}  // namespace

// The order of the steps matters. The members are filled before buildContent(), because the chips
// read them for their first selection. The text fields are filled after it, because it creates
// them. The pristine text is taken before any change signal is connected, so filling the fields
// cannot count as an edit.
PrinterEditor::PrinterEditor(state::Container& container, std::optional<ReceiptPrinter> printer, QWidget* parent)
    : PageOverlay(QString(), new QScrollArea, parent),
      container_(container),
      printer_(std::move(printer)),
      outcome_(std::make_shared<std::optional<ReceiptPrinter>>())
{
    setObjectName(QStringLiteral("printer_editor"));
    setSurfaceColor(colors::color(colors::page));

    // 1. The fields from the printer, or the defaults.
    id_ = printer_ ? printer_->id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A new printer skips this block and keeps the member defaults: cashier, network, 576 dots, no
    // OS printer and no kitchen.
    if (printer_) {
        role_ = printer_->role;
        connection_ = printer_->connection;
        osPrinterId_ = printer_->printerUrl;
        osPrinterName_ = printer_->printerName;
        kitchenId_ = printer_->kitchenId;
        kitchenCats_ = printer_->categoryIds;
        widthDots_ = printer_->widthDots;
    }

    save_ = new QPushButton;
    save_->setObjectName(QStringLiteral("printer_editor_save"));
    save_->setProperty("variant", QStringLiteral("text"));
    save_->setIcon(glyphIcon(glyphs::check, colors::color(colors::primary)));
    save_->setIconSize(QSize(20, 20));
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, this, &PrinterEditor::save);
    addBarAction(save_);

    // The cast holds because the base class was given a QScrollArea as its content in the
    // initialiser list. A change of widget there needs a change here.
    auto* scroll = static_cast<QScrollArea*>(content());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget;
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(24, 24, 24, 32);
    auto* columnWidget = new QWidget;
    columnWidget->setMaximumWidth(kColumnWidth);
    // The column takes all the width up to its maximum, and the stretches share what is left. In
    // an area 1000 wide the margins leave 952, the column takes 720, and about 116 go to each
    // side. In a narrow window the stretches shrink to nothing.
    centring->addStretch(0);
    centring->addWidget(columnWidget, 1);
    centring->addStretch(0);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    scroll->setWidget(area);
    buildContent(column);

    name_->setText(printer_ ? printer_->name : QString());
    host_->setText(printer_ ? printer_->host.value_or(QString()) : QString());
    port_->setText(printer_ ? QString::number(printer_->port) : QStringLiteral("9100"));
    active_->setChecked(printer_ ? printer_->active : true);

    // The printer as first shown, normalised as every later one is.
    pristine_ = current().toJson().dump();
    // A printer whose host is missing leaves current() with an empty host instead, so a comparison
    // with printer_ itself would call an untouched page changed. Typing needs only the dirty
    // check; a redraw() at each key would also refill the drop-down.
    for (QLineEdit* field : {name_, host_, port_})
        connect(field, &QLineEdit::textChanged, this, &PrinterEditor::recheckDirty);
    connect(active_, &ToggleSwitch::toggled, this, &PrinterEditor::redraw);
    retranslateEditor();
    // For every connection, so a switch to a system printer finds them.
    loadSystemPrinters();
    // Needed although loadSystemPrinters() redraws when it succeeds: on failure it returns early,
    // and the sections would never be shown or hidden to match the printer.
    redraw();
}

PrinterEditor::~PrinterEditor() = default;

// Creates the network, system and kitchen sections whatever the printer is; redraw() then shows
// those that apply. So current() can read the host and port fields without asking whether they are
// visible. Most texts stay blank here and come from retranslateEditor().
void PrinterEditor::buildContent(QVBoxLayout* column)
{
    const auto gap = [column] { column->addSpacing(12); };

    // 2. The name.
    column->addWidget(caption(captions_, QStringLiteral("Printer name")));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("printer_name"));
    column->addWidget(name_);
    gap();

    // 3. The role.
    column->addWidget(caption(captions_, QStringLiteral("Role")));
    std::vector<TiloPill*> roles;
    for (PrinterRole role : {PrinterRole::cashier, PrinterRole::kitchen}) {
        // The handler captures the role by value, since the loop variable is gone by the time of a
        // click. It changes only role_ and leaves the selection to redraw(), so the chips need not
        // know of each other. The connection and width chips work the same way.
        auto* chip = new TiloPill(QString(), role == role_, [this, role] {
            role_ = role;
            redraw();
        }, glyphIcon(role == PrinterRole::kitchen ? glyphs::restaurant : glyphs::pointOfSale, Qt::black), kChipHeight);
        chip->setObjectName(QStringLiteral("printer_role_") + printerRoleName(role));
        chip->setIdleIconColor(colors::color(kChipIconGrey));
        roleChips_[role] = chip;
        roles.push_back(chip);
    }
    column->addWidget(chipRow(roles));
    gap();

    // 4. The connection.
    column->addWidget(caption(captions_, QStringLiteral("Connection")));
    std::vector<TiloPill*> connections;
    for (PrinterConnection connection :
         {PrinterConnection::network, PrinterConnection::system, PrinterConnection::dialog}) {
        const char16_t glyph = connection == PrinterConnection::network  ? glyphs::lan
                               : connection == PrinterConnection::system ? glyphs::usb
                                                                         : glyphs::pictureAsPdf;
        auto* chip = new TiloPill(QString(), connection == connection_, [this, connection] {
            connection_ = connection;
            redraw();
        }, glyphIcon(glyph, Qt::black), kChipHeight);
        chip->setObjectName(QStringLiteral("printer_connection_") + printerConnectionName(connection));
        chip->setIdleIconColor(colors::color(kChipIconGrey));
        connectionChips_[connection] = chip;
        connections.push_back(chip);
    }
    column->addWidget(chipRow(connections));
    gap();

    // 5. A network printer's address and paper.
    network_ = new QWidget;
    network_->setObjectName(QStringLiteral("printer_network_section"));
    auto* networkColumn = new QVBoxLayout(network_);
    networkColumn->setContentsMargins(0, 0, 0, 0);
    networkColumn->setSpacing(8);
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(12);
    auto* hostColumn = new QVBoxLayout;
    hostColumn->setSpacing(8);
    hostColumn->addWidget(caption(captions_, QStringLiteral("IP address")));
    host_ = new QLineEdit;
    host_->setObjectName(QStringLiteral("printer_host"));
    host_->setPlaceholderText(QStringLiteral("192.168.1.50"));
    hostColumn->addWidget(host_);
    auto* portColumn = new QVBoxLayout;
    portColumn->setSpacing(8);
    portColumn->addWidget(caption(captions_, QStringLiteral("Port")));
    port_ = new QLineEdit;
    port_->setObjectName(QStringLiteral("printer_port"));
    port_->setInputMethodHints(Qt::ImhDigitsOnly);
    portColumn->addWidget(port_);
    addressRow->addLayout(hostColumn, 3);
    addressRow->addLayout(portColumn, 1);
    networkColumn->addLayout(addressRow);
    auto* widthRow = new QHBoxLayout;
    widthRow->setSpacing(8);
    // Kept out of captions_, because its text is a translation with a colon and two spaces added.
    // retranslateEditor() finds it by object name and uses the result unchecked, so the name must
    // stay the same in both places.
    auto* widthCaption = new QLabel;
    widthCaption->setObjectName(QStringLiteral("printer_width_caption"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(widthCaption);
    widthRow->addWidget(widthCaption);
    // Fixed labels, the same in every language.
    for (const auto& [dots, label] : {std::pair<qint64, const char*>{576, "80mm"}, {384, "58mm"}}) {
        const qint64 width = dots;
        auto* chip = new TiloPill(QString::fromLatin1(label), width == widthDots_, [this, width] {
            widthDots_ = width;
            redraw();
        }, {}, kChipHeight);
        chip->setObjectName(QStringLiteral("printer_width_%1").arg(width));
        widthChips_[width] = chip;
        widthRow->addWidget(chip);
    }
    widthRow->addStretch(1);
    networkColumn->addLayout(widthRow);
    column->addWidget(network_);

    // 6. A system printer's choice among the OS printers.
    system_ = new QWidget;
    system_->setObjectName(QStringLiteral("printer_system_section"));
    auto* systemColumn = new QVBoxLayout(system_);
    systemColumn->setContentsMargins(0, 0, 0, 0);
    systemColumn->setSpacing(6);
    auto* systemRow = new QHBoxLayout;
    systemRow->setSpacing(8);
    osCombo_ = new QComboBox;
    osCombo_->setObjectName(QStringLiteral("printer_os_printer"));
    osCombo_->view()->setTextElideMode(Qt::ElideRight);
    // The drop-down asks for room for 12 characters and not for its longest item, so a long
    // printer name cannot force the page wider.
    osCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    osCombo_->setMinimumContentsLength(12);
    // QComboBox emits activated only for a choice made by the user, so clear() and
    // setCurrentIndex() in redraw() do not lead back here. The index fits osPrinters_ because
    // redraw() adds one item for each entry, in the same order. The name is stored beside the id,
    // so the printer list can show it without asking the OS.
    connect(osCombo_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(osPrinters_.size()))
            return;
        const platform::OsPrinter& chosen = osPrinters_[static_cast<std::size_t>(index)];
        osPrinterId_ = chosen.id;
        osPrinterName_ = shownName(chosen);
        redraw();
    });
    osRefresh_ = new QToolButton;
    osRefresh_->setObjectName(QStringLiteral("printer_os_refresh"));
    osRefresh_->setAutoRaise(true);
    osRefresh_->setIconSize(QSize(22, 22));
    osRefresh_->setFixedSize(40, 40);
    osRefresh_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::ink)));
    connect(osRefresh_, &QToolButton::clicked, this, &PrinterEditor::loadSystemPrinters);
    systemRow->addWidget(osCombo_, 1);
    systemRow->addWidget(osRefresh_);
    systemColumn->addLayout(systemRow);
    noOsPrinters_ = caption(captions_, QStringLiteral("No printers found"), 13, 400, colors::hint);
    noOsPrinters_->setObjectName(QStringLiteral("printer_no_os_printers"));
    systemColumn->addWidget(noOsPrinters_);
    column->addWidget(system_);

    // 7. A kitchen printer's kitchen; the picker is made when first shown.
    kitchen_ = new QWidget;
    kitchen_->setObjectName(QStringLiteral("printer_kitchen_section"));
    // Held as a member because redraw() appends the picker to it later, below the divider and the
    // captions.
    kitchenColumn_ = new QVBoxLayout(kitchen_);
    kitchenColumn_->setContentsMargins(0, 4, 0, 0);
    kitchenColumn_->setSpacing(8);
    kitchenColumn_->addWidget(makeDivider());
    kitchenColumn_->addWidget(caption(captions_, QStringLiteral("Kitchen")));
    kitchenColumn_->addWidget(caption(captions_,
                                      QStringLiteral("Defined in the back-office — sets which products print here"),
                                      13, 400, colors::hint));
    column->addWidget(kitchen_);

    // 8. On or off.
    column->addSpacing(4);
    column->addWidget(makeDivider());
    auto* activeRow = new QHBoxLayout;
    activeRow->addWidget(caption(captions_, QStringLiteral("Active"), 15, 500), 1);
    active_ = new ToggleSwitch;
    active_->setObjectName(QStringLiteral("printer_active"));
    activeRow->addWidget(active_);
    column->addLayout(activeRow);
    gap();

    // 9. The test print: its own content, so a spinner can stand for the icon.
    test_ = new QPushButton;
    test_->setObjectName(QStringLiteral("printer_test"));
    test_->setProperty("variant", QStringLiteral("outlined"));
    test_->setFixedHeight(48);
    test_->setCursor(Qt::PointingHandCursor);
    auto* testRow = new QHBoxLayout(test_);
    testRow->setContentsMargins(20, 0, 20, 0);
    testRow->setSpacing(10);
    testRow->addStretch(1);
    testIcon_ = glyphLabel(glyphs::receipt, 20, colors::color(colors::ink));
    testRing_ = new ProgressRing(colors::color(colors::ink), 18, 2.2);
    testRing_->hide();
    testLabel_ = new QLabel;
    TilloraType::brand(15, {.color = colors::color(colors::ink), .weight = 600}).applyTo(testLabel_);
    // These widgets lie on top of the button. They let the mouse through, so a click on the icon
    // or the text presses the button itself.
    for (QWidget* w : std::initializer_list<QWidget*>{testIcon_, testRing_, testLabel_}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        testRow->addWidget(w);
    }
    testRow->addStretch(1);
    connect(test_, &QPushButton::clicked, this, [this] { runDetached(test(), QStringLiteral("printer-editor:test")); });
    column->addWidget(test_);
    column->addStretch(1);
}

// Fields of hidden sections count too. A host typed before switching to a system printer is part
// of the result, and it is still in its field when the user switches back.
ReceiptPrinter PrinterEditor::current() const
{
    ReceiptPrinter printer;
    printer.id = id_;
    // The fallback goes into the result, not into the field. It is a fixed word and not a
    // translation, so a change of language cannot make a clean page dirty.
    const QString name = name_->text().trimmed();
    printer.name = name.isEmpty() ? QStringLiteral("Printer") : name;
    printer.role = role_;
    printer.connection = connection_;
    printer.host = host_->text().trimmed();
    bool whole = false;
    // toLongLong() takes the whole text or nothing: " 9101 " gives 9101 after trimming, while
    // "91a" and an empty field leave whole false and give 9100. Clearing a field that held 9100 is
    // therefore no change to the dirty check.
    const qint64 port = port_->text().trimmed().toLongLong(&whole, 10);
    printer.port = whole ? port : 9100;
    printer.printerUrl = osPrinterId_;
    printer.printerName = osPrinterName_;
    // The kitchen stays in the editor across a role switch, but only a
    // kitchen printer keeps it.
    if (role_ == PrinterRole::kitchen) {
        printer.kitchenId = kitchenId_;
        printer.categoryIds = kitchenCats_;
    }
    printer.widthDots = widthDots_;
    printer.active = active_->isChecked();
    // No field on the page edits this value, so it is passed through. Without this line each edit
    // would drop it, and printerSummary() would no longer mark the printer as coming from the back
    // office.
    printer.backOffice = printer_ ? printer_->backOffice : std::nullopt;
    return printer;
}

// at() throws for a role without a chip. buildContent() makes one for cashier and one for kitchen,
// so a new role has to be added to its list as well.
TiloPill* PrinterEditor::roleChip(PrinterRole role) const
{
    return roleChips_.at(role);
}

TiloPill* PrinterEditor::connectionChip(PrinterConnection connection) const
{
    return connectionChips_.at(connection);
}

// Unlike roles and connections, a width is a free number. One without a chip, such as 512, gives
// nullptr, so callers must expect it.
TiloPill* PrinterEditor::widthChip(qint64 widthDots) const
{
    const auto found = widthChips_.find(widthDots);
    return found == widthChips_.end() ? nullptr : found->second;
}

// Compares the whole printer as text, so an edit undone by hand makes the page clean again: a
// letter typed into the name and deleted leads back to the pristine text. It has to run after each
// change to a member or a field.
void PrinterEditor::recheckDirty()
{
    dirty_ = current().toJson().dump() != pristine_;
}

// May run at any time after buildContent(), and as often as needed. Callers change the members
// first and then call this, without touching the widgets themselves. It creates the kitchen picker
// on first need and ends with the dirty check.
void PrinterEditor::redraw()
{
    for (const auto& [role, chip] : roleChips_)
        chip->setSelected(role == role_);
    for (const auto& [connection, chip] : connectionChips_)
        chip->setSelected(connection == connection_);
    // A width other than the two selects neither.
    for (const auto& [width, chip] : widthChips_)
        chip->setSelected(width == widthDots_);
    network_->setVisible(connection_ == PrinterConnection::network);
    system_->setVisible(connection_ == PrinterConnection::system);

    // The stored OS printer shows only when the loaded list holds it.
    osCombo_->clear();
    // Stays -1 when the OS does not list the stored printer, and the drop-down then shows its
    // placeholder. osPrinterId_ and osPrinterName_ are left alone, so saving in that state keeps
    // the earlier choice.
    int chosen = -1;
    for (std::size_t i = 0; i < osPrinters_.size(); ++i) {
        osCombo_->addItem(shownName(osPrinters_[i]), osPrinters_[i].id);
        if (osPrinterId_ && osPrinters_[i].id == *osPrinterId_)
            chosen = static_cast<int>(i);
    }
    osCombo_->setCurrentIndex(chosen);
    noOsPrinters_->setVisible(osPrinters_.empty());

    const bool kitchenRole = role_ == PrinterRole::kitchen;
    // Made once and then kept: leaving the kitchen role only hides the section around it. The
    // callback may capture this, since the picker sits in a section that belongs to the page.
    if (kitchenRole && !kitchenPicker_) {
        kitchenPicker_ = new KitchenPicker(container_, [this](const Kitchen& kitchen) { selectKitchen(kitchen); });
        kitchenColumn_->addWidget(kitchenPicker_);
    }
    if (kitchenPicker_)
        kitchenPicker_->setSelection(kitchenId_, !kitchenCats_.empty());
    kitchen_->setVisible(kitchenRole);
    recheckDirty();
}

// The category ids are replaced as a whole, so none remain from a kitchen chosen before. Picking
// "Bar" for a nameless printer names it Bar; picking another kitchen afterwards keeps that name,
// because the field is no longer blank.
void PrinterEditor::selectKitchen(const Kitchen& kitchen)
{
    kitchenId_ = kitchen.id;
    kitchenCats_ = kitchen.categoryIds;
    if (name_->text().trimmed().isEmpty())
        name_->setText(kitchen.name);
    redraw();
}

// The answer goes into a local list first, so an exception leaves osPrinters_ untouched. Once the
// list is replaced, redraw() must follow at once, because the items of the drop-down refer to it
// by position.
void PrinterEditor::loadSystemPrinters()
{
    // Unavailable: the list stays as it was (empty at first, which says so).
    std::vector<platform::OsPrinter> found;
    try {
        found = container_.read(printingServiceProvider)->printers();
    } catch (const std::exception&) {
        return;
    }
    osPrinters_ = std::move(found);
    redraw();
}

void PrinterEditor::save()
{
    finish(current());
}

// The outcome is written before accept(), since accept() ends the page and the opener then reads
// it. accept() itself carries only the yes, not the printer.
void PrinterEditor::finish(ReceiptPrinter printer)
{
    *outcome_ = std::move(printer);
    accept(true);
}

// The callback holds a QPointer and not this, because the page may be gone when the answer comes.
// dirty_ can be used as it stands, since typing, chips, the switch and the kitchen choice all end
// in recheckDirty().
void PrinterEditor::requestBack()
{
    leave_.leave(
        this, dirty_, [self = QPointer<PrinterEditor>(this)](UnsavedDecision decision) { return actOnLeave(self, decision); },
        QStringLiteral("printer-editor:leave"));
}

QCoro::Task<> PrinterEditor::actOnLeave(QPointer<PrinterEditor> self, UnsavedDecision decision)
{
    if (!self)
        co_return;
    // Each decision other than discard saves. A further value of UnsavedDecision would therefore
    // save too, unless it gets a branch of its own.
    if (decision == UnsavedDecision::discard)
        self->dismiss();
    else
        self->finish(self->current());
}

QCoro::Task<> PrinterEditor::test()
{
    return runTest(QPointer<PrinterEditor>(this));
}

// Static, so that it can go on after the page is deleted. What the print needs is taken from the
// page before the first co_await: the printer, the design, the texts and the service, which the
// shared_ptr keeps alive. Edits made while the test runs do not change what is printed.
QCoro::Task<> PrinterEditor::runTest(QPointer<PrinterEditor> self)
{
    // A second call during a test ends here without a word. The flag is set before anything is
    // awaited, so two quick taps cannot both get through.
    if (!self || self->testing_)
        co_return;
    // 1.
    self->setTesting(true);
    // 2. The fields exactly as typed.
    const ReceiptPrinter printer = self->current();
    // The log takes the host and port as typed, while the print uses the cleaned values: a port of
    // "91a" is logged like that but printed to 9100.
    Diagnostics::note(QStringLiteral("print: TEST tapped conn=%1 host=%2 port=%3 role=%4")
                          .arg(printerConnectionName(printer.connection), self->host_->text(), self->port_->text(),
                               printerRoleName(printer.role)));
    // 3. The document language; 4. the printer as filled in, saved or not.
    state::Container& container = self->container_;
    const ReceiptDesign design = container.read(receiptDesignProvider).design;
    const QString lang = design.resolveLang(container.read(localeProvider));
    const AppLocalizations l10n = l10nOf(self);
    const PrinterTestTexts texts{.reference = l10n.t(QStringLiteral("Test print")),
                                 .orderTypeLabel = l10n.t(QStringLiteral("Dine-in"))};
    const std::shared_ptr<PrintService> service = container.read(printServiceProvider);
    // The notice tells the outcome also when the page has closed meanwhile.
    const QPointer<OverlayHost> host = overlayHostFor(self);

    std::optional<QString> failure;
    try {
        // 5., 6.
        QCoro::Task<QByteArray> building = buildPrinterTestPdf(printer, design, lang, texts);
        QByteArray pdf = co_await std::move(building);
        // 7.
        QCoro::Task<> sending = service->printPdfTo(std::move(pdf), printer);
        co_await std::move(sending);
    } catch (const std::exception& error) {
        // 9.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("test print"));
        // Caught and kept as text, so that both outcomes go on to the notice and to
        // setTesting(false). An exception passing through would leave the spinner running and the
        // button disabled.
        failure = QString::fromUtf8(error.what());
    }
    // 8., 9.
    if (host) {
        if (failure)
            host->notices()->showNotice({.text = *failure, .tone = NoticeTone::error});
        else
            host->notices()->showNotice(
                {.text = l10n.t(QStringLiteral("Test sent to the printer")), .tone = NoticeTone::success});
    }
    // 10.
    if (self && !self->isFinished())
        self->setTesting(false);
}

// testing_ is what runTest() checks, and the disabled button only keeps clicks away. Icon and ring
// swap places by visibility, so the label keeps its position in the row.
void PrinterEditor::setTesting(bool testing)
{
    testing_ = testing;
    test_->setEnabled(!testing);
    testIcon_->setVisible(!testing);
    testRing_->setVisible(testing);
}

QString PrinterEditor::titleText(const AppLocalizations& l10n) const
{
    return l10n.t(printer_ ? QStringLiteral("Edit printer") : QStringLiteral("Add printer"));
}

void PrinterEditor::changeEvent(QEvent* event)
{
    PageOverlay::changeEvent(event);
    // test_ belongs to the last section that buildContent() makes. Once it is set, the captions,
    // fields and chips that retranslateEditor() uses without checks exist.
    if (event->type() == QEvent::LocaleChange && test_)
        retranslateEditor();
}

// Runs once from the constructor and again at each language change. A new text needs an entry in
// captions_ or a line here, or it stays blank or in the old language. The fields' contents are not
// touched, so unsaved input survives.
void PrinterEditor::retranslateEditor()
{
    retranslate();
    const AppLocalizations l10n = l10nOf(this);
    for (const auto& [label, key] : captions_)
        label->setText(l10n.t(key));
    save_->setText(l10n.t(QStringLiteral("save")));
    name_->setPlaceholderText(l10n.t(QStringLiteral("Kitchen / Bar / Till")));
    for (const auto& [role, chip] : roleChips_)
        chip->setText(l10n.t(QString::fromLatin1(roleKey(role))));
    for (const auto& [connection, chip] : connectionChips_)
        chip->setText(l10n.t(QString::fromLatin1(connectionKey(connection))));
    findChild<QLabel*>(QStringLiteral("printer_width_caption"))
        ->setText(l10n.t(QStringLiteral("Paper width")) + QStringLiteral(":  "));
    osCombo_->setPlaceholderText(l10n.t(QStringLiteral("Select printer")));
    osRefresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    testLabel_->setText(l10n.t(QStringLiteral("Test print")));
}

// The page keeps a reference to the container, so the container must outlive it. Without an
// overlay host around context no page is built, and the result is the same as for a page left
// without saving.
QCoro::Task<std::optional<ReceiptPrinter>> openPrinterEditor(state::Container& container, QWidget* context,
                                                             std::optional<ReceiptPrinter> printer)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return std::nullopt;
    auto* editor = new PrinterEditor(container, std::move(printer));
    // Fetched before the wait, so that reading the result needs only the shared outcome and not
    // the editor, which may be deleted by then.
    const std::shared_ptr<std::optional<ReceiptPrinter>> outcome = editor->outcome();
    const std::optional<bool> saved = co_await host->showPage(editor);
    if (!saved.value_or(false))
        co_return std::nullopt;
    co_return *outcome;
}

}  // namespace tillora
