/*
 * Signs a user in with a password or with the PIN of a saved account, and lets saved accounts be
 * removed and the restaurant be changed. refresh() is the hub: it derives the stage from the saved
 * users, selected_ and addingAccount_, then writes the state to the widgets, so handlers change
 * fields and call it. Watched providers, resizing, showing and language changes lead there too.
 * Password sign-in, PIN check and removal run as detached coroutines that hold weak handles to the
 * screen and the container, because either may be gone after an await. busy_ and verifying_ keep a
 * second sign-in of the same kind from starting.
 */
#include "ui/screens/login_screen.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "async/next_turn.h"
#include "data/auth_identifier.h"
#include "data/branch_store.h"
#include "data/lock_pin.h"
#include "data/settings/settings_api.h"
#include "data/sign_in.h"
#include "data/saved_users_notifier.h"
#include "data/sync/auth_token.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/tenant_store.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/account_card.h"
#include "ui/widgets/boxed_notice.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/language_toggle.h"
#include "ui/widgets/pin_dots.h"
#include "ui/widgets/pin_keyboard_listener.h"
#include "ui/widgets/pos_keypad.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/quick_pin_dialog.h"
#include "ui/widgets/tenant_logo.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// The fourth digit starts the check by itself; Enter with fewer digits gives a message instead.
constexpr int kPinLength = 4;
const QColor kErrorRed = QColor::fromRgb(0xB4, 0x2A, 0x2A);

// Gives the #rrggbb form for style sheets; any alpha in the colour is left out.
QString css(QRgb argb)
{
    return colors::color(argb).name(QColor::HexRgb);
}

// A free coroutine with the pointer as its parameter, so its frame owns a copy for as long as the
// dialog is open. A capturing lambda written as a coroutine would lose its captures once the
// lambda object died. If the overlay host is already gone when the sign-in asks, the answer is no
// PIN.
QCoro::Task<std::optional<QString>> askQuickPinOn(QPointer<OverlayHost> overlays)
{
    if (!overlays)
        co_return std::nullopt;
    const std::optional<QString> pin = co_await overlays->showDialog(new QuickPinDialog);
    co_return pin;
}

BoxedNotice::Look offlineLook()
{
    return {QStringLiteral("cloud-off"), QColor::fromRgb(0x8A, 0x53, 0x00), QColor::fromRgb(0xFF, 0xF3, 0xD6),
        QColor::fromRgb(0xF5, 0xA8, 0x00)};
}

QLineEdit* field(const char* name, const char* icon)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(48);
    edit->addAction(assetIcon(QString::fromLatin1(icon)), QLineEdit::LeadingPosition);
    return edit;
}

QPushButton* secondaryAction(const char* name)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setIconSize(QSize(18, 18));
    return button;
}

// The PIN stage page: Enter (main or numpad) verifies; the keyboard listener
// inside lets it through.
class PinStagePage : public QWidget {
public:
    explicit PinStagePage(std::function<void()> onEnter) : onEnter_(std::move(onEnter)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt offers a key that the focused child ignored to its parent, which is how Enter gets
        // here from the listener. Other keys go on to the base class.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onEnter_();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onEnter_;
};

}  // namespace

