/*
 * Shows the connection state in a dialog and lets the user start a sync or switch offline work on
 * and off. Each change of the ConnectionSource runs refresh, which takes a new snapshot and hands
 * it to the header, the sync section and the two buttons; these keep only what they need to draw.
 * The panel adds two flags of its own, busy_ and synced_, for the pass started from its button.
 * That pass runs detached and shares ownership of the source, so it can finish after the panel is
 * closed.
 */
#include "ui/widgets/connection_status_panel.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_dot.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// kGreen colours the border and focus ring of the finished sync button, kGreenContent its icon and
// text.
constexpr QRgb kGreen = 0xFF178252;
constexpr QRgb kGreenContent = 0xFF187A4C;

// Drawn for the widget's own pixel ratio, so icons stay sharp on high-density screens.
QPixmap iconPixmap(const QString& name, int size, const QColor& color, const QWidget* widget)
{
    return tintedIcon(assetIcon(name), size, color, widget->devicePixelRatioF());
}

// Changes only the text colour in the label's palette and leaves its font and other colours as
// they are.
void colourText(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

// ---- StatusHeader ----

StatusHeader::StatusHeader(QWidget* parent)
    : QFrame(parent), icon_(new QLabel), title_(new QLabel), detail_(new QLabel)
{
    setObjectName(QStringLiteral("connection_status_header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    icon_->setFixedSize(22, 22);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setObjectName(QStringLiteral("connection_status_title"));
    detail_->setObjectName(QStringLiteral("connection_status_detail"));
    detail_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // The dot is rebuilt with its tone's colour; keep its place first.
    row->addSpacing(0);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
}

// Can be called again and again: the dot is replaced, the other labels are updated in place. The
// tone is kept because paintEvent needs it later for the background.
void StatusHeader::show(const LinkStatus& status)
{
    tone_ = status.tone;
    const TiloToneColors colors = toneColors(status.tone);
    // Deleting the old dot also takes it out of the row, so the new one goes back to index 0,
    // ahead of the icon.
    delete dot_;
    dot_ = new TiloDot(colors.dot, 10);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, dot_, 0, Qt::AlignVCenter);
    icon_->setPixmap(iconPixmap(status.icon, 22, colors.foreground, this));
    title_->setText(status.title);
    TilloraType::brand(16, {.color = colors.foreground, .weight = 600}).applyTo(title_);
    detail_->setText(status.detail);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12.5}).applyTo(detail_);
    // Announced as one node: what it says in one sentence.
    setAccessibleName(status.title + QStringLiteral(". ") + status.detail);
    update();
}

QString StatusHeader::title() const
{
    return title_->text();
}

QString StatusHeader::detail() const
{
    return detail_->text();
}

// The rounded background is painted by hand from the current tone, which is why show ends with
// update().
void StatusHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(box, toneColors(tone_).background);
}

// ---- SyncSection ----

