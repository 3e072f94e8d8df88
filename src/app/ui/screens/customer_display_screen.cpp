/*
 * Switches between a pairing prompt and a live view, depending on whether a token and an API base
 * are known. rebuild() makes that choice and starts the feed; snapshotArrived() then updates or
 * swaps the page inside the live view as baskets come in. A typed code and a change of the API
 * base both go through rebuild(), so page, feed and stored snapshot are reset together. Full
 * screen is asked for on show and given back on hide or destruction. CustomerDisplayApp puts the
 * same screen into a window with a container and overlays of its own.
 */
#include "ui/screens/customer_display_screen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/fullscreen.h"
#include "data/locale_store.h"
#include "data/notice.h"
#include "data/pos/customer_display_feed.h"
#include "data/pos/customer_display_view.h"
#include "data/pos/customer_display_window.h"
#include "data/pos/pos_controller.h"
#include "data/tenant_store.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/customer_display_basket.h"
#include "ui/screens/customer_display_idle.h"
#include "ui/screens/customer_display_powered_by.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/cross_fade.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/svg_image.h"
#include "ui/widgets/tween.h"

namespace tillora {

namespace {

constexpr Clock::Duration kFade{CustomerDisplayScreen::kFadeMs};

// A missing snapshot and one without lines count the same, so the first basket of a feed is
// treated like a basket that was empty before.
bool hasLines(const std::optional<Json>& snapshot)
{
    return snapshot && !basketLines(*snapshot).empty();
}

}  // namespace

// The order at the end matters: open_ is made before retranslate(), which gives it its text, and
// the first rebuild() comes last because it uses the pages and places the button.
CustomerDisplayScreen::CustomerDisplayScreen(state::Container& container, std::optional<QString> cartToken,
                                             bool showOpenButton, QWidget* parent)
    : QWidget(parent),
      container_(container),
      token_(std::move(cartToken)),
      showOpenButton_(showOpenButton),
      pages_(new QStackedLayout(this)),
      prompt_(new QWidget),
      promptTitle_(new QLabel),
      promptText_(new QLabel),
      fieldLabel_(new QLabel),
      field_(new QLineEdit),
      connect_(new QPushButton),
      live_(new CrossFade)
{
    setObjectName(QStringLiteral("customer_display_screen"));
    setProperty("tilloraRole", "page");
    // A subclass of QWidget paints the background of a style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // Read once: a later cart of the till is not followed.
    if (!token_)
        token_ = container_.notifier(posControllerProvider)->cartToken();

    // The pairing prompt.
    prompt_->setObjectName(QStringLiteral("cd_pair_prompt"));
    auto* column = new QWidget;
    column->setMaximumWidth(460);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    auto* logo = new SvgImage(40);
    logo->showAsset(QStringLiteral("logo-horizontal.svg"));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    promptTitle_->setAlignment(Qt::AlignCenter);
    TilloraType::brand(26, {.color = colors::color(colors::ink), .weight = 600}).applyTo(promptTitle_);
    layout->addWidget(promptTitle_);
    promptText_->setAlignment(Qt::AlignCenter);
    promptText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(promptText_);
    layout->addWidget(promptText_);
    layout->addSpacing(6);
    TilloraType::brand(13, {.color = colors::color(colors::ink), .weight = 500}).applyTo(fieldLabel_);
    layout->addWidget(fieldLabel_);
    field_->setObjectName(QStringLiteral("cd_pair_code"));
    // A code is typed as the till shows it, in any page language.
    keepLeftToRight(field_);
    // A register code is no word, so the on-screen keyboard is asked not to complete or capitalise
    // it.
    field_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    field_->setMinimumHeight(48);
    layout->addWidget(field_);
    connect_->setObjectName(QStringLiteral("cd_pair_connect"));
    layout->addWidget(connect_);
    auto* promptLayout = new QVBoxLayout(prompt_);
    promptLayout->setContentsMargins(0, 0, 0, 0);
    promptLayout->addWidget(centredColumn(column, prompt_));
    connect(connect_, &QPushButton::clicked, this, [this] { submitCode(field_->text().trimmed()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submitCode(field_->text()); });

    live_->setObjectName(QStringLiteral("cd_live"));
    pages_->addWidget(prompt_);
    pages_->addWidget(live_);

    // Without the button open_ stays null, and retranslate() and placeOpenButton() test for that.
    // The button is a child of the screen but not part of the stacked layout, so it floats over
    // the pages and has to be placed by hand.
    if (showOpenButton_) {
        open_ = new QPushButton(this);
        open_->setObjectName(QStringLiteral("cd_open_window"));
        open_->setIcon(glyphIcon(glyphs::openInNew, colors::color(colors::white)));
        open_->setIconSize(QSize(20, 20));
        open_->setCursor(Qt::PointingHandCursor);
        open_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; min-height: 56px; padding: 0 20px; }"));
        connect(open_, &QPushButton::clicked, this, [this] { openInNewWindow(); });
    }

    retranslate();
    // The first rebuild() is called directly; later ones come from this subscription or from
    // submitCode().
    base_ = container_.listen(customerDisplayApiBaseProvider, [this](const QString*, const QString&) { rebuild(); });
    rebuild();
}

// The subscriptions go first, since their callbacks capture this screen and must not run while it
// is torn down. Giving back full screen still reads the container, so the container has to outlive
// the screen.
CustomerDisplayScreen::~CustomerDisplayScreen()
{
    feed_ = {};
    base_ = {};
    setFullScreen(false);
}

// The current page of the stack is the one record of which mode the screen is in; no separate flag
// has to be kept in step.
bool CustomerDisplayScreen::showsPairPrompt() const
{
    return pages_->currentWidget() == prompt_;
}

QWidget* CustomerDisplayScreen::livePage() const
{
    return showsPairPrompt() ? nullptr : live_->current();
}

// An empty code is stored as well, but rebuild() does not count it as a pairing and goes back to
// the prompt.
void CustomerDisplayScreen::submitCode(const QString& code)
{
    token_ = code;
    rebuild();
}

// Both a non-empty token and a non-empty API base are needed to pair. The old feed is dropped
// before anything else changes, so a late value from it cannot land on the new page, and the
// snapshot is cleared so that the new feed is not compared with the basket of the old one.
void CustomerDisplayScreen::rebuild()
{
    const bool paired = token_ && !token_->isEmpty() && !container_.read(customerDisplayApiBaseProvider).isEmpty();
    feed_ = {};
    snapshot_.reset();
    if (!paired) {
        pages_->setCurrentWidget(prompt_);
        placeOpenButton();
        return;
    }
    pages_->setCurrentWidget(live_);
    // A new feed (another token or restaurant) starts from the idle page.
    live_->show(new CustomerDisplayIdle(container_, *token_), kFade, Tween::easeOut(), Tween::easeIn());
    feed_ = container_.listen(
        customerDisplayProvider(*token_),
        [this](const auto*, const state::AsyncValue<Json>& value) { snapshotArrived(value.valueOrNull()); }, true);
    placeOpenButton();
}

// Compares the basket before and after. Going from 0 to 1 line fades a new basket page in; from 1
// to 2 lines the page shown is updated in place, without a fade; from 2 to 0 the idle page fades
// in. From 0 to 0 the idle page is left alone, so its slides do not start over.
void CustomerDisplayScreen::snapshotArrived(const Json* snapshot)
{
    // Nothing new (loading, a failure, a reconnect): the last one stays.
    if (!snapshot)
        return;
    // Must be read before snapshot_ is overwritten on the next line.
    const bool hadLines = hasLines(snapshot_);
    snapshot_ = *snapshot;
    const bool showsLines = hasLines(snapshot_);
    if (showsLines) {
        if (auto* basket = qobject_cast<CustomerDisplayBasket*>(live_->current()); basket && hadLines)
            basket->setSnapshot(*snapshot_);
        else
            live_->show(new CustomerDisplayBasket(*snapshot_), kFade, Tween::easeOut(), Tween::easeIn());
    } else if (!qobject_cast<CustomerDisplayIdle*>(live_->current())) {
        live_->show(new CustomerDisplayIdle(container_, *token_), kFade, Tween::easeOut(), Tween::easeIn());
    }
    placeOpenButton();
}

// Starts the opener as a detached task and reports the outcome as a notice on this screen.
void CustomerDisplayScreen::openInNewWindow()
{
    const CustomerDisplayOpener open = container_.read(customerDisplayOpenerProvider);
    const std::optional<QString> code = container_.read(tenantSlugProvider);
    const QString language = container_.read(localeProvider);
    // The lambda captures nothing on purpose: captures live in the lambda object, which is gone
    // once this statement ends, while parameters are copied into the coroutine and survive the
    // wait.
    runDetached(
        [](QPointer<CustomerDisplayScreen> self, CustomerDisplayOpener open, std::optional<QString> token,
           QString language, std::optional<QString> code) -> QCoro::Task<> {
            const bool started = co_await open(std::move(token), std::move(language), std::move(code));
            // The screen may have been closed while the window was opening; then there is nowhere
            // to show the notice.
            if (!self)
                co_return;
            const AppLocalizations l10n = l10nOf(self);
            const Notice notice = started
                                      ? Notice{l10n.t(QStringLiteral("Opened on a second screen")), NoticeTone::success}
                                      : Notice{l10n.t(QStringLiteral("Could not open a second window")),
                                               NoticeTone::error};
            if (OverlayHost* host = overlayHostFor(self))
                host->notices()->showNotice(notice);
        }(QPointer<CustomerDisplayScreen>(this), open, token_, language, code),
        QStringLiteral("customer-display:open-window"));
}

// A language change alters the texts and with them the button's width; a change of direction alone
// just moves the button to the other corner.
void CustomerDisplayScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeOpenButton();
}

void CustomerDisplayScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    promptTitle_->setText(l10n.t(QStringLiteral("Customer display")));
    promptText_->setText(
        l10n.t(QStringLiteral("Enter the register code shown on the till to mirror its basket on this screen.")));
    fieldLabel_->setText(l10n.t(QStringLiteral("Register code")));
    field_->setAccessibleName(fieldLabel_->text());
    connect_->setText(l10n.t(QStringLiteral("Connect")));
    if (open_) {
        // The blank keeps the text off the icon, on whichever side it is.
        open_->setText(u' ' + l10n.t(QStringLiteral("Open in a new window")));
        open_->adjustSize();
        placeOpenButton();
    }
}

// Puts the button in the bottom corner at the end of the reading direction, 24 from both edges. On
// a page of 1200 by 800 a button of 240 by 56 goes to x = 1200 - 240 - 24 = 936 and y = 800 - 56 -
// 24 = 720; right to left, x is 24. It is hidden on the prompt.
void CustomerDisplayScreen::placeOpenButton()
{
    if (!open_)
        return;
    open_->setVisible(!showsPairPrompt());
    // The size has to be settled before width() and height() are used below.
    open_->adjustSize();
    const int margin = 24;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - open_->width() - margin;
    open_->move(x, height() - open_->height() - margin);
    open_->raise();
}

void CustomerDisplayScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOpenButton();
}

void CustomerDisplayScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFullScreen(true);
}

void CustomerDisplayScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setFullScreen(false);
}

// The service offers a toggle, not a set, so the current state is read first. If the window was
// already full when the screen was shown, enteredFullScreen_ stays false and hiding changes
// nothing. If someone left full screen in the meantime, hiding clears the flag without a toggle,
// which would otherwise switch it on again.
void CustomerDisplayScreen::setFullScreen(bool wanted)
{
    // Only a full screen this screen asked for is given back.
    const auto fullscreen = container_.notifier(fullscreenProvider);
    // While a toggle is still running its outcome is not settled, so the request is dropped and
    // the flag stays as it was.
    if (wanted == enteredFullScreen_ || fullscreen->busy())
        return;
    const bool isFull = container_.read(fullscreenProvider);
    if (wanted && isFull)
        return;
    enteredFullScreen_ = wanted;
    if (wanted != isFull)
        runDetached(fullscreen->toggle(), QStringLiteral("customer-display:fullscreen"));
}

// The members are initialised in the order of their declaration, so the container exists before
// the screen takes a reference to it. The open button is left out, as this already is the separate
// window.
CustomerDisplayApp::CustomerDisplayApp(QString cartToken, std::vector<state::Override> overrides, QWidget* parent)
    : QWidget(parent),
      container_(std::make_unique<state::Container>(std::move(overrides))),
      overlays_(new OverlayHost(this)),
      screen_(new CustomerDisplayScreen(*container_, std::move(cartToken), false))
{
    setObjectName(QStringLiteral("customer_display_app"));
    setWindowTitle(QStringLiteral("Tillora"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(overlays_);
    overlays_->setPage(screen_);
    tilloraNavigatorKey.bind(overlays_, overlays_);
    tilloraMessengerKey.bind(overlays_->notices(), overlays_->notices());
    language_ = bindLanguage(*container_, this);
}

// The language binding and the two global keys are released while the objects they refer to still
// exist; the unbind calls need overlays_ and its notices.
CustomerDisplayApp::~CustomerDisplayApp()
{
    language_ = {};
    tilloraNavigatorKey.unbind(overlays_);
    tilloraMessengerKey.unbind(overlays_->notices());
    // The screen watches the container: it goes first.
    delete overlays_;
    container_.reset();
}

}  // namespace tillora