LoginScreen::LoginScreen(state::Container& container, OverlayHost& overlays, QWidget* parent)
    : QWidget(parent), container_(container), overlays_(&overlays)
{
    setObjectName(QStringLiteral("login_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("login_column"));
    column->setMaximumWidth(480);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // Header: logo, wordmark, restaurant selector.
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    logo_ = new TenantLogo;
    header->addWidget(logo_, 0, Qt::AlignHCenter);
    wordmark_ = new QLabel;
    wordmark_->setObjectName(QStringLiteral("login_wordmark"));
    wordmark_->setLayoutDirection(Qt::LeftToRight);
    wordmark_->setTextFormat(Qt::RichText);
    wordmark_->setText(QStringLiteral("<span style=\"font-weight:700;\">Tilo</span><span style=\"font-weight:400;\">POS</span>"));
    header->addWidget(wordmark_, 0, Qt::AlignHCenter);
    restaurant_ = new QPushButton;
    restaurant_->setObjectName(QStringLiteral("login_restaurant"));
    restaurant_->setCursor(Qt::PointingHandCursor);
    // The focus border is one pixel thicker and the side padding one pixel smaller, 34 + 1 against
    // 33 + 2, so the label does not shift and the width stays the same when focus arrives.
    restaurant_->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; min-height: 40px;"
        " padding: 0 34px; font-weight: 600; }"
        " QPushButton:hover { border-color: %4; background: %1; }"
        " QPushButton:focus { border: 2px solid %4; padding: 0 33px; }"
        " QPushButton:disabled { color: rgba(14, 16, 48, 0.38); background: %1; }")
                                   .arg(css(colors::white), css(colors::ink), css(colors::outlineVariant),
                                       css(colors::primary)));
    restaurant_->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("storefront")), 18, colors::color(colors::ink), 2.0)));
    restaurant_->setIconSize(QSize(18, 18));
    auto* chevron = new QLabel(restaurant_);
    chevron->setObjectName(QStringLiteral("login_restaurant_chevron"));
    chevron->setPixmap(tintedIcon(assetIcon(QStringLiteral("unfold")), 16, colors::color(colors::muted), 2.0));
    // Clicks on the chevron must fall through to the button beneath it.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* selectorRow = new QHBoxLayout(restaurant_);
    selectorRow->setContentsMargins(0, 0, 10, 0);
    selectorRow->addStretch(1);
    selectorRow->addWidget(chevron);
    connect(restaurant_, &QPushButton::clicked, this, [this] {
        if (!locked())
            changeRestaurant();
    });
    header->addWidget(restaurant_, 0, Qt::AlignHCenter);
    layout->addLayout(header);

    offlineNotice_ = new BoxedNotice(offlineLook());
    offlineNotice_->setObjectName(QStringLiteral("login_offline_notice"));
    layout->addWidget(offlineNotice_);

    // The panel with the stage under its title.
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("login_panel"));
    panel->setProperty("tilloraRole", QStringLiteral("card"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 22, 24, 24);
    panelLayout->setSpacing(16);
    sectionTitle_ = new QLabel;
    sectionTitle_->setObjectName(QStringLiteral("login_section_title"));
    sectionTitle_->setAlignment(Qt::AlignCenter);
    sectionTitle_->setWordWrap(true);
    panelLayout->addWidget(sectionTitle_);
    stages_ = new QWidget;
    stagesLayout_ = new QVBoxLayout(stages_);
    stagesLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(stages_);
    // The three builders add their pages to stagesLayout_, so it has to exist before they run. All
    // three pages live side by side for the life of the screen, and refresh() shows one of them.
    buildPasswordStage();
    buildAccountStage();
    buildPinStage();
    layout->addWidget(panel);

    // Secondary actions.
    auto* actionsHolder = new QWidget;
    actions_ = new QBoxLayout(QBoxLayout::LeftToRight, actionsHolder);
    actions_->setContentsMargins(0, 0, 0, 0);
    firstAction_ = secondaryAction("login_first_action");
    changeRestaurant_ = secondaryAction("login_change_restaurant");
    changeRestaurant_->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("swap")), 18, colors::color(colors::ink), 2.0)));
    actions_->addWidget(firstAction_, 1);
    actions_->addWidget(changeRestaurant_, 1);
    // One button serves two moves. On the account list it opens the password form for an account
    // that is not saved; on the PIN or password stage it drops the selection and returns to the
    // list.
    connect(firstAction_, &QPushButton::clicked, this, [this] {
        if (stage_ == Stage::accounts)
            addingAccount_ = true;
        else
            backToAccounts();
        refresh();
    });
    connect(changeRestaurant_, &QPushButton::clicked, this, &LoginScreen::changeRestaurant);
    layout->addWidget(actionsHolder);

    // Language bar.
    auto* languageBox = new QFrame;
    languageBox->setObjectName(QStringLiteral("login_language_bar"));
    languageBox->setStyleSheet(QStringLiteral("#login_language_bar { background: %1; border: 1px solid %2; border-radius: 22px; }")
                                   .arg(css(colors::white), css(colors::outlineVariant)));
    auto* languageRow = new QHBoxLayout(languageBox);
    languageRow->setContentsMargins(6, 0, 6, 0);
    languageRow->addWidget(new LanguageToggle(container_));
    layout->addWidget(languageBox, 0, Qt::AlignHCenter);

    auto* scroll = centredColumn(column, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The callback ignores the values it is handed, since refresh() reads the providers itself.
    // The subscriptions are stored in the screen because the callbacks capture it.
    const auto watch = [this](const auto& provider) {
        subscriptions_.push_back(container_.listen(provider, [this](const auto&, const auto&) { refresh(); }));
    };
    watch(tenantSlugProvider);
    watch(savedUsersProvider);
    watch(manualOfflineProvider);
    watch(connectivityStreamProvider);
    watch(appSettingsProvider);
    // Must follow the builders: it writes to widgets of all stages and then calls refresh(), which
    // gives the screen its first stage.
    retranslate();
}