SyncSection::SyncSection(QWidget* parent)
    : QWidget(parent), label_(new QLabel), icon_(new QLabel), main_(new QLabel), second_(new QLabel)
{
    setObjectName(QStringLiteral("connection_sync_section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    column->addWidget(label_);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    icon_->setFixedSize(19, 19);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    main_->setObjectName(QStringLiteral("connection_sync_main"));
    second_->setObjectName(QStringLiteral("connection_sync_second"));
    texts->addWidget(main_);
    texts->addWidget(second_);
    row->addLayout(texts, 1);
    column->addLayout(row);
}

// Picks one message by priority: running, failed, waiting, never synced, synced. With an error and
// 3 sales pending it shows the error, not the count. Only the synced case fills the second line.
void SyncSection::show(const ConnectionInputs& inputs, bool busy)
{
    const AppLocalizations l10n = l10nOf(this);
    const SyncPhase phase = inputs.sync.phase;
    QString iconName;
    QString main;
    QString second;
    // The panel passes busy as true from the click on, so this shows "Syncing…" even before the
    // phase has moved to syncing.
    if (busy || phase == SyncPhase::syncing) {
        tone_ = TiloTone::info;
        iconName = QStringLiteral("sync");
        main = l10n.t(QStringLiteral("Syncing…"));
    } else if (phase == SyncPhase::error || phase == SyncPhase::unauthorized) {
        tone_ = TiloTone::error;
        iconName = QStringLiteral("sync-problem");
        main = l10n.t(QStringLiteral("Some data could not be synced"));
    } else if (inputs.pending >= 1) {
        tone_ = TiloTone::info;
        iconName = QStringLiteral("cloud-upload");
        // A count of 1 gives "1 operation waiting to sync", and 3 gives "3 operations waiting to
        // sync"; singular and plural are separate translation keys.
        main = QString::number(inputs.pending) + u' '
               + l10n.t(inputs.pending == 1 ? QStringLiteral("operation waiting to sync")
                                            : QStringLiteral("operations waiting to sync"));
    } else if (!inputs.sync.lastSynced) {
        tone_ = TiloTone::neutral;
        iconName = QStringLiteral("cloud");
        main = l10n.t(QStringLiteral("Not synced yet"));
    } else {
        tone_ = TiloTone::success;
        iconName = QStringLiteral("cloud-done");
        main = l10n.t(QStringLiteral("Synced"));
        // lastSynced has a value here, since the branch above took the case without one. The time
        // is converted to the device's zone before it is formatted.
        second = l10n.t(QStringLiteral("Last sync:")) + u' '
                 + inputs.sync.lastSynced->toLocalTime().toString(QStringLiteral("HH:mm"));
    }

    label_->setText(l10n.t(QStringLiteral("Synchronization")));
    // Arabic letters don't take letter spacing; they read larger instead.
    TextStyle labelStyle = TilloraType::text({.color = colors::color(colors::muted), .size = l10n.isRtl() ? 13.0 : 12.0,
                                              .weight = 500});
    if (!l10n.isRtl())
        labelStyle.letterSpacing = 0.6;
    labelStyle.applyTo(label_);
    icon_->setPixmap(iconPixmap(iconName, 19, toneColors(tone_).foreground, this));
    main_->setText(main);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 500}).applyTo(main_);
    second_->setText(second);
    // Hidden when empty, so the layout keeps no gap for it.
    second_->setVisible(!second.isEmpty());
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(second_);
}

QString SyncSection::mainLine() const
{
    return main_->text();
}

QString SyncSection::secondLine() const
{
    // isVisibleTo asks whether the line would show once the section does, so the answer is right
    // even before the panel is on screen.
    return second_->isVisibleTo(this) ? second_->text() : QString();
}

// ---- PanelButton ----

