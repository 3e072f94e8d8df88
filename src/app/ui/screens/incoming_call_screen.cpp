/*
 * Shows a ringing call as a card over the darkened window, with two pages in one stack: the call
 * view and a new-customer form. What is on view follows from busy_, formShown_, pendingType_ and
 * error_; code that changes them then calls refresh, which rewrites the widgets. chooseOrderType
 * either runs finish directly or opens the form, whose button leads through createAndStart and
 * createThenFinish into the same finish. Both coroutines are static and hold the screen by
 * QPointer, because it can be deleted while they wait for the register.
 */
#include "ui/screens/incoming_call_screen.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/app_keys.h"
#include "data/call/go_to_pos.h"
#include "data/call/match_call_customer.h"
#include "data/notice.h"
#include "data/pos/pos_controller.h"
#include "data/remote/failure_text.h"
#include "ui/cart/cart_controller.h"
#include "ui/formatting.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kCardMaxWidth = 460;

// The reference points into the static table of callOrderTypes, so it stays valid after the call.
// The fallback is the table's first row: refresh relies on it while pendingType_ is still unset,
// when an empty id gives the create button delivery's label.
const CallOrderType& orderTypeOf(const QString& id)
{
    const auto& types = callOrderTypes();
    for (const auto& type : types) {
        if (id == QLatin1String(type.id))
            return type;
    }
    // An id the table does not know reads as delivery.
    return types.front();
}