void LoginScreen::buildPasswordStage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("login_password_stage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    identifier_ = field("login_identifier", "person");
    identifier_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    password_ = field("login_password", "lock");
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    column->addWidget(identifier_);
    column->addWidget(password_);
    // Enter walks through the form: from the identifier to the password, and from there to the
    // sign-in.
    connect(identifier_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(); });
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            startSubmit();
    });

    errorRow_ = new QWidget;
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(8);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(tintedIcon(assetIcon(QStringLiteral("error")), 18, kErrorRed, 2.0));
    errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("login_error"));
    errorLabel_->setWordWrap(true);
    errorLine->addWidget(errorLabel_, 1);
    column->addWidget(errorRow_);

    signIn_ = new QPushButton;
    signIn_->setObjectName(QStringLiteral("login_submit"));
    signIn_->setMinimumHeight(54);
    auto* content = new QHBoxLayout(signIn_);
    content->setContentsMargins(16, 0, 16, 0);
    content->setSpacing(10);
    content->addStretch(1);
    signInRing_ = new ProgressRing(Qt::white, 18, 2.2);
    signInLabel_ = new QLabel;
    signInLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->addWidget(signInRing_);
    content->addWidget(signInLabel_);
    content->addStretch(1);
    connect(signIn_, &QPushButton::clicked, this, &LoginScreen::startSubmit);
    column->addWidget(signIn_);
    stagesLayout_->addWidget(page);
    passwordPage_ = page;
}

// The grid starts empty; rebuildAccountCards() fills it when refresh() reaches the account stage.
void LoginScreen::buildAccountStage()
{
    accountArea_ = new QWidget;
    accountArea_->setObjectName(QStringLiteral("login_account_stage"));
    accountGrid_ = new QGridLayout(accountArea_);
    accountGrid_->setContentsMargins(0, 0, 0, 0);
    accountGrid_->setSpacing(12);
    stagesLayout_->addWidget(accountArea_);
}