PanelButton::PanelButton(QWidget* parent)
    : QPushButton(parent), icon_(new QLabel), title_(new QLabel), subtitle_(new QLabel)
{
    setCursor(Qt::PointingHandCursor);
    // Takes the full width on offer, while the height stays at the size hint or the minimum set by
    // the panel.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(10);
    icon_->setFixedSize(20, 20);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts);
    // The labels cover the button's face; letting mouse events through makes the button itself the
    // target wherever the pointer is.
    for (QWidget* part : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(title_), static_cast<QWidget*>(subtitle_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Swaps the whole face of the button. While spinning, the ring takes the icon's place and iconName
// is not used, so callers may pass it empty.
void PanelButton::setContent(const QString& iconName, const QString& title, const QString& subtitle,
                             const QColor& color, bool spinning)
{
    color_ = color;
    // The ring is made or removed only when the spinning state changes, so repeated refreshes
    // during a pass keep the same ring instead of starting a new one.
    if (spinning && !spinner_) {
        spinner_ = new ProgressRing(colors::color(colors::primary), 18, 2.2);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, spinner_, 0, Qt::AlignVCenter);
    } else if (!spinning && spinner_) {
        delete spinner_;
        // Cleared so that the next spinning call makes a new ring and does not touch the deleted
        // one.
        spinner_ = nullptr;
    }
    icon_->setVisible(!spinning);
    if (!spinning)
        icon_->setPixmap(iconPixmap(iconName, 20, color, this));
    title_->setText(title);
    colourText(title_, color);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    colourText(subtitle_, colors::color(colors::muted));
    // The visible text lives in child labels, not in the button's own text, so assistive tools
    // need the name set here. Title and subtitle join as "Work offline, Keep working…".
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
}

QString PanelButton::title() const
{
    return title_->text();
}

// ---- ConnectionStatusPanel ----

ConnectionStatusPanel::ConnectionStatusPanel(std::shared_ptr<ConnectionSource> source, QWidget* parent)
    : Overlay<bool>(parent),
      source_(std::move(source)),
      scroll_(new QScrollArea),
      content_(new QWidget),
      heading_(new QLabel),
      header_(new StatusHeader),
      section_(new SyncSection),
      syncNow_(new PanelButton),
      workOffline_(new PanelButton),
      note_(new QLabel),
      close_(new QPushButton)
{
    setObjectName(QStringLiteral("connection_status_panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content follows the width of the scroll area, so with the horizontal bar off long texts
    // wrap instead of running out of sight.
    scroll_->setWidgetResizable(true);
    // Keeps the scroll area out of the tab order, so the keyboard moves between the buttons only.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    scroll_->setWidget(content_);
    // Lets eventFilter see the layout requests of the content, which go to that widget and not to
    // the panel.
    content_->installEventFilter(this);
    outer->addWidget(scroll_);

    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(20, 18, 20, 10);
    layout->setSpacing(0);
    heading_->setObjectName(QStringLiteral("connection_heading"));
    layout->addWidget(heading_);
    layout->addSpacing(14);
    layout->addWidget(header_);
    layout->addSpacing(14);
    layout->addWidget(makeDivider());
    layout->addWidget(section_);
    layout->addWidget(makeDivider());
    layout->addSpacing(16);

    syncNow_->setObjectName(QStringLiteral("connection_sync_now"));
    syncNow_->setMinimumHeight(54);
    connect(syncNow_, &QPushButton::clicked, this, &ConnectionStatusPanel::startSyncNow);
    layout->addWidget(syncNow_);
    layout->addSpacing(10);

    workOffline_->setObjectName(QStringLiteral("connection_work_offline"));
    workOffline_->setMinimumHeight(56);
    workOffline_->setProperty("variant", QStringLiteral("outlined"));
    connect(workOffline_, &QPushButton::clicked, this, &ConnectionStatusPanel::toggleOffline);
    layout->addWidget(workOffline_);

    note_->setObjectName(QStringLiteral("connection_offline_note"));
    note_->setWordWrap(true);
    note_->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(note_);
    layout->addSpacing(14);
    layout->addWidget(makeDivider());
    layout->addSpacing(4);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    close_->setObjectName(QStringLiteral("connection_close"));
    close_->setProperty("variant", QStringLiteral("text"));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    footer->addWidget(close_);
    layout->addLayout(footer);

    // An open panel follows the link, the phase and the count live.
    connect(source_.get(), &ConnectionSource::changed, this, &ConnectionStatusPanel::refresh);
    // Focus given to the panel as a whole goes to the sync button.
    setFocusProxy(syncNow_);
    // Labels and buttons have no text until this first call. It comes last because it touches the
    // widgets built above.
    refresh();
}

// Needs offline work switched off, a link reported as online and an authorized account. A phase of
// error does not rule it out, so a failed pass can be tried again with the filled look.
bool ConnectionStatusPanel::canSync() const
{
    const ConnectionInputs inputs = source_->inputs();
    return !inputs.manualOffline && inputs.online == true && inputs.sync.phase != SyncPhase::unauthorized;
}

// Sets every text, colour and visibility anew from one snapshot plus busy_ and synced_. It does
// not depend on what was shown before, so it can be called after any change.
void ConnectionStatusPanel::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    const ConnectionInputs inputs = source_->inputs();
    const LinkStatus status = inputs.status(l10n);
    // Also true for a pass started elsewhere, so the button is blocked during that one as well.
    const bool busy = busy_ || inputs.sync.phase == SyncPhase::syncing;

    heading_->setText(l10n.t(QStringLiteral("Connection")));
    TilloraType::brand(16, {.color = colors::color(colors::ink), .weight = 600}).applyTo(heading_);
    header_->show(status);
    section_->show(inputs, busy);

    // "Sync now": enabled unless busy or done here; whether it can sync only
    // picks the filled look (a pass may still be asked for while offline).
    const bool enabled = !busy && !synced_;
    // canSync reads the source once more. During a pass with the link up the button stays filled,
    // but in the disabled colours.
    const bool filled = canSync() && !synced_;
    syncNow_->setEnabled(enabled);
    QColor content;
    QString sheet;
    if (filled) {
        content = enabled ? colors::color(colors::white) : colors::color(colors::muted);
        sheet = QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; }"
                               "QPushButton:focus { border: 2px solid %2; }")
                    .arg(enabled ? colors::color(colors::primary).name() : colors::color(colors::outlineVariant).name(),
                         colors::color(colors::inversePrimary).name());
    } else if (synced_) {
        // Reached once a pass from this panel has succeeded: synced_ rules out the filled look, so
        // the green outline is used whatever the link does afterwards.
        content = colors::color(kGreenContent);
        sheet = QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 12px; }"
                               "QPushButton:focus { border: 2px solid %2; }")
                    .arg(colors::withAlpha(kGreen, 0.5).name(QColor::HexArgb), colors::color(kGreen).name());
    } else {
        content = enabled ? colors::color(colors::ink) : colors::color(colors::muted);
        sheet = QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 12px; }"
                               "QPushButton:focus { border: 2px solid %2; }")
                    .arg(colors::color(colors::outline).name(), colors::color(colors::primary).name());
    }
    syncNow_->setStyleSheet(sheet);
    // Busy is tested before synced_, so a later pass started elsewhere shows the spinner, and
    // "Synced successfully" comes back when it ends.
    if (busy)
        syncNow_->setContent({}, l10n.t(QStringLiteral("Syncing…")), {}, content, true);
    else if (synced_)
        syncNow_->setContent(QStringLiteral("check-circle"), l10n.t(QStringLiteral("Synced successfully")), {}, content,
                             false);
    else
        syncNow_->setContent(QStringLiteral("sync"), l10n.t(QStringLiteral("Sync now")), {}, content, false);
    // The sync button centres its icon and text, while the offline button below keeps them at the
    // reading side.
    syncNow_->layout()->setAlignment(Qt::AlignCenter);
    TilloraType::brand(15, {.weight = 600}).applyTo(syncNow_);

    // The label names what a click will do, not the present state: "Go online" appears while
    // offline work is on.
    if (inputs.manualOffline)
        workOffline_->setContent(QStringLiteral("cloud"), l10n.t(QStringLiteral("Go online")),
                                 l10n.t(QStringLiteral("Resume syncing with the cloud")), colors::color(colors::ink),
                                 false);
    else
        workOffline_->setContent(QStringLiteral("cloud-off"), l10n.t(QStringLiteral("Work offline")),
                                 l10n.t(QStringLiteral("Keep working without an internet connection")),
                                 colors::color(colors::ink), false);
    workOffline_->layout()->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    TilloraType::brand(14, {.weight = 600}).applyTo(workOffline_);

    note_->setText(l10n.t(QStringLiteral("Sales are always saved on this device")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(note_);
    // The reassurance about saved sales is shown only while the status counts as disconnected.
    note_->setVisible(status.isDisconnected());

    close_->setText(l10n.t(QStringLiteral("Close")));
}

bool ConnectionStatusPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The content sits in a scroll area, whose changes of size the host does
    // not see: pass them on so that it places the panel at its new size.
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        layout()->invalidate();
    // The event is only observed, so the content still handles its own layout request.
    return Overlay<bool>::eventFilter(watched, event);
}

