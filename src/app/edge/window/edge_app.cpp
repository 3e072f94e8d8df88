/*
 * Builds the app bar and a scrolling column of cards once, then brings all of them up to date
 * through rebuild(). The members hold the state: the two address lists, the code and the flags.
 * Signals from the cards and the language menu lead to the actions, and those that need addresses
 * start a detached coroutine that awaits lanIpAddresses() and rebuilds when it returns. An action
 * has to change its state before it calls rebuild(), since the cards show only what they were last
 * handed.
 */
#include "edge/window/edge_app.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/call/lan_ip_addresses.h"
#include "edge/edge_entrypoint.h"
#include "edge/window/edge_address_card.h"
#include "edge/window/edge_details_card.h"
#include "edge/window/edge_devices_card.h"
#include "edge/window/edge_pairing_card.h"
#include "edge/window/edge_status_card.h"
#include "edge/window/edge_theme.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/svg_image.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora {

// language_ is read through edge_, not through the moved-from parameter. This works because edge_
// is declared before language_ and so is initialised first; swapping the two members would
// dereference an empty pointer. The passed edge must not be null.
EdgeApp::EdgeApp(std::unique_ptr<EdgeRuntime> edge, QWidget* parent)
    : QWidget(parent), edge_(std::move(edge)), language_(edge_->preferences.language)
{
    setObjectName(QStringLiteral("edge_app"));
    setWindowTitle(QStringLiteral("Tillora Edge"));
    edge_theme::apply(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("edge_app_bar"));
    appBar_ = new QHBoxLayout(bar);
    appBar_->setContentsMargins(20, 10, 12, 10);
    appBar_->setSpacing(12);
    auto* logo = new SvgImage(26);
    logo->setObjectName(QStringLiteral("edge_logo"));
    logo->showAsset(QStringLiteral("logo.svg"));
    appBar_->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("edge_title"));
    title_->setFont(edge_theme::brand(18));
    subtitle_ = new QLabel;
    subtitle_->setObjectName(QStringLiteral("edge_subtitle"));
    subtitle_->setFont(edge_theme::body(12));
    edge_theme::setTextColor(subtitle_, colors::muted);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    appBar_->addLayout(titles, 1);
    // The chip is made again at each rebuild, here.
    chip_ = new QWidget;
    appBar_->addWidget(chip_);
    languageButton_ = new QToolButton;
    languageButton_->setObjectName(QStringLiteral("edge_language"));
    languageButton_->setProperty("edgeRole", QStringLiteral("icon"));
    languageButton_->setIcon(glyphIcon(glyphs::translate, colors::color(colors::ink)));
    languageButton_->setIconSize({24, 24});
    languageButton_->setPopupMode(QToolButton::InstantPopup);
    languageMenu_ = new QMenu(languageButton_);
    // The group is exclusive by default, so one language at a time carries the check mark.
    auto* languages = new QActionGroup(languageMenu_);
    for (const char* code : {"en", "ar"}) {
        // The text stays empty here because it depends on the language; rebuildAppBar() fills it
        // in and finds each action's code again through its data.
        auto* action = languageMenu_->addAction(QString());
        action->setObjectName(QStringLiteral("edge_language_") + QLatin1String(code));
        action->setCheckable(true);
        action->setData(QString::fromLatin1(code));
        languages->addAction(action);
        // triggered fires when the user picks an entry but not on setChecked(), so the check marks
        // set in rebuildAppBar() do not call setLanguage() again.
        connect(action, &QAction::triggered, this, [this, action] { setLanguage(action->data().toString()); });
    }
    languageButton_->setMenu(languageMenu_);
    appBar_->addWidget(languageButton_);
    page->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("edge_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("edge_column_host"));
    auto* hostLayout = new QHBoxLayout(host);
    hostLayout->setContentsMargins(16, 20, 16, 24);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("edge_column"));
    column->setMaximumWidth(edge_theme::kColumnWidth);
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    addressCard_ = new EdgeAddressCard;
    pairingCard_ = new EdgePairingCard;
    devicesCard_ = new EdgeDevicesCard;
    statusCard_ = new EdgeStatusCard;
    detailsCard_ = new EdgeDetailsCard;
    for (QWidget* card : std::initializer_list<QWidget*>{addressCard_, pairingCard_, devicesCard_, statusCard_,
                                                         detailsCard_})
        cards->addWidget(card);
    cards->addStretch(1);
    hostLayout->addStretch(1);
    // The stretch of 100 against 1 on each side gives the column nearly all the width of a narrow
    // window. Once it reaches its maximum width, the two side stretches share the rest equally and
    // keep it centred.
    hostLayout->addWidget(column, 100);
    hostLayout->addStretch(1);
    scroll->setWidget(host);
    page->addWidget(scroll, 1);

    connect(addressCard_, &EdgeAddressCard::refreshRequested, this, &EdgeApp::refreshAddresses);
    connect(pairingCard_, &EdgePairingCard::issueRequested, this, &EdgeApp::issueCode);
    connect(pairingCard_, &EdgePairingCard::copyRequested, this, &EdgeApp::copyPayload);

    // The language goes first, because rebuild() looks up its texts through l10nOf(this). That
    // first rebuild fills the cards while the address list is still empty; the opening read then
    // supplies it.
    applyLanguage(this, QLocale(language_));
    rebuild();
    runDetached(readAddresses(this, /*first=*/true), QStringLiteral("edge-window"));
}