void LoginScreen::buildPinStage()
{
    auto* page = new PinStagePage([this] { startVerifyPin(); });
    page->setObjectName(QStringLiteral("login_pin_stage"));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    pinCardSlot_ = new QVBoxLayout;
    column->addLayout(pinCardSlot_);
    auto* enterTitle = new QLabel;
    // refresh() finds this label by its object name to set its text, so a rename has to be made in
    // both places or the title stays blank.
    enterTitle->setObjectName(QStringLiteral("login_pin_title"));
    enterTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(enterTitle);
    pinDots_ = new PinDots(PinDots::signIn());
    column->addWidget(pinDots_, 0, Qt::AlignHCenter);
    pinStatus_ = new QWidget;
    pinStatus_->setObjectName(QStringLiteral("login_pin_status"));
    // The fixed height keeps the keypad from jumping when the ring or a message appears above it.
    pinStatus_->setFixedHeight(24);
    auto* status = new QHBoxLayout(pinStatus_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    status->addStretch(1);
    pinRing_ = new ProgressRing(colors::color(colors::primary), 16, 2);
    pinStatusIcon_ = new QLabel;
    pinStatusIcon_->setPixmap(tintedIcon(assetIcon(QStringLiteral("error")), 18, kErrorRed, 2.0));
    pinStatusText_ = new QLabel;
    pinStatusText_->setObjectName(QStringLiteral("login_pin_message"));
    status->addWidget(pinRing_);
    status->addWidget(pinStatusIcon_);
    status->addWidget(pinStatusText_);
    status->addStretch(1);
    column->addWidget(pinStatus_);
    keypad_ = new PosKeypad([this](const QString& d) { onPinDigit(d); }, [this] { onPinBackspace(); },
        [this] { startVerifyPin(); });
    // The keypad takes ownership of the effect, and refresh() casts the keypad's effect back to
    // this type. Putting another kind of effect on the keypad would break that cast.
    auto* fade = new QGraphicsOpacityEffect(keypad_);
    fade->setOpacity(1.0);
    keypad_->setGraphicsEffect(fade);
    keypadFade_ = new QVariantAnimation(this);
    keypadFade_->setDuration(140);
    connect(keypadFade_, &QVariantAnimation::valueChanged, fade,
        [fade](const QVariant& v) { fade->setOpacity(v.toDouble()); });
    column->addWidget(keypad_);

    // Enter is left without a handler here so that it travels up to PinStagePage, which starts the
    // check.
    auto* listener = new PinKeyboardListener([this](const QString& d) { onPinDigit(d); }, [this] { onPinBackspace(); },
        {}, inner);
    // refresh() looks this name up to hand over the keyboard focus and uses the result without a
    // null check, so the two must stay the same.
    listener->setObjectName(QStringLiteral("login_pin_keyboard"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(listener);
    pinPage_ = page;
    stagesLayout_->addWidget(page);
}

QList<SavedUser> LoginScreen::accounts() const
{
    return container_.read(savedUsersProvider);
}

// Looks the selection up in the saved list again instead of trusting selected_. If the account has
// been removed meanwhile, there is no match, and refresh() falls back to the list or the password
// form.
std::optional<SavedUser> LoginScreen::pinAccount() const
{
    if (!selected_ || addingAccount_)
        return std::nullopt;
    for (const SavedUser& user : accounts()) {
        if (user.identifier == selected_->identifier)
            return user;
    }
    return std::nullopt;
}

// Manual offline wins over the measured connection. While the connectivity stream has no value,
// the till counts as online, so the notice does not flash up at start.
bool LoginScreen::offline() const
{
    if (container_.read(manualOfflineProvider))
        return true;
    const auto link = container_.read(connectivityStreamProvider);
    const bool* online = link.valueOrNull();
    return online && !*online;
}

void LoginScreen::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    const QList<SavedUser> saved = accounts();
    // With two saved users and none selected the stage is accounts; selecting one makes it pin;
    // setting addingAccount_ makes it password, as does an empty saved list whatever else is set.
    const bool accountMode = !saved.isEmpty() && !addingAccount_;
    const std::optional<SavedUser> active = accountMode ? pinAccount() : std::nullopt;
    const Stage stage = active ? Stage::pin : (accountMode ? Stage::accounts : Stage::password);
    // Focus moves only on a change of stage. Without this, each keystroke or provider update would
    // pull the focus back.
    const bool stageChanged = stage != stage_;
    stage_ = stage;

    const auto code = container_.read(tenantSlugProvider);
    restaurant_->setText(code && !code->isEmpty() ? *code : QStringLiteral("—"));
    restaurant_->setToolTip(l10n.t(QStringLiteral("Change restaurant")));
    restaurant_->setEnabled(!locked());
    offlineNotice_->setVisible(offline());
    logo_->showFor(container_.read(appSettingsProvider).dataOrNull());

    switch (stage_) {
    case Stage::password:
        sectionTitle_->setText(l10n.t(QStringLiteral("Sign in with a password")));
        break;
    case Stage::accounts:
        sectionTitle_->setText(l10n.t(QStringLiteral("Choose your account")));
        rebuildAccountCards();
        break;
    case Stage::pin:
        // The PIN page has a title of its own, so the shared one is emptied and hidden.
        sectionTitle_->clear();
        break;
    }
    passwordPage_->setVisible(stage_ == Stage::password);
    accountArea_->setVisible(stage_ == Stage::accounts);
    pinPage_->setVisible(stage_ == Stage::pin);
    sectionTitle_->setVisible(stage_ != Stage::pin);

    // Password stage.
    identifier_->setEnabled(!busy_);
    password_->setEnabled(!busy_);
    errorRow_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
    signIn_->setEnabled(!busy_);
    signInRing_->setVisible(busy_);
    signInLabel_->setText(l10n.t(busy_ ? QStringLiteral("Signing in…") : QStringLiteral("Sign in")));
    TilloraType::brand(15, {.color = Qt::white, .weight = 600}).applyTo(signInLabel_);
    showBusyLook(signIn_, busy_);

    // PIN stage.
    if (active) {
        // The card is replaced only when another account is active, not on each digit that causes
        // a refresh.
        if (pinCardFor_ != active->identifier) {
            // takeAt() hands over the layout item but not the widget, which still belongs to its
            // parent, so both are deleted here.
            while (auto* item = pinCardSlot_->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            pinCardSlot_->addWidget(new AccountCard(active->identifier, true, {}, {}, false));
            pinCardFor_ = active->identifier;
        }
        pinDots_->setFilled(pin_.size());
        pinRing_->setVisible(verifying_);
        pinStatusIcon_->setVisible(!verifying_ && pinMessage_.has_value());
        if (verifying_) {
            pinStatusText_->setText(l10n.t(QStringLiteral("Signing in…")));
            TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(pinStatusText_);
        } else {
            pinStatusText_->setText(pinMessage_.value_or(QString()));
            TilloraType::text({.color = kErrorRed, .size = 13, .weight = 700}).applyTo(pinStatusText_);
        }
        // The keypad's Enter works from the first digit on. With one to three digits verifyPin()
        // answers with a hint and keeps what was typed.
        keypad_->setEnterEnabled(!pin_.isEmpty() && !verifying_);
        keypad_->setEnabled(!verifying_);
        keypad_->setCompact(compact());
        const double target = verifying_ ? 0.45 : 1.0;
        // Leaves a fade alone that is already running to the wanted value; otherwise repeated
        // refreshes would restart it. If a check fails while the keypad is at, say, 0.6 on its way
        // to 0.45, the end value differs from 1.0, so it turns round from 0.6 without a jump.
        if (keypadFade_->endValue().toDouble() != target || keypadFade_->state() != QAbstractAnimation::Running) {
            auto* effect = static_cast<QGraphicsOpacityEffect*>(keypad_->graphicsEffect());
            if (!qFuzzyCompare(effect->opacity(), target)) {
                keypadFade_->stop();
                keypadFade_->setStartValue(effect->opacity());
                keypadFade_->setEndValue(target);
                keypadFade_->start();
            }
        }
        if (auto* title = pinPage_->findChild<QLabel*>(QStringLiteral("login_pin_title"))) {
            title->setText(l10n.t(QStringLiteral("Enter your PIN")));
            TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title);
        }
    }
    // Key presses reach the listener only while it or a child has focus, so typing the PIN works
    // at once after an account is picked.
    if (stageChanged && stage_ == Stage::pin)
        pinPage_->findChild<QWidget*>(QStringLiteral("login_pin_keyboard"))->setFocus(Qt::OtherFocusReason);
    // Before the screen is visible this is skipped; showEvent() sets the focus then.
    if (stageChanged && stage_ == Stage::password && isVisible())
        identifier_->setFocus(Qt::OtherFocusReason);

    // Secondary actions.
    const bool hasFirst = stage_ != Stage::password || !saved.isEmpty();
    firstAction_->setVisible(hasFirst);
    if (stage_ == Stage::accounts) {
        firstAction_->setText(l10n.t(QStringLiteral("Use another account")));
        firstAction_->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("person-add")), 18, colors::color(colors::ink), 2.0)));
    } else {
        firstAction_->setText(l10n.t(stage_ == Stage::pin ? QStringLiteral("Use another account")
                                                          : QStringLiteral("Back to saved accounts")));
        firstAction_->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("people")), 18, colors::color(colors::ink), 2.0)));
    }
    changeRestaurant_->setText(l10n.t(QStringLiteral("Change restaurant")));
    firstAction_->setEnabled(!locked());
    changeRestaurant_->setEnabled(!locked());
    // Side by side from 340 wide, and only when both labels fit.
    const int room = qMin(width() - 32, 480);
    const int widest = qMax(firstAction_->sizeHint().width(), changeRestaurant_->sizeHint().width());
    // Both buttons get equal width, so the wider label counts twice, plus the gap of 12. In a
    // window 400 wide the room is 368: a widest hint of 170 needs 352 and fits, 180 needs 372 and
    // the buttons are stacked.
    const bool fits = 2 * widest + 12 <= room;
    const bool sideBySide = hasFirst && room >= 340 && fits;
    actions_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    actions_->setSpacing(sideBySide ? 12 : 10);
    if (layoutDirection() == Qt::RightToLeft && sideBySide)
        actions_->setDirection(QBoxLayout::LeftToRight);  // a box layout mirrors itself in right-to-left
}