// Starts at most one pass at a time from this panel, and none after a success.
void ConnectionStatusPanel::startSyncNow()
{
    if (busy_ || synced_)
        return;
    // Set before refresh, so the button is already disabled and spinning when the pass starts.
    busy_ = true;
    refresh();
    // The pass gets a guarded pointer to the panel and its own share of the source, so closing the
    // panel leaves neither dangling.
    runDetached(runSyncNow(QPointer<ConnectionStatusPanel>(this), source_), QStringLiteral("connection-sync-now"));
}

QCoro::Task<> ConnectionStatusPanel::runSyncNow(QPointer<ConnectionStatusPanel> self,
                                                std::shared_ptr<ConnectionSource> source)
{
    // source is a parameter by value and lives in the coroutine's frame, so it outlasts the wait
    // even if the panel's own share is gone.
    co_await source->syncNow();
    // Closing the panel does not stop the pass; its outcome then shows only
    // through the sync state.
    if (!self)
        co_return;
    // syncNow gives no result, so success is read from the phase it leaves behind. Any phase other
    // than idle leaves synced_ false, and the button can be used again once no pass is running.
    self->synced_ = source->inputs().sync.phase == SyncPhase::idle;
    self->busy_ = false;
    self->refresh();
}

// Flips the switch first, then closes. The changed signal may still refresh the panel in between,
// which is harmless because it exists until dismiss.
void ConnectionStatusPanel::toggleOffline()
{
    source_->toggleOffline();
    dismiss();
}