// Defined here because the header only forward-declares EdgeRuntime, and the unique_ptr needs the
// complete type to delete it.
EdgeApp::~EdgeApp() = default;

std::optional<QString> EdgeApp::primaryAddress() const
{
    if (addresses_.isEmpty())
        return std::nullopt;
    return addresses_.first();
}

// Only the first address of the opening read counts, wherever it now stands in the list. If the
// window opened with A, B, then B, A is no change, while B alone is one. An empty list on either
// side gives false, so losing every address is not reported as a change.
bool EdgeApp::addressChanged() const
{
    return !startAddresses_.isEmpty() && !addresses_.isEmpty() && !addresses_.contains(startAddresses_.first());
}

// Without an address the host is an empty string. rebuild() and copyPayload() therefore check
// primaryAddress() before they call this.
EdgePairingPayload EdgeApp::payloadFor(const EdgePairingCode& code) const
{
    return EdgePairingPayload{primaryAddress().value_or(QString()), edge_->portShown(), edge_->tls.pin, code.code,
                              edge_->identity.edgeId};
}

void EdgeApp::refreshAddresses()
{
    runDetached(readAddresses(this, /*first=*/false), QStringLiteral("edge-window"));
}

void EdgeApp::issueCode()
{
    runDetached(issueCodeAfterReading(this), QStringLiteral("edge-window"));
}

// Static, with a guarded pointer held by value in the coroutine's frame: the window may be
// destroyed while the read is suspended, and self then turns null where a plain this would dangle.
QCoro::Task<> EdgeApp::readAddresses(QPointer<EdgeApp> self, bool first)
{
    ++self->actionsRunning_;
    // The opening read shows no progress ring; later ones rebuild at once so that the ring appears
    // and the refresh button is disabled during the wait.
    if (!first) {
        self->refreshing_ = true;
        self->rebuild();
    }
    QStringList found = co_await lanIpAddresses();
    // This check has to come before any member is touched after the wait.
    if (!self)
        co_return;
    --self->actionsRunning_;
    self->addresses_ = found;
    // Set by the opening read alone, as the baseline for addressChanged(). If that read found
    // nothing, the baseline stays empty and no change is reported for as long as the window lives.
    if (first)
        self->startAddresses_ = std::move(found);
    self->refreshing_ = false;
    self->rebuild();
}