// Brings the cards in line with the saved list. It keeps the present cards when neither the
// identifiers, their order nor the layout has changed. Clearing shownCards_ elsewhere forces a
// rebuild, since the account stage has at least one identifier to compare with it.
void LoginScreen::rebuildAccountCards()
{
    const QList<SavedUser> saved = accounts();
    // A single account stays a full-width row even where two tiles would fit.
    const bool tiles = saved.size() > 1 && accountArea_->width() >= 380;
    QStringList ids;
    for (const SavedUser& user : saved)
        ids << user.identifier;
    if (ids == shownCards_ && tiles == shownAsTiles_)
        return;
    shownCards_ = ids;
    shownAsTiles_ = tiles;
    // Both the item and its card are deleted, as a layout does not own the widgets in it.
    while (auto* item = accountGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const SavedUser& user : saved) {
        // The callbacks keep their own copy of the user, so they do not depend on this local list
        // after the method returns.
        auto* card = new AccountCard(user.identifier, false, [this, user] { selectAccount(user); },
            [this, user] {
                runDetached(forget(QPointer<LoginScreen>(this), container_.weak(), overlays_, user),
                    QStringLiteral("forget-account"));
            },
            tiles);
        if (tiles)
            accountGrid_->addWidget(card, index / 2, index % 2);
        else
            accountGrid_->addWidget(card, index, 0);
        ++index;
    }
}