// The row comes back without a parent; the layout it is added to takes it over, and the row in
// turn owns the icon and the text. Callers hide the whole row rather than the label, so that no
// lone icon stays behind. The icon is aligned to the top to stay beside the first line when the
// text wraps.
QWidget* iconRow(char16_t glyph, QLabel* text, const QColor& color)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(glyphLabel(glyph, 18, color), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

QLabel* plainLabel(QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    // Names, numbers and addresses come from the phone and the cloud.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A phone number reads left to right, also in an Arabic window ("+962 …"
// keeps its plus in front): the widget's direction, and the text isolated.
void leftToRight(QWidget* widget)
{
    widget->setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

// The order of the rows matters twice: the first is orderTypeOf's fallback, and refresh pairs row
// i with typeButtons_[i]. The last value of a row decides whether an unknown caller must fill in
// the form before the order starts.
const std::vector<CallOrderType>& callOrderTypes()
{
    static const std::vector<CallOrderType> types{
        {"delivery", "Delivery", glyphs::deliveryDining, true},
        {"pick_up", "Pickup", glyphs::shoppingBag, true},
        {"dine_in", "Dine-in", glyphs::restaurant, false},
    };
    return types;
}

IncomingCallScreen::IncomingCallScreen(state::Container& container, IncomingCall call, QWidget* parent)
    : QWidget(parent), container_(container), call_(std::move(call))
{
    setObjectName(QStringLiteral("incoming_call"));
    // The whole window darkened at 60 % under the card.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    QPalette scrim = palette();
    // An alpha of 153 out of 255 is the 60 %. The style sheet below repeats the same colour, so
    // the two must change together.
    scrim.setColor(QPalette::Window, QColor(0, 0, 0, 153));
    setPalette(scrim);
    // Both rules select by object name, which keeps the dark background and the rounded white card
    // from spreading to the child widgets.
    setStyleSheet(QStringLiteral("#incoming_call { background: rgba(0, 0, 0, 153); }"
                                 " #incoming_call_card { background: white; border-radius: 20px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("incoming_call_card"));
    card->setMaximumWidth(kCardMaxWidth);
    // Taking the smaller of the two keeps the minimum from passing the maximum if the constant is
    // ever lowered below 360; with 460 it gives 360.
    card->setMinimumWidth(std::min(kCardMaxWidth, 360));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 20);
    views_ = new QStackedWidget;
    auto* callView = new QWidget;
    auto* callLayout = new QVBoxLayout(callView);
    callLayout->setContentsMargins(0, 0, 0, 0);
    buildCallView(callLayout);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    buildForm(formLayout);
    // The order of these two calls sets the page numbers refresh uses: 0 is the call view, 1 the
    // form.
    views_->addWidget(callView);
    views_->addWidget(form);
    cardLayout->addWidget(views_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch of 100 against 1 on each side lets the card take nearly all the width until its
    // maximum stops it. In a 600 px window the margins leave 552, the card stops at 460, and about
    // 46 remain on either side, which centres it.
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    // The register's customers may arrive after the call.
    if (container_.exists(posControllerProvider)) {
        subscriptions_.push_back(container_.listen(
            posControllerProvider, [this](const auto*, const auto&) { refresh(); }));
    }
    // Must come after both build methods, because refresh uses their widgets without checking the
    // pointers.
    refresh();
}

IncomingCallScreen::~IncomingCallScreen() = default;

// Creates the widgets with their fixed looks only; most of them get their text, and all their
// visibility, from refresh, so that a language change needs no rebuilding. The known-customer
// block and the unknown-caller row are both in the layout, and refresh shows one of them.
void IncomingCallScreen::buildCallView(QVBoxLayout* layout)
{
    layout->setSpacing(14);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    sourceIcon_ = new QLabel;
    title_ = plainLabel();
    title_->setObjectName(QStringLiteral("incoming_call_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    titleRow->addWidget(sourceIcon_);
    titleRow->addWidget(title_, 1);
    layout->addLayout(titleRow);

    phone_ = plainLabel();
    phone_->setObjectName(QStringLiteral("incoming_call_phone"));
    phone_->setAlignment(Qt::AlignCenter);
    leftToRight(phone_);
    TilloraType::brand(30, {.color = colors::color(colors::ink), .weight = 600}).applyTo(phone_);
    layout->addWidget(phone_);

    const QColor muted = colors::color(colors::muted);
    knownCustomer_ = new QWidget;
    auto* known = new QVBoxLayout(knownCustomer_);
    known->setContentsMargins(0, 0, 0, 0);
    known->setSpacing(6);
    customerName_ = plainLabel();
    customerName_->setObjectName(QStringLiteral("incoming_call_customer_name"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 17, .weight = 600}).applyTo(customerName_);
    known->addWidget(iconRow(glyphs::person, customerName_, colors::color(colors::primary)));
    customerPhone_ = plainLabel();
    customerPhone_->setObjectName(QStringLiteral("incoming_call_customer_phone"));
    leftToRight(customerPhone_);
    // Leading means left here because the label was just set to run left to right, so the number
    // stays beside its start also in a right-to-left window.
    customerPhone_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    customerPhoneRow_ = iconRow(glyphs::phone, customerPhone_, muted);
    known->addWidget(customerPhoneRow_);
    customerAddress_ = plainLabel();
    customerAddress_->setObjectName(QStringLiteral("incoming_call_customer_address"));
    customerAddressRow_ = iconRow(glyphs::locationOn, customerAddress_, muted);
    known->addWidget(customerAddressRow_);
    layout->addWidget(knownCustomer_);

    unknownText_ = plainLabel();
    unknownText_->setObjectName(QStringLiteral("incoming_call_unknown"));
    TilloraType::text({.color = muted, .size = 15}).applyTo(unknownText_);
    unknownCustomer_ = iconRow(glyphs::personAdd, unknownText_, muted);
    layout->addWidget(unknownCustomer_);

    startCaption_ = plainLabel();
    TilloraType::text({.color = muted, .size = 13, .weight = 600}).applyTo(startCaption_);
    layout->addWidget(startCaption_);
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& type : callOrderTypes()) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("incoming_call_type_") + QLatin1String(type.id));
        button->setIcon(glyphIcon(type.glyph, Qt::white));
        button->setMinimumHeight(44);
        // The handler captures its own copy of the id, not the loop's reference, and passes it to
        // the same public method that other callers use.
        const QString id = QLatin1String(type.id);
        connect(button, &QPushButton::clicked, this, [this, id] { chooseOrderType(id); });
        flow->addWidget(button);
        // Pushed in table order, which refresh depends on when it walks both lists with one index.
        typeButtons_.push_back(button);
    }
    layout->addWidget(buttons);

    dismiss_ = new QPushButton;
    dismiss_->setObjectName(QStringLiteral("incoming_call_dismiss"));
    dismiss_->setProperty("variant", QStringLiteral("danger"));
    dismiss_->setIcon(glyphIcon(glyphs::callEnd, Qt::white));
    dismiss_->setMinimumHeight(40);
    connect(dismiss_, &QPushButton::clicked, this, &IncomingCallScreen::dismiss);
    layout->addWidget(dismiss_);
}

void IncomingCallScreen::buildForm(QVBoxLayout* layout)
{
    layout->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("incoming_call_back"));
    back_->setAutoRaise(true);
    back_->setIconSize({22, 22});
    connect(back_, &QToolButton::clicked, this, &IncomingCallScreen::backToCall);
    formTitle_ = plainLabel();
    formTitle_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    titleRow->addWidget(back_);
    titleRow->addWidget(formTitle_, 1);
    layout->addLayout(titleRow);

    // Takes the member pointers by reference and fills them in, so one call creates a caption with
    // its input, adds both to the form and leaves them reachable for refresh and createThenFinish.
    auto field = [layout](QLabel*& label, QLineEdit*& edit, const char* name) {
        label = plainLabel();
        TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(label);
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumHeight(40);
        layout->addWidget(label);
        layout->addWidget(edit);
    };
    field(nameLabel_, name_, "incoming_call_name");
    field(phoneLabel_, formPhone_, "incoming_call_form_phone");
    formPhone_->setReadOnly(true);
    // Set once here and not in refresh: the call does not change during the screen's life, and the
    // field is read-only. createThenFinish takes the number from call_ rather than from this
    // field.
    formPhone_->setText(call_.phone);
    leftToRight(formPhone_);
    field(addressLabel_, address_, "incoming_call_address");
    connect(name_, &QLineEdit::returnPressed, this, &IncomingCallScreen::createAndStart);

    errorLine_ = plainLabel();
    errorLine_->setObjectName(QStringLiteral("incoming_call_error"));
    TilloraType::text({.color = colors::color(colors::error), .size = 13}).applyTo(errorLine_);
    layout->addWidget(errorLine_);

    auto* createRow = new QHBoxLayout;
    createRow->setContentsMargins(0, 6, 0, 0);
    create_ = new QPushButton;
    create_->setObjectName(QStringLiteral("incoming_call_create"));
    // Busy, it keeps its colour under the ring.
    create_->setProperty("busy", false);
    create_->setMinimumHeight(44);
    create_->setIcon(glyphIcon(glyphs::check, Qt::white));
    connect(create_, &QPushButton::clicked, this, &IncomingCallScreen::createAndStart);
    // The ring sits on the button in place of its icon while busy.
    createRing_ = new ProgressRing(Qt::white, 18, 2.2, create_);
    createRing_->hide();
    createRow->addWidget(create_);
    layout->addLayout(createRow);
}

// Customer data that came with the call wins over a match. Otherwise the lookup runs on every call
// instead of being stored, which is how a customer list that loads later is picked up. With no
// register controller, state or config yet, the match runs against an empty array.
std::optional<Json> IncomingCallScreen::shownCustomer() const
{
    if (call_.customer)
        return call_.customer;
    Json customers = Json::array();
    if (container_.exists(posControllerProvider)) {
        if (const PosState* state = container_.notifier(posControllerProvider)->current(); state && state->config)
            customers = jsonMember(*state->config, "customers");
    }
    return matchCallCustomer(customers, call_.phone);
}

QString IncomingCallScreen::label(const QString& typeId) const
{
    return l10nOf(this).t(QLatin1String(orderTypeOf(typeId).label));
}

// Rewrites every changing text, icon, visibility and enabled flag from the current state, so it
// can be called at any time after construction and as often as needed. It leaves the name and
// address inputs alone, so a refresh in the middle of typing loses nothing.
void IncomingCallScreen::refresh()
{
    const auto l10n = l10nOf(this);
    const bool whatsapp = call_.source == QLatin1String("whatsapp");
    sourceIcon_->setPixmap(glyphIcon(whatsapp ? glyphs::chat : glyphs::ringVolume, colors::color(colors::primary))
                               .pixmap(26, 26));
    title_->setText(l10n.t(whatsapp ? QStringLiteral("WhatsApp call") : QStringLiteral("Incoming call")));
    phone_->setText(call_.phone.isEmpty() ? l10n.t(QStringLiteral("Unknown number")) : isolatedLeftToRight(call_.phone));

    // Looked up once, so that the two blocks and the texts below agree on the same result.
    const std::optional<Json> customer = shownCustomer();
    knownCustomer_->setVisible(customer.has_value());
    unknownCustomer_->setVisible(!customer);
    if (customer) {
        customerName_->setText(jsonText(jsonMember(*customer, "name")));
        const QString phone = jsonText(jsonMember(*customer, "phone"));
        customerPhone_->setText(isolatedLeftToRight(phone));
        // The row goes with its icon when the customer has no number; the address below is treated
        // the same way.
        customerPhoneRow_->setVisible(!phone.isEmpty());
        const QString address = jsonText(jsonMember(*customer, "address"));
        customerAddress_->setText(address);
        customerAddressRow_->setVisible(!address.isEmpty());
    }
    unknownText_->setText(l10n.t(QStringLiteral("Unknown caller — a new customer will be created")));
    startCaption_->setText(l10n.t(QStringLiteral("Start order")));
    const auto& types = callOrderTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        typeButtons_[i]->setText(l10n.t(QLatin1String(types[i].label)));
        typeButtons_[i]->setEnabled(!busy_);
    }
    dismiss_->setText(l10n.t(QStringLiteral("Dismiss")));
    dismiss_->setEnabled(!busy_);

    back_->setIcon(glyphIcon(glyphs::arrowBack, colors::color(colors::ink), layoutDirection() == Qt::RightToLeft));
    back_->setEnabled(!busy_);
    formTitle_->setText(l10n.t(QStringLiteral("New customer")));
    nameLabel_->setText(l10n.t(QStringLiteral("Name")));
    phoneLabel_->setText(l10n.t(QStringLiteral("Phone")));
    addressLabel_->setText(l10n.t(QStringLiteral("Address")));
    // The line takes no space while there is no error, as it is hidden and not just emptied.
    errorLine_->setText(error_.value_or(QString()));
    errorLine_->setVisible(error_.has_value());
    // "&&": a lone "&" would mark a shortcut letter on a button.
    create_->setText(l10n.t(QStringLiteral("Create")) + QStringLiteral(" && ") + label(pendingType_.value_or(QString())));
    create_->setEnabled(!busy_);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; unpolish and polish force that. Doing it only on a real change spares the restyling
    // on ordinary refreshes.
    if (create_->property("busy").toBool() != busy_) {
        create_->setProperty("busy", busy_);
        create_->style()->unpolish(create_);
        create_->style()->polish(create_);
    }
    create_->setIcon(busy_ ? QIcon() : glyphIcon(glyphs::check, Qt::white));
    createRing_->setVisible(busy_);
    if (busy_) {
        const QSize ring = createRing_->sizeHint();
        // Centres the ring vertically from the button's present height: a 44 px button and an 18
        // px ring give y = 13.
        createRing_->move(14, (create_->height() - ring.height()) / 2);
    }
    views_->setCurrentIndex(formShown_ ? 1 : 0);
}

void IncomingCallScreen::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

// Clearing busy_ enables the buttons again, so the user can retry. Only the form has an error
// line, so createThenFinish passes false for notice, while finish passes true, because it may have
// been started from the call view where error_ is not shown.
void IncomingCallScreen::failed(const QString& text, bool notice)
{
    busy_ = false;
    error_ = text;
    refresh();
    if (notice)
        (void)showAppNotice(Notice{text, NoticeTone::error});
}

void IncomingCallScreen::chooseOrderType(const QString& typeId)
{
    if (busy_)
        return;
    const CallOrderType& type = orderTypeOf(typeId);
    const QString id = QLatin1String(type.id);
    if (const auto customer = shownCustomer()) {
        const Json& customerId = jsonMember(*customer, "id");
        std::optional<qint64> attach;
        // The id may arrive as an integer or as a floating number, so 12 and 12.0 both give 12.
        // Any other kind leaves attach empty, and finish then skips addCustomer.
        if (customerId.is_number())
            attach = customerId.is_number_integer() ? customerId.get<qint64>() : qint64(customerId.get<double>());
        runDetached(finish(this, id, attach, std::nullopt), QStringLiteral("incoming-call:start"));
        return;
    }
    if (type.needsCustomer) {
        // Remembered until the form is sent: createThenFinish reads it to know which order to
        // start, and refresh puts its label on the create button. An error left from an earlier
        // attempt is dropped at the same time.
        pendingType_ = id;
        error_.reset();
        formShown_ = true;
        refresh();
        // Comes after refresh has switched the page, since the switch can move the focus itself.
        name_->setFocus();
        return;
    }
    // Reached by an unknown caller whose type needs no customer, such as dine-in: nothing is
    // attached and no name is passed.
    runDetached(finish(this, id, std::nullopt, std::nullopt), QStringLiteral("incoming-call:start"));
}

// Ignored while busy, so a start already under way is not cut off between attaching the customer
// and setting the type.
void IncomingCallScreen::dismiss()
{
    if (!busy_)
        container_.notifier(incomingCallProvider)->clear();
}

// What was typed stays in the inputs and shows again when the form is reopened.
void IncomingCallScreen::backToCall()
{
    if (busy_)
        return;
    formShown_ = false;
    refresh();
}

void IncomingCallScreen::createAndStart()
{
    if (busy_)
        return;
    // A name of spaces counts as missing. The address is not checked and may be empty. The form
    // stays open with the message, and nothing has been sent yet.
    if (name_->text().trimmed().isEmpty()) {
        error_ = l10nOf(this).t(QStringLiteral("Name is required"));
        refresh();
        return;
    }
    runDetached(createThenFinish(this), QStringLiteral("incoming-call:create"));
}

// Uses self unchecked up to the first co_await, which holds because a QCoro task starts running
// inside the call itself. For the same reason busy_ is already set when createAndStart returns,
// and a second click does nothing.
QCoro::Task<> IncomingCallScreen::createThenFinish(QPointer<IncomingCallScreen> self)
{
    // The inputs and the translated word are copied before the wait, because the widgets may be
    // gone after it.
    const QString name = self->name_->text().trimmed();
    const QString address = self->address_->text().trimmed();
    const QString phone = self->call_.phone;
    const QString typeId = self->pendingType_.value_or(QStringLiteral("delivery"));
    const QString failedWord = l10nOf(self).t(QStringLiteral("Failed"));
    self->error_.reset();
    self->setBusy(true);
    state::Container& container = self->container_;
    auto controller = container.notifier(posControllerProvider);
    const PosState* state = controller->current();
    // An empty country goes along when the register has no config yet.
    const QString country = state && state->config ? jsonText(jsonMember(*state->config, "country_code")) : QString();
    try {
        (void)co_await controller->createCustomer(name, phone, country, address);
    } catch (const std::exception&) {
        if (self)
            self->failed(failureText(std::current_exception(), failedWord), false);
        co_return;
    }
    if (!self)
        co_return;
    // The screen stays busy from here into finish. The typed name is handed over for the closing
    // notice, and no id is passed, so finish does not call addCustomer.
    co_await finish(self, typeId, std::nullopt, name);
}

// The common last step: attach the customer if an id was given, set the type, clear the call,
// bring up the register and tell the user. Each wait is followed by a check of self; if the screen
// has gone, the rest is dropped without a notice.
QCoro::Task<> IncomingCallScreen::finish(QPointer<IncomingCallScreen> self, QString typeId,
                                         std::optional<qint64> customerId, std::optional<QString> customerName)
{
    QString name = customerName.value_or(QString());
    if (name.isEmpty()) {
        if (const auto customer = self->shownCustomer())
            name = jsonText(jsonMember(*customer, "name"));
    }
    const auto l10n = l10nOf(self);
    // Built while the screen exists, since label and the translations need it, but shown only
    // after the call is cleared.
    const QString started = self->label(typeId) + u' ' + l10n.t(QStringLiteral("order started"));
    const QString failedWord = l10n.t(QStringLiteral("Failed"));
    self->setBusy(true);
    // Local copies of what is needed from the screen, so that the last steps can run without self.
    state::Container& container = self->container_;
    auto controller = container.notifier(posControllerProvider);
    std::optional<QString> failure;
    try {
        if (customerId) {
            QCoro::Task<> attaching = controller->addCustomer(*customerId);
            co_await std::move(attaching);
            if (!self)
                co_return;
        }
        container.notifier(posOrderTypeProvider)->set(typeId);
        QCoro::Task<> setting = controller->setOrderType(typeId);
        co_await std::move(setting);
        if (!self)
            co_return;
    } catch (const std::exception&) {
        // The exception must be turned into text inside the handler, as current_exception returns
        // null once it is left.
        failure = failureText(std::current_exception(), failedWord);
    }
    // A failed attach stops before the type changes; either way the call
    // stays for a retry or a dismiss.
    if (failure) {
        if (self)
            self->failed(*failure, true);
        co_return;
    }
    // Clearing the call deletes this screen: nothing of it is used after.
    container.notifier(incomingCallProvider)->clear();
    // A known caller's name ends the notice, as in "Delivery order started · Lina"; without a name
    // it stops after "started".
    container.notifier(goToPosProvider)->request();
    (void)showAppNotice(Notice{name.isEmpty() ? started : started + QStringLiteral(" · ") + name, NoticeTone::success});
}

// Only these two events may lead to refresh. The constructor sets a palette and a style sheet
// before the labels exist, and the change events from those would reach null pointers. The
// direction matters because the back arrow is mirrored in a right-to-left window.
void IncomingCallScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
}

}  // namespace tillora