// The addresses are read before the code is issued, so the new invitation carries the address as
// it is now. A code already on screen stays there until the new one replaces it.
QCoro::Task<> EdgeApp::issueCodeAfterReading(QPointer<EdgeApp> self)
{
    // Counted on top of the read's own count: the total goes 1, 2, back to 1 when the read ends,
    // and 0 below. isBusy() thus stays true across the gap between the read and the new code.
    ++self->actionsRunning_;
    auto reading = readAddresses(self, /*first=*/false);
    co_await std::move(reading);
    if (!self)
        co_return;
    --self->actionsRunning_;
    self->code_ = self->edge_->pairing.issue();
    self->rebuild();
}

// With no code or no address it returns early and leaves the clipboard and the "copied" mark as
// they were.
void EdgeApp::copyPayload()
{
    if (!code_ || !primaryAddress())
        return;
    QGuiApplication::clipboard()->setText(payloadFor(*code_).encode());
    copied_ = true;
    rebuild();
}

void EdgeApp::setLanguage(const QString& language)
{
    language_ = language;
    // Applied before the rebuild, or the texts would be fetched in the former language.
    applyLanguage(this, QLocale(language_));
    rebuild();
    edge_->preferences.language = language_;
    // A failure is noted there; the window keeps the language for this run.
    edge_->preferences.save();
}

void EdgeApp::rebuildAppBar()
{
    const auto l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("edge.title")));
    subtitle_->setText(l10n.t(QStringLiteral("edge.subtitle")));
    // The server object may be absent, or present without a bound port; both count as offline.
    const bool running = edge_->server && edge_->server->boundPort().has_value();
    const TiloTone tone = running ? TiloTone::success : TiloTone::error;
    auto* chip = new TiloStatusChip(l10n.t(running ? QStringLiteral("edge.online") : QStringLiteral("edge.offline")),
                                    tone,
                                    glyphIcon(running ? glyphs::checkCircle : glyphs::error, toneColors(tone).foreground));
    chip->setObjectName(QStringLiteral("edge_status_chip"));
    appBar_->replaceWidget(chip_, chip);
    delete chip_;
    chip_ = chip;
    languageButton_->setToolTip(l10n.t(QStringLiteral("language")));
    for (QAction* action : languageMenu_->actions()) {
        const QString code = action->data().toString();
        action->setText(l10n.t(code == QLatin1String("ar") ? QStringLiteral("arabic") : QStringLiteral("english")));
        action->setChecked(code == language_);
    }
}

// Pushes the whole state to the bar and every card, with no check for what changed, so it may be
// called after any action.
void EdgeApp::rebuild()
{
    rebuildAppBar();
    const bool running = edge_->server && edge_->server->boundPort().has_value();
    const auto primary = primaryAddress();
    addressCard_->show({primary, edge_->portShown(), running, addressChanged(), refreshing_});

    EdgePairingCard::View pairing;
    // A code with an address makes an invitation, and a code without one gives the notice. With no
    // code yet, the View keeps its default page. A code outlives a lost address: its invitation
    // returns, with the new host, once a read finds one.
    if (code_ && primary) {
        pairing.shows = EdgePairingCard::Shows::invitation;
        pairing.payload = payloadFor(*code_);
    } else if (code_) {
        pairing.shows = EdgePairingCard::Shows::noAddress;
    }
    // "Copied" lasts while the invitation stays on screen, new codes included.
    if (pairing.shows != EdgePairingCard::Shows::invitation)
        copied_ = false;
    // If the address goes missing after a copy, the mark is dropped, and the button offers copying
    // again when the invitation comes back.
    pairing.copied = copied_;
    pairingCard_->show(pairing);

    devicesCard_->show(edge_->devices.devices());
    statusCard_->show(edge_->branch, edge_->orders.get());
    detailsCard_->show({edge_->identity.edgeId, edge_->portShown(), addresses_, edge_->tls.pin});
    // Comes last because the status chip and the rows in the cards above have just been made anew.
    edge_theme::alignToReading(this);
}

}  // namespace tillora