// Digits and messages are reset along with the selection, so nothing typed for one account is
// carried over to another.
void LoginScreen::selectAccount(const SavedUser& account)
{
    selected_ = account;
    pin_.clear();
    pinMessage_.reset();
    verifying_ = false;
    refresh();
}

// Changes the fields only; the caller has to call refresh() for the stage to follow. Emptying
// shownCards_ makes that refresh build new cards.
void LoginScreen::backToAccounts()
{
    selected_.reset();
    pin_.clear();
    pinMessage_.reset();
    addingAccount_ = false;
    shownCards_.clear();
}

void LoginScreen::onPinDigit(const QString& digit)
{
    // Digits are ignored during a check, which reads pin_ after a turn of the event loop.
    if (verifying_ || !selected_ || pin_.size() >= kPinLength)
        return;
    pin_ += digit;
    pinMessage_.reset();
    refresh();
    // Starts after the refresh, so the fourth dot is already set as filled when the check begins.
    if (pin_.size() == kPinLength)
        startVerifyPin();
}

void LoginScreen::onPinBackspace()
{
    // Trimming is refused during a check for the same reason as typing.
    if (verifying_ || pin_.isEmpty())
        return;
    pin_.chop(1);
    refresh();
}

// Reached from the fourth digit, the keypad's Enter and the Enter key. The checks are in
// verifyPin(), so these callers need none.
void LoginScreen::startVerifyPin()
{
    runDetached(verifyPin(QPointer<LoginScreen>(this), container_.weak()), QStringLiteral("pin-sign-in"));
}