// Leaves 24 pixels free on each side of the parent where the limits allow. A 448x800 window gives
// a width of 400 and a height of at most 752; one 300 wide would give 252, which is raised to 272.
QSize ConnectionStatusPanel::sizeHint() const
{
    const QSize window = parentWidget() ? parentWidget()->size() : QSize(448, 800);
    const int width = std::clamp(window.width() - 48, 272, 400);
    QLayout* inner = content_->layout();
    // Wrapped labels grow taller as the width shrinks, so the height is asked for at the chosen
    // width where the layout supports that.
    const int wanted = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    // The cap never drops below 200; content taller than the cap is scrolled.
    return QSize(width, std::min(wanted, std::max(200, window.height() - 48)));
}

void ConnectionStatusPanel::showEvent(QShowEvent* event)
{
    Overlay<bool>::showEvent(event);
    // Puts the keyboard on the main action as soon as the panel appears.
    syncNow_->setFocus(Qt::OtherFocusReason);
}

void ConnectionStatusPanel::changeEvent(QEvent* event)
{
    // Texts are translated in refresh and not stored as keys, so a new language needs a full pass
    // through it.
    if (event->type() == QEvent::LocaleChange)
        refresh();
    Overlay<bool>::changeEvent(event);
}

namespace {

// Stands in for the dialog's task when there is no host, so callers can await the result in both
// cases.
QCoro::Task<> nothingToShow()
{
    co_return;
}

// Waits for the dialog to close and drops its answer, turning a task with a result into one
// without. The task is taken by value so that the coroutine owns it while it waits.
QCoro::Task<> awaitPanel(QCoro::Task<std::optional<bool>> shown)
{
    co_await std::move(shown);
}

}  // namespace

QCoro::Task<> showConnectionStatusPanel(std::shared_ptr<ConnectionSource> source, QWidget* context)
{
    OverlayHost* host = overlayHostFor(context);
    // Without an overlay host for this widget no panel is created, and the returned task is
    // already finished.
    if (!host)
        return nothingToShow();
    // With dismissible off, the panel's own ways to close are its Close button and the offline
    // switch, which both call dismiss.
    return awaitPanel(host->showDialog(new ConnectionStatusPanel(std::move(source)), {.dismissible = false}));
}

// Makes a source for this one showing; the panel and any pass it starts share it, and the last of
// them to end releases it.
QCoro::Task<> showConnectionStatusPanel(state::Container& container, QWidget* context)
{
    return showConnectionStatusPanel(std::make_shared<ConnectionSource>(container), context);
}

}  // namespace tillora
