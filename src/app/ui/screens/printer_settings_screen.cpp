/*
 * Lists the device's printers as cards and runs the actions on them: add, edit, delete, import and
 * sync. A click starts a detached task whose work sits in a static coroutine; it holds the screen
 * through a QPointer and checks what it still needs after waiting. Results are written to the
 * printers provider and never to the cards: the screen listens to that provider, and redraw()
 * builds the list anew. A second listener follows a running import and updates only the import
 * buttons and the header's arrangement.
 */
#include "ui/screens/printer_settings_screen.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/available_branches.h"
#include "data/branch_store.h"
#include "data/expected_failure.h"
#include "data/printing/printer_import.h"
#include "data/printing/printer_sync.h"
#include "data/printing/printers_provider.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/printer_editor.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/choice_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kSlate = 0xFF3E4766;
constexpr QRgb kDeleteRed = 0xFFB42A2A;
constexpr int kBadgeSize = 44;
const QString kDot = QStringLiteral(" · ");

// A count and its text: "3 added".
QString counted(qint64 count, const QString& key, const AppLocalizations& l10n)
{
    return QString::number(count) + u' ' + l10n.t(key);
}

// Host "bar" with port 9100 gives "bar:9100". The editor stores an empty host and not a missing
// one, so a network printer saved there without a host reads ":9100", while one that never had a
// host shows the dash.
QString connectionPart(const ReceiptPrinter& printer, const AppLocalizations& l10n)
{
    switch (printer.connection) {
    case PrinterConnection::network:
        // A missing host shows a dash; a blank one, nothing.
        return printer.host.value_or(QStringLiteral("—")) + u':' + QString::number(printer.port);
    case PrinterConnection::system:
        // The name was stored when the printer was chosen, so a card can show it without reading
        // the OS printers.
        return printer.printerName ? *printer.printerName : l10n.t(QStringLiteral("System / USB printer"));
    case PrinterConnection::dialog:
        return l10n.t(QStringLiteral("Print dialog"));
    }
    return QString();
}