// Works through self and container and not through members directly, because the task can outlive
// the screen. The handles are parameters, so the coroutine frame holds its own copies.
QCoro::Task<> LoginScreen::verifyPin(QPointer<LoginScreen> self, state::WeakContainer container)
{
    if (!self || !self->selected_ || self->verifying_)
        co_return;
    // A short PIN is not sent to the check and is not cleared: after 12 and Enter the hint appears
    // and the user can go on typing 34.
    if (self->pin_.size() < kPinLength) {
        self->pinMessage_ = l10nOf(self).t(QStringLiteral("Enter your 4-digit PIN"));
        self->refresh();
        co_return;
    }
    self->verifying_ = true;
    self->refresh();
    // One turn of the event loop so "Signing in…" is drawn before the key
    // derivation holds the UI thread.
    co_await nextTurn();
    // The turn just awaited may have run events that closed the screen or ended the container.
    if (!self || !container)
        co_return;
    // Verifying stays set after a right PIN: the root is about to replace this screen.
    if (signInWithSavedAccount(*container, *self->selected_, self->pin_))
        co_return;
    // Checked once more, since the sign-in attempt itself may have led to the screen being
    // destroyed.
    if (!self)
        co_return;
    // No haptic engine on a desktop till: the message says it.
    self->verifying_ = false;
    self->pinMessage_ = l10nOf(self).t(QStringLiteral("Incorrect PIN"));
    // A wrong PIN is emptied so that the next digit starts a new one; with four digits still in
    // pin_, onPinDigit() would refuse further input.
    self->pin_.clear();
    self->refresh();
}

void LoginScreen::startSubmit()
{
    // A second click or Enter during a sign-in starts no second task; submit() repeats the check
    // for itself.
    if (busy_)
        return;
    runDetached(submit(QPointer<LoginScreen>(this), container_.weak(), overlays_), QStringLiteral("password-sign-in"));
}

// Runs one password sign-in. busy_ is set before the first await, which closes the gap for another
// start, and cleared at the end if the screen still exists. No failure text means success.
QCoro::Task<> LoginScreen::submit(QPointer<LoginScreen> self, state::WeakContainer container, QPointer<OverlayHost> overlays)
{
    if (!self || self->busy_)
        co_return;
    self->busy_ = true;
    self->error_.reset();
    self->refresh();
    // Both texts are copied out before the wait, as the fields may not outlive it. Blanks round
    // the identifier are cut, but the password is passed as typed, since a blank can be part of
    // it.
    const QString identifier = self->identifier_->text().trimmed();
    const QString password = self->password_->text();
    // Captures the overlay host weakly, so a question for a quick PIN that comes after the host
    // has gone finds a null pointer.
    const auto askQuickPin = [overlays]() { return askQuickPinOn(overlays); };
    // The call's task is held until a later turn: ending it while its frame is
    // still in its final step runs its parameters' destructors twice (GCC 12).
    QCoro::Task<std::optional<QString>> signIn =
        signInWithPassword(container, identifier, password, askQuickPin, [self] { return !self.isNull(); });
    const std::optional<QString> failure = co_await signIn;
    co_await nextTurn();
    // After a successful sign-in the screen may well be gone, and then there is nothing left to
    // reset.
    if (!self)
        co_return;
    // "Invalid credentials" is ours to translate; a cloud message passes as it is.
    if (failure)
        self->error_ = l10nOf(self).t(*failure);
    self->busy_ = false;
    self->refresh();
}