// The round badge of a card: the role's icon in white on its colour.
QPixmap badgePixmap(const ReceiptPrinter& printer, double opacity, qreal ratio)
{
    // The pixmap is allocated in device pixels but drawn in logical ones: at a ratio of 2 it holds
    // 88 by 88 pixels, while the painter still works in 44 by 44. The ratio must be set before the
    // painter begins. The icon of 22 starts at 11, which is (44 - 22) / 2, and so sits in the
    // centre.
    QPixmap pixmap(QSize(kBadgeSize, kBadgeSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined contents. Without this the corners around the circle could show
    // anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colors::color(printer.role == PrinterRole::kitchen ? colors::primary : kSlate);
    // Only the circle fades for a printer that is off; the white icon is painted at full strength.
    fill.setAlphaF(static_cast<float>(opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, kBadgeSize, kBadgeSize));
    const QIcon icon =
        glyphIcon(printer.role == PrinterRole::kitchen ? glyphs::restaurant : glyphs::pointOfSale, Qt::white);
    icon.paint(&painter, QRect(11, 11, 22, 22));
    return pixmap;
}

QToolButton* cardButton(const char* name, char16_t glyph, QRgb color, const QString& tip)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setIcon(glyphIcon(glyph, colors::color(color)));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The parts come in a fixed order, and the last two appear only when they apply. A kitchen printer
// with host "bar" and port 9100 that is switched off reads "Kitchen · bar:9100 · Off" in English.
QString printerSummary(const ReceiptPrinter& printer, const AppLocalizations& l10n)
{
    QString text = l10n.t(printer.role == PrinterRole::kitchen ? QStringLiteral("Kitchen") : QStringLiteral("Cashier"));
    text += kDot + connectionPart(printer, l10n);
    if (!printer.active)
        text += kDot + l10n.t(QStringLiteral("Off"));
    if (printer.backOffice)
        text += kDot + l10n.t(QStringLiteral("From back office"));
    return text;
}

QStringList importReportLines(const PrinterImportReport& report, const AppLocalizations& l10n)
{
    QStringList lines;
    // Printers of another branch count as an answer from the back office. With total 0 and
    // otherBranch 2 the lines are "0 added", "0 updated" and the caveat for 2; the text about an
    // empty back office comes only when both counts are 0.
    if (report.total != 0 || report.otherBranch != 0) {
        lines << counted(report.added, QStringLiteral("added"), l10n)
              << counted(report.updated, QStringLiteral("updated"), l10n);
        if (report.unchanged > 0)
            lines << counted(report.unchanged, QStringLiteral("already up to date"), l10n);
    } else {
        lines << l10n.t(
            QStringLiteral("The back office has no printers for this branch — add them there, or add one here."));
    }
    // Listed in the order shown, and left out when the count is 0. They follow either branch
    // above, so a report without back-office printers can still mention those set up only on this
    // device. Some keys hold a long dash, so they are read as UTF-8; fromLatin1() would garble it,
    // and the key would no longer match its translation.
    const std::pair<qint64, const char*> caveats[] = {
        {report.withoutRole, "have no role in the back office — imported switched off"},
        {report.keptLocal, "kept the settings you changed on this device"},
        {report.otherBranch, "belong to another branch — not imported"},
        {report.localOnly, "printers set up only on this device — left untouched"},
    };
    for (const auto& [count, key] : caveats) {
        if (count > 0)
            lines << counted(count, QString::fromUtf8(key), l10n);
    }
    return lines;
}

// The short form for a notice. It does not mention printers that were already up to date, and
// runImport() uses it only for a report without caveats.
QString importCountText(const PrinterImportReport& report, const AppLocalizations& l10n)
{
    return counted(report.added, QStringLiteral("added"), l10n) + kDot
           + counted(report.updated, QStringLiteral("updated"), l10n);
}

// ---- PrinterCard ----

PrinterCard::PrinterCard(const ReceiptPrinter& printer, const AppLocalizations& l10n, QWidget* parent)
    : QFrame(parent),
      printerId_(printer.id),
      name_(new QLabel(printer.name)),
      summary_(new QLabel(printerSummary(printer, l10n))),
      edit_(cardButton("printer_card_edit", glyphs::edit, colors::ink, l10n.t(QStringLiteral("Edit")))),
      delete_(cardButton("printer_card_delete", glyphs::deleteOutline, kDeleteRed, l10n.t(QStringLiteral("Delete")))),
      badgeOpacity_(printer.active ? 1.0 : 0.4)
{
    setObjectName(QStringLiteral("printer_card_") + printer.id);
    setProperty("tilloraRole", QStringLiteral("card"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);

    auto* badge = new QLabel;
    badge->setObjectName(QStringLiteral("printer_card_badge"));
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    badge->setPixmap(badgePixmap(printer, badgeOpacity_, devicePixelRatioF()));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_->setObjectName(QStringLiteral("printer_card_name"));
    name_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(printer.active ? colors::ink : colors::hint), .size = 16, .weight = 700})
        .applyTo(name_);
    summary_->setObjectName(QStringLiteral("printer_card_summary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(summary_);
    // Names and hosts may be Latin in an Arabic screen: they still start
    // at the screen's reading side.
    const Qt::Alignment start = Qt::AlignAbsolute | (l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft);
    // AlignAbsolute keeps Qt from swapping left and right in a mirrored layout, so the side chosen
    // from isRtl() is the side that is used.
    name_->setAlignment(start | Qt::AlignVCenter);
    summary_->setAlignment(start | Qt::AlignVCenter);
    texts->addWidget(name_);
    texts->addWidget(summary_);
    // Adding the inner layout to the row makes the card the parent of both labels, so they are
    // deleted with it.
    row->addLayout(texts, 1);
    row->addWidget(edit_, 0, Qt::AlignVCenter);
    row->addWidget(delete_, 0, Qt::AlignVCenter);
    // The signals carry no printer. redraw() ties each card to its printer when it connects them.
    connect(edit_, &QToolButton::clicked, this, &PrinterCard::editRequested);
    connect(delete_, &QToolButton::clicked, this, &PrinterCard::deleteRequested);
}

QString PrinterCard::nameText() const
{
    return name_->text();
}

QString PrinterCard::summaryText() const
{
    return summary_->text();
}

// Makes the card as a whole a click target for editing. The two buttons take their own mouse
// events, so a click on Delete does not open the editor as well. A release outside the card does
// nothing, which lets the user call off a press by dragging away.
void PrinterCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit editRequested();
}

// ---- ImportReportDialog ----

ImportReportDialog::ImportReportDialog(const PrinterImportReport& report, const AppLocalizations& l10n,
                                       QWidget* parent)
    : Overlay<bool>(parent)
{
    setObjectName(QStringLiteral("import_report_dialog"));
    setMinimumWidth(360);
    setMaximumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(10);
    auto* title = new QLabel(l10n.t(QStringLiteral("Import from back office")));
    title->setObjectName(QStringLiteral("import_report_title"));
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);
    // Which lines appear is decided in importReportLines() alone. The labels are remembered so
    // that lines() can read back what is shown.
    for (const QString& text : importReportLines(report, l10n)) {
        auto* line = new QLabel(text);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        TilloraType::text({.color = colors::color(colors::ink), .size = 14}).applyTo(line);
        lines_.push_back(line);
        layout->addWidget(line);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(l10n.t(QStringLiteral("Close")));
    close->setObjectName(QStringLiteral("import_report_close"));
    close->setProperty("variant", QStringLiteral("text"));
    // The value serves only to end the dialog; showReport() waits for the end and does not look at
    // it.
    connect(close, &QPushButton::clicked, this, [this] { accept(true); });
    actions->addWidget(close);
    layout->addLayout(actions);
}

QStringList ImportReportDialog::lines() const
{
    QStringList texts;
    for (QLabel* line : lines_)
        texts << line->text();
    return texts;
}

// ---- PrinterSettingsScreen ----

PrinterSettingsScreen::PrinterSettingsScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      title_(new QLabel),
      scroll_(new QScrollArea)
{
    setObjectName(QStringLiteral("printer_settings_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    // Without this attribute a subclass of QWidget does not paint the background that a style
    // sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);

    // The header: icon and title, the three actions at the end; they move
    // to a line of their own when the width does not hold both.
    auto* header = new QWidget;
    header_ = new QGridLayout(header);
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setHorizontalSpacing(16);
    header_->setVerticalSpacing(10);
    titleBlock_ = new QWidget;
    auto* titleRow = new QHBoxLayout(titleBlock_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    titleRow->addWidget(glyphLabel(glyphs::print, 26, colors::color(colors::primary)), 0, Qt::AlignVCenter);
    title_->setObjectName(QStringLiteral("printer_settings_title"));
    TilloraType::brand(22, {.color = colors::color(colors::ink)}).applyTo(title_);
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    actions_ = new QWidget;
    auto* actionFlow = new FlowLayout(actions_, 8);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    // No click is connected below for this button, unlike the other two. makeActionButton() does
    // it for import buttons, because redraw() makes a second one for the empty list.
    import_ = makeActionButton(QStringLiteral("printer_import"), glyphs::cloudDownload, false);
    sync_ = makeActionButton(QStringLiteral("printer_sync"), glyphs::cloudUpload, false);
    add_ = makeActionButton(QStringLiteral("printer_add"), glyphs::add, true);
    for (QPushButton* button : {import_, sync_, add_})
        actionFlow->addWidget(button);
    layout->addWidget(header);

    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_, 1);

    connect(add_, &QPushButton::clicked, this,
            [this] { runDetached(edit(std::nullopt), QStringLiteral("printers:add")); });
    connect(sync_, &QPushButton::clicked, this,
            [this] { runDetached(syncToBackend(), QStringLiteral("printers:sync")); });
    // Both callbacks capture this, so the subscriptions are kept as members and go when the screen
    // goes.
    printersSubscription_ = container_.listen(printersProvider, [this](const auto&, const auto&) { redraw(); });
    // A run only changes the import buttons; the list is drawn anew when
    // it changes (never inside the click that started the run).
    importSubscription_ =
        container_.listen(printerImportProvider, [this](const auto&, const auto&) { refreshImportButtons(); });
    // The header texts come first. redraw() ends by arranging the header, and that needs the
    // widths of the labelled buttons.
    retranslateHeader();
    redraw();
}

// Leaves the label blank for setActionText(). Icon, spinner and label have the same object names
// in each button made here, so they have to be looked up from the button and not from the screen,
// where the search could hit another button's parts.
QPushButton* PrinterSettingsScreen::makeActionButton(const QString& name, char16_t glyph, bool filled)
{
    // Its own content, so a spinner can stand for the icon while it works.
    auto* button = new QPushButton;
    button->setObjectName(name);
    if (!filled)
        button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    const QColor ink = colors::color(filled ? colors::white : colors::ink);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(8);
    QLabel* icon = glyphLabel(glyph, 20, ink);
    icon->setObjectName(QStringLiteral("action_icon"));
    auto* ring = new ProgressRing(ink, 16, 2.0);
    ring->setObjectName(QStringLiteral("action_spinner"));
    ring->hide();
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("action_label"));
    TilloraType::brand(15, {.color = ink, .weight = 600}).applyTo(label);
    for (QWidget* w : std::initializer_list<QWidget*>{icon, ring, label}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(w);
    }
    // The glyph decides the action. Any button made with the download glyph starts an import, so
    // that glyph cannot serve another action without a change here.
    if (glyph == glyphs::cloudDownload)
        connect(button, &QPushButton::clicked, this,
                [this] { runDetached(importFromBackOffice(), QStringLiteral("printers:import")); });
    return button;
}

// Needed after a change of text and also after icon and spinner swap, because the width is read
// from what the layout shows at that moment. The size hint of a QPushButton counts its own text
// and icon, which are not set here, and would come out too small.
void PrinterSettingsScreen::setActionText(QPushButton* button, const QString& text)
{
    button->findChild<QLabel*>(QStringLiteral("action_label"))->setText(text);
    // Its content is its own layout: the button is as wide as that.
    button->setMinimumWidth(button->layout()->sizeHint().width());
}

// Leaves out the import buttons, whose text comes from refreshImportButtons(). Both callers run
// redraw() next, which gets there and arranges the header for the new widths.
void PrinterSettingsScreen::retranslateHeader()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Printers")));
    setActionText(sync_, l10n.t(QStringLiteral("Sync to back-office")));
    setActionText(add_, l10n.t(QStringLiteral("Add printer")));
}

// Builds a new body each time and does not patch the old one. Cards take their texts and colours
// when they are made, so a changed printer and a changed language both need this full pass.
void PrinterSettingsScreen::redraw()
{
    const AppLocalizations l10n = l10nOf(this);
    const std::vector<ReceiptPrinter> printers = container_.read(printersProvider);

    auto* body = new QWidget;
    body->setProperty("tilloraRole", QStringLiteral("page"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(8);
    // An import button from an earlier empty list is about to be deleted with the old body.
    // Starting the list anew drops that pointer before anything can use it.
    importButtons_ = {import_};
    if (printers.empty()) {
        // The stretches of 1 above and 2 below put the text a little above the middle: of 300
        // spare pixels, 100 go above and 200 below.
        column->addStretch(1);
        auto* none = new QLabel(l10n.t(QStringLiteral("No printers configured yet")));
        none->setObjectName(QStringLiteral("printers_empty_title"));
        none->setAlignment(Qt::AlignCenter);
        TilloraType::text({.color = colors::color(colors::hint), .size = 17, .weight = 500}).applyTo(none);
        column->addWidget(none);
        auto* hint = new QLabel(l10n.t(QStringLiteral("Nothing will print until a printer is set up on this device.")));
        hint->setObjectName(QStringLiteral("printers_empty_hint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        TilloraType::text({.color = colors::color(colors::hint), .size = 13}).applyTo(hint);
        column->addWidget(hint);
        column->addSpacing(12);
        QPushButton* importHere =
            makeActionButton(QStringLiteral("printer_import_empty"), glyphs::cloudDownload, true);
        column->addWidget(importHere, 0, Qt::AlignHCenter);
        importButtons_.push_back(importHere);
        column->addStretch(2);
    } else {
        for (const ReceiptPrinter& printer : printers) {
            auto* card = new PrinterCard(printer, l10n);
            // Each handler owns a copy of its printer. An edit or a deletion can therefore go on
            // after a redraw has deleted the card that started it.
            connect(card, &PrinterCard::editRequested, this,
                    [this, printer] { runDetached(edit(printer), QStringLiteral("printers:edit")); });
            connect(card, &PrinterCard::deleteRequested, this,
                    [this, printer] { runDetached(deletePrinter(printer), QStringLiteral("printers:delete")); });
            column->addWidget(card);
        }
        column->addStretch(1);
    }
    scroll_->setWidget(body);  // deletes the previous body and its cards
    // Comes after the new button is in the list, which gives it its text and state. A body built
    // while an import runs shows the spinner from the start.
    refreshImportButtons();
}

// Reads the import state itself and takes nothing from the listener, so redraw() can call it as
// well. While an import runs, all import buttons are disabled together, and a click cannot start
// another.
void PrinterSettingsScreen::refreshImportButtons()
{
    const AppLocalizations l10n = l10nOf(this);
    const bool running = container_.read(printerImportProvider).running;
    for (QPushButton* button : importButtons_) {
        button->setEnabled(!running);
        button->findChild<QLabel*>(QStringLiteral("action_icon"))->setVisible(!running);
        button->findChild<ProgressRing*>(QStringLiteral("action_spinner"))->setVisible(running);
        // Comes after the swap of icon and spinner. They differ in size, 20 against 16, and
        // setActionText() measures the row as it stands.
        setActionText(button, l10n.t(QStringLiteral("Import from back office")));
    }
    // The width of import_ may just have changed, so the choice between one line and two is made
    // again.
    placeHeaderActions();
}

// Picks one of three arrangements by width. With buttons of 180, 180 and 140 the actions need 516,
// and with a title of 120 and the gap of 16 the line needs 652. A screen 748 wide has 700 inside
// its margins and holds both on one line; at 648, with 600 inside, the actions get a second line;
// at 548, with 500 inside, they wrap there.
void PrinterSettingsScreen::placeHeaderActions()
{
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    int oneLine = 0;
    for (QPushButton* button : {import_, sync_, add_})
        oneLine += std::max(button->sizeHint().width(), button->minimumWidth());
    // Two gaps between three buttons. The 8 is the spacing given to the FlowLayout in the
    // constructor, and the two numbers have to change together.
    oneLine += 2 * 8;
    // Both blocks leave the grid first, because the cell and the span of the actions differ from
    // case to case.
    header_->removeWidget(titleBlock_);
    header_->removeWidget(actions_);
    header_->addWidget(titleBlock_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (titleBlock_->sizeHint().width() + header_->horizontalSpacing() + oneLine <= available) {
        // The minimum width keeps the flow on one line, since it breaks when it gets less. The
        // last case must set it back to 0, or a minimum from a wider layout would stop the buttons
        // from wrapping.
        actions_->setMinimumWidth(oneLine);
        header_->addWidget(actions_, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    } else if (oneLine <= available) {
        // A line of their own, still at the end.
        actions_->setMinimumWidth(oneLine);
        header_->addWidget(actions_, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        // Narrower still: the line is theirs, and they wrap.
        actions_->setMinimumWidth(0);
        header_->addWidget(actions_, 1, 0, 1, 2);
    }
}

void PrinterSettingsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeaderActions();
}

// Looks only inside the current body, so cards from before a redraw cannot turn up. They come in
// the order of the printers, and the pointers are good only until the next redraw().
std::vector<PrinterCard*> PrinterSettingsScreen::cards() const
{
    const auto found = scroll_->widget()->findChildren<PrinterCard*>();
    return {found.begin(), found.end()};
}

// Relies on redraw() adding a second import button for the empty list and in no other case. One
// more import button elsewhere would make this wrong.
bool PrinterSettingsScreen::isEmptyShown() const
{
    return importButtons_.size() > 1;
}

std::vector<QPushButton*> PrinterSettingsScreen::importButtons() const
{
    return importButtons_;
}

// Without an overlay host around the screen the notice is dropped, and the caller does not learn
// of it.
void PrinterSettingsScreen::notify(const QString& text, bool success)
{
    if (OverlayHost* host = overlayHostFor(this))
        host->notices()->showNotice({.text = text, .tone = success ? NoticeTone::success : NoticeTone::error});
}

// Not a coroutine itself: it wraps this in a QPointer at once and leaves the waiting to a static
// function, which owns its arguments. Delete, import and sync are started the same way.
QCoro::Task<> PrinterSettingsScreen::edit(std::optional<ReceiptPrinter> printer)
{
    return runEdit(QPointer<PrinterSettingsScreen>(this), std::move(printer));
}

// Adding and editing share this path. Without a printer the editor starts one with a fresh id, and
// upsert() takes the result in both cases. After the wait only the container is needed, so a saved
// printer is stored even when this screen has closed meanwhile.
QCoro::Task<> PrinterSettingsScreen::runEdit(QPointer<PrinterSettingsScreen> self,
                                             std::optional<ReceiptPrinter> printer)
{
    if (!self)
        co_return;
    const state::WeakContainer container = self->container_.weak();
    QCoro::Task<std::optional<ReceiptPrinter>> editing = openPrinterEditor(self->container_, self, std::move(printer));
    std::optional<ReceiptPrinter> saved = co_await std::move(editing);
    // Left without saving: the list stays as it is.
    if (!saved || !container)
        co_return;
    QCoro::Task<> storing = container->notifier(printersProvider)->upsert(std::move(*saved));
    co_await std::move(storing);
}

QCoro::Task<> PrinterSettingsScreen::deletePrinter(ReceiptPrinter printer)
{
    return runDelete(QPointer<PrinterSettingsScreen>(this), std::move(printer));
}

// The host and the texts are used only before the wait, while the screen is known to exist.
// Afterwards only the container is checked, so a confirmed deletion is carried out even if the
// screen has closed. The name is there for the question; the id alone decides what is removed.
QCoro::Task<> PrinterSettingsScreen::runDelete(QPointer<PrinterSettingsScreen> self, ReceiptPrinter printer)
{
    if (!self)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    const state::WeakContainer container = self->container_.weak();
    const AppLocalizations l10n = l10nOf(self);
    QCoro::Task<bool> asking = confirm(*host, ConfirmTexts{.title = l10n.t(QStringLiteral("Delete printer")),
                                                           .message = printer.name,
                                                           .cancel = l10n.t(QStringLiteral("Cancel")),
                                                           .confirm = l10n.t(QStringLiteral("Delete")),
                                                           .objectName = QStringLiteral("delete_printer_dialog"),
                                                           .destructive = true});
    // Only a yes removes it; a dismissal is a no.
    if (!co_await std::move(asking) || !container)
        co_return;
    QCoro::Task<> removing = container->notifier(printersProvider)->remove(printer.id);
    co_await std::move(removing);
}

QCoro::Task<> PrinterSettingsScreen::importFromBackOffice()
{
    return runImport(QPointer<PrinterSettingsScreen>(this));
}

QCoro::Task<> PrinterSettingsScreen::runImport(QPointer<PrinterSettingsScreen> self)
{
    if (!self)
        co_return;
    // 1. The import goes on if the screen closes; its report is kept there.
    const auto importer = self->container_.notifier(printerImportProvider);
    // Stays empty when run() throws, and that is how the code after the try block knows of a
    // failure. An import that found nothing new still gives a report and counts as a success.
    std::optional<PrinterImportReport> report;
    try {
        QCoro::Task<PrinterImportReport> running = importer->run();
        report = co_await std::move(running);
    } catch (const std::exception&) {
        // 5. Refused, offline or unreadable; a fault of the program is logged too.
        recordUnexpected(std::current_exception(), QStringLiteral("printers:import"));
    }
    // 2.
    if (!self)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    if (!report) {
        self->notify(l10n.t(QStringLiteral("Import failed — need printer permission?")), false);
        co_return;
    }
    // 3., 4.
    if (report->hasCaveats()) {
        QCoro::Task<> showing = showReport(self, *report);
        co_await std::move(showing);
    } else {
        self->notify(importCountText(*report, l10n), true);
    }
}

// Owns its copy of the report while it waits for the dialog to close. If the screen is gone or has
// no overlay host, the report is not shown.
QCoro::Task<> PrinterSettingsScreen::showReport(QPointer<PrinterSettingsScreen> self, PrinterImportReport report)
{
    OverlayHost* host = self ? overlayHostFor(self) : nullptr;
    if (!host)
        co_return;
    QCoro::Task<std::optional<bool>> showing = host->showDialog(new ImportReportDialog(report, l10nOf(self)));
    co_await std::move(showing);
}

QCoro::Task<> PrinterSettingsScreen::syncToBackend()
{
    return runSync(QPointer<PrinterSettingsScreen>(this));
}

// Tries the selected branch, then the only one in the branch list, then asks the user. An empty
// result has two meanings: with *dismissed false no branch was found and runSync() says so, with
// true the sync ends silently. The pointer leads into the frame of runSync(), which stays alive
// while it awaits this coroutine.
QCoro::Task<std::optional<qint64>> PrinterSettingsScreen::syncBranch(QPointer<PrinterSettingsScreen> self,
                                                                     bool* dismissed)
{
    // self is used without a check: runSync() has just made one, and nothing was awaited in
    // between.
    const state::WeakContainer container = self->container_.weak();
    if (const std::optional<qint64> selected = container->read(selectedBranchProvider))
        co_return selected;
    // The branch list is read only for this: held while it loads.
    const state::Subscription holding =
        container->listen(availableBranchesProvider, [](const auto&, const auto&) {});
    auto node = container->nodeFor(availableBranchesProvider);
    // One wait may not be enough, as the provider can be loading again when this resumes, so the
    // state is looked at anew each time. The loop ends when the list has loaded or failed, or when
    // the node or the container is gone.
    while (container && node->peek() && node->peek()->isLoading() && !node->isDisposed())
        co_await node->settled();
    if (!container)
        co_return std::nullopt;
    const auto value = container->read(availableBranchesProvider);
    // Unreadable: no branch.
    const Json* branches = value.isData() ? value.valueOrNull() : nullptr;
    if (!branches || !branches->is_array() || branches->empty())
        co_return std::nullopt;
    // Takes whole and fractional JSON numbers and cuts off a fraction, so 7 and 7.0 both give 7.
    // Anything else, such as the text "7", gives no id.
    const auto idOf = [](const Json& branch) -> std::optional<qint64> {
        const Json& id = jsonMember(branch, "id");
        if (id.is_number_integer())
            return id.get<qint64>();
        if (id.is_number_float())
            return static_cast<qint64>(id.get<double>());
        return std::nullopt;
    };
    // A single branch needs no question. If it has no usable id, *dismissed is still false, so the
    // user is told to pick a branch.
    if (branches->size() == 1)
        co_return idOf((*branches)[0]);
    // The screen closed while the branches were loading. There is nowhere to ask, so this counts
    // as a dismissal.
    if (!self) {
        *dismissed = true;
        co_return std::nullopt;
    }
    OverlayHost* host = overlayHostFor(self);
    if (!host) {
        *dismissed = true;
        co_return std::nullopt;
    }
    const AppLocalizations l10n = l10nOf(self);
    QStringList names;
    for (const Json& branch : *branches) {
        const Json& name = jsonMember(branch, "name");
        // A branch without a name still gets an entry, an empty one. Leaving it out would shift
        // the later names, and the chosen index would point to the wrong branch in choices.
        names << (name.is_string() ? fromUtf8(name.get<std::string>()) : QString());
    }
    const Json choices = *branches;
    QCoro::Task<std::optional<int>> asking =
        host->showDialog(new ChoiceDialog(l10n.t(QStringLiteral("Choose a branch")), names));
    const std::optional<int> chosen = co_await std::move(asking);
    // Dismissed, or a branch without an id: the sync ends without a word.
    std::optional<qint64> id = chosen ? idOf(choices[static_cast<std::size_t>(*chosen)]) : std::nullopt;
    if (!id)
        *dismissed = true;
    co_return id;
}

QCoro::Task<> PrinterSettingsScreen::runSync(QPointer<PrinterSettingsScreen> self)
{
    if (!self)
        co_return;
    const state::WeakContainer container = self->container_.weak();
    const AppLocalizations l10n = l10nOf(self);
    // 1.
    if (container->read(printersProvider).empty()) {
        self->notify(l10n.t(QStringLiteral("No printers to sync")), false);
        co_return;
    }
    // 2.
    bool dismissed = false;
    QCoro::Task<std::optional<qint64>> choosing = syncBranch(self, &dismissed);
    const std::optional<qint64> branch = co_await std::move(choosing);
    // 4. Closed meanwhile: nothing is sent, nothing shown.
    if (!self || !container || dismissed)
        co_return;
    // 3.
    if (!branch) {
        self->notify(l10n.t(QStringLiteral("Pick a branch first")), false);
        co_return;
    }
    // Read again and not kept from the first check, since the list may have changed while the user
    // chose a branch. The request and the number in the notice both come from this copy.
    const std::vector<ReceiptPrinter> printers = container->read(printersProvider);
    const Json body = printerSyncBody(*branch, printers);
    // Holding the client by shared_ptr keeps it alive until the request ends, even if the
    // container goes first.
    const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
    bool sent = false;
    try {
        QCoro::Task<Json> posting = client->post(QStringLiteral("printers/sync"), body);
        co_await std::move(posting);
        // Reached only when post() has finished without an exception, so a refused or broken
        // request leaves the flag false and leads to the failure notice.
        sent = true;
    } catch (const std::exception&) {
        recordUnexpected(std::current_exception(), QStringLiteral("printers:sync"));
    }
    // 5., 6. Once sent it completes; only the notice needs the screen.
    if (!self)
        co_return;
    // The number is the size of the list that was sent; the reply is not read.
    if (sent)
        self->notify(counted(static_cast<qint64>(printers.size()), QStringLiteral("printers synced to back-office"),
                             l10n),
                     true);
    else
        self->notify(l10n.t(QStringLiteral("Sync failed — need printer permission?")), false);
}

void PrinterSettingsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // add_ is the last header button made, so once it is set the widgets that the two calls below
    // use are there. redraw() is needed too, because the cards and the empty text hold words in
    // the old language.
    if (event->type() == QEvent::LocaleChange && add_) {
        retranslateHeader();
        redraw();
    }
}

}  // namespace tillora