// Asks first, then removes the account from the saved users. It takes the account by value because
// the card that started it can be deleted while the dialog is open.
QCoro::Task<> LoginScreen::forget(QPointer<LoginScreen> self, state::WeakContainer container,
    QPointer<OverlayHost> overlays, SavedUser account)
{
    if (!self || !overlays)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    QCoro::Task<bool> question = confirm(*overlays,
        {.title = l10n.t(QStringLiteral("Remove this account?")),
            .message = l10n.t(QStringLiteral("You will need the internet and a password to add it back.")),
            .cancel = l10n.t(QStringLiteral("Cancel")),
            .confirm = l10n.t(QStringLiteral("Remove")),
            .objectName = QStringLiteral("forget_account_dialog")});
    const bool remove = co_await question;
    co_await nextTurn();  // see submit
    // The handles are checked again because the dialog can stay open for any length of time. A
    // refusal leaves everything as it was.
    if (!remove || !self || !container)
        co_return;
    // Drops the selection before the removal, so that no half-typed PIN remains for an account
    // that is about to go.
    if (self->selected_ && self->selected_->identifier == account.identifier)
        self->backToAccounts();
    // Saved users are removed under the restaurant's code. Without a code no removal is made, and
    // only the refresh below runs.
    const auto code = container->read(tenantSlugProvider);
    if (code)
        co_await container->notifier(savedUsersProvider)->remove(*code, account.identifier);
    // The removal is awaited, so the screen can have closed in the meantime.
    if (self)
        self->refresh();
}

void LoginScreen::changeRestaurant()
{
    // The branch is cleared before the restaurant, so code that reacts to the change of restaurant
    // does not find a branch picked under the old one.
    container_.notifier(selectedBranchProvider)->clear();
    container_.notifier(tenantSlugProvider)->changeRestaurant();
}

// Sets the texts and fonts that do not depend on the stage and leaves the rest to refresh(). It
// runs at construction, on show and on a change of locale.
void LoginScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    TilloraType::brand(24, {.color = colors::color(colors::ink)}).applyTo(wordmark_);
    TilloraType::brand(20, {.color = colors::color(colors::ink), .weight = 600}).applyTo(sectionTitle_);
    identifier_->setPlaceholderText(l10n.t(QStringLiteral("Email or username")));
    password_->setPlaceholderText(l10n.t(QStringLiteral("Password")));
    TilloraType::text({.color = kErrorRed, .size = 13, .weight = 500}).applyTo(errorLabel_);
    offlineNotice_->setTexts(l10n.t(QStringLiteral("You are offline")), l10n.t(QStringLiteral("You can still sign in with your PIN.")));
    keypad_->setTooltips(l10n.t(QStringLiteral("Enter Tillora")), l10n.t(QStringLiteral("Backspace")));
    if (pinMessage_)
        pinMessage_ = pin_.isEmpty() ? l10n.t(QStringLiteral("Incorrect PIN")) : l10n.t(QStringLiteral("Enter your 4-digit PIN"));
    // The identifiers are the same after a change of language, so without this the cards built
    // under the old one would be kept.
    shownCards_.clear();
    refresh();
}

void LoginScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Forces new cards for the new width, while refresh() also decides again how to place the two
    // buttons and whether the keypad is compact.
    shownCards_.clear();
    refresh();
}

void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    retranslate();
    // Done here even when the stage has not changed, because refresh() moves the focus only on a
    // change of stage.
    if (stage_ == Stage::password)
        identifier_->setFocus(Qt::OtherFocusReason);
}

}  // namespace tillora
