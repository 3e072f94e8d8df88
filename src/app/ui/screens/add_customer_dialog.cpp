/*
 * Takes a new customer's name, phone, country, address and delivery zone, saves them through the
 * till's controller and finishes with the customer as Json. The widgets are made once; retranslate
 * sets their words, and redraw shows the state kept in the members, so a change to that state is
 * seen only after redraw. Saving, cancelling, looking up and picking a country each have a plain
 * method that checks whether it may start and a coroutine that does the work. The coroutines hold
 * the dialog by QPointer, as it may be gone after a co_await. A phone refused as taken opens a
 * second way: finding that customer and using them.
 */
#include "ui/screens/add_customer_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/diagnostics.h"
#include "data/pos/known_customers.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/sync/api_client_provider.h"
#include "ui/app_keys.h"
#include "ui/country_dial_codes.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/country_picker_dialog.h"
#include "ui/screens/customer_entry.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kWidth = 380;
// Both bounds are allowed values and count digits alone: 3 digits are refused, 4 and 15 pass, 16
// are refused.
constexpr qsizetype kFewestDigits = 4;
constexpr qsizetype kMostDigits = 15;
constexpr int kAddressLines = 3;

// English source text, translated where it is shown.
const char* const kTaken = "This phone number is already registered to another customer.";

// Reads an id whether it came as a whole number or a fraction: 7 and 7.9 both give 7. Anything
// that isn't a number, the text "7" included, gives nothing.
std::optional<qint64> truncatedNumber(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.is_number_integer() ? value.get<qint64>() : qint64(value.get<double>());
}

// The fee a zone shows: a money value's formatted text, else the value's own text.
QString feeText(const Json& fee)
{
    if (fee.is_object())
        return jsonText(jsonMember(fee, "formatted"));
    return jsonText(fee);
}

QLabel* fieldLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    TilloraType::text({.color = colors::color(colors::ink), .size = 13, .weight = 600}).applyTo(label);
    return label;
}

QLabel* smallLine(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(label);
    return label;
}

}  // namespace

// Checks the fields one after the other and reports the first problem, so the cashier sees one
// message at a time. The result is English source text for the caller to translate; nothing means
// the input may be sent.
std::optional<QString> newCustomerProblem(const QString& name, const QString& iso, const QString& phone)
{
    if (name.isEmpty())
        return QStringLiteral("Name is required.");
    if (iso.isEmpty())
        return QStringLiteral("Country is required.");
    const qsizetype digits = phoneDigits(phone).size();
    // No digits at all counts as a phone left out, not as a wrong one, and so gets its own
    // message.
    if (digits == 0)
        return QStringLiteral("Phone is required.");
    if (digits < kFewestDigits || digits > kMostDigits)
        return QStringLiteral("Enter a valid phone number.");
    return std::nullopt;
}

// Tells a phone that is already in use from other refusals of the phone. The answer has no code
// for it, so the messages are searched for telling words: "The phone has already been taken."
// matches, "The phone format is invalid." doesn't.
bool isDuplicatePhoneRefusal(const ApiException& failure)
{
    // The body is optional, so its presence is checked before it is read.
    if (failure.statusCode() != 422 || !failure.body() || !failure.body()->is_object())
        return false;
    const Json& errors = jsonMember(*failure.body(), "errors");
    const Json& phone = jsonMember(errors, "phone");
    if (!phone.is_array() || phone.empty())
        return false;
    QStringList messages;
    for (const Json& message : phone)
        messages << jsonText(message);
    // The words looked for are in lower case, so the messages are brought to it too.
    const QString joined = messages.join(QLatin1Char(' ')).toLower();
    for (const QString& word : {QStringLiteral("taken"), QStringLiteral("unique"), QStringLiteral("already"),
                               QStringLiteral("مستخدم"), QStringLiteral("مسجل")}) {
        if (joined.contains(word))
            return true;
    }
    return false;
}

// Picks the message for a refused save, from the general to the particular: no connection, signed
// out, not allowed, server failure, then the first message the server gave for a field, and last
// the exception's own text.
QString customerSaveErrorText(const ApiException& failure)
{
    // These two kinds are settled before the status code or the body is looked at.
    switch (failure.kind()) {
    case ApiErrorKind::network:
        return QStringLiteral("Could not reach the server — this customer was not saved. Try again.");
    case ApiErrorKind::unauthorized:
        return QStringLiteral("Sign in again");
    default:
        break;
    }
    if (failure.statusCode() == 403)
        return QStringLiteral("You are not allowed to add customers — ask a manager");
    if (failure.kind() == ApiErrorKind::server)
        return QStringLiteral("The server could not save this customer. Try again.");
    // With {"errors": {"name": ["Too long"]}} the text is "Too long". A field whose list is empty
    // is passed over, and the first one with a message wins.
    if (failure.body() && failure.body()->is_object()) {
        const Json& errors = jsonMember(*failure.body(), "errors");
        if (errors.is_object()) {
            for (const auto& [field, messages] : errors.items()) {
                if (messages.is_array() && !messages.empty())
                    return jsonText(messages.front());
            }
        }
    }
    return failure.message();
}

// Puts the form together from top to bottom. The widgets are made in the initializer list and get
// their parents as the layouts take them in; the container is held by reference and must outlive
// the dialog.
AddCustomerDialog::AddCustomerDialog(state::Container& container, QString countryCode, QWidget* parent)
    : Overlay<Json>(parent), container_(container), title_(new QLabel), required_(smallLine(QStringLiteral("add_customer_required"))),
      nameLabel_(fieldLabel(QStringLiteral("add_customer_name_label"))), name_(new QLineEdit),
      phoneLabel_(fieldLabel(QStringLiteral("add_customer_phone_label"))), country_(new QToolButton),
      countryText_(new QLabel), phone_(new QLineEdit), addressLabel_(fieldLabel(QStringLiteral("add_customer_address_label"))),
      address_(new QPlainTextEdit), addressLine_(smallLine(QStringLiteral("add_customer_address_line"))),
      zoneBlock_(new QWidget), zoneLabel_(fieldLabel(QStringLiteral("add_customer_zone_label"))), zone_(new QComboBox),
      zoneLine_(smallLine(QStringLiteral("add_customer_zone_line"))), message_(new QFrame), errorText_(new QLabel),
      hintText_(new QLabel), useExisting_(new BusyButton(glyphs::person)), cancel_(new QPushButton),
      save_(new BusyButton(glyphs::check))
{
    setObjectName(QStringLiteral("add_customer"));
    // " us " becomes "US"; a blank code falls back to IQ, so the form starts with a country
    // chosen.
    iso_ = countryCode.trimmed().isEmpty() ? QStringLiteral("IQ") : countryCode.trimmed().toUpper();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(glyphLabel(glyphs::personAdd, 24, colors::color(colors::ink)));
    title_->setObjectName(QStringLiteral("add_customer_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    header->addWidget(title_, 1);
    layout->addLayout(header);
    layout->addWidget(required_);
    layout->addSpacing(4);

    layout->addWidget(nameLabel_);
    name_->setObjectName(QStringLiteral("add_customer_name"));
    layout->addWidget(name_);
    layout->addSpacing(6);

    layout->addWidget(phoneLabel_);
    // The number reads left to right in every language, its country in front.
    auto* phoneRow = new QWidget;
    phoneRow->setLayoutDirection(Qt::LeftToRight);
    auto* phoneLayout = new QHBoxLayout(phoneRow);
    phoneLayout->setContentsMargins(0, 0, 0, 0);
    phoneLayout->setSpacing(8);
    country_->setObjectName(QStringLiteral("add_customer_country"));
    country_->setCursor(Qt::PointingHandCursor);
    country_->setMinimumHeight(44);
    country_->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid %1; border-radius: 12px; background: white; padding: 0 6px; }"
        " QToolButton:hover { background: %2; } QToolButton:disabled { background: %2; }")
                                .arg(colors::color(colors::outline).name(), colors::color(colors::surfaceContainer).name()));
    // The button's own text can't mix styles, so a label and an arrow are laid out inside it.
    auto* countryLayout = new QHBoxLayout(country_);
    countryLayout->setContentsMargins(10, 0, 4, 0);
    countryLayout->setSpacing(2);
    countryText_->setObjectName(QStringLiteral("add_customer_country_text"));
    countryText_->setTextFormat(Qt::RichText);
    // The label covers part of the button; clicks have to pass through it to reach the button
    // below.
    countryText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    countryLayout->addWidget(countryText_);
    QLabel* arrow = glyphLabel(glyphs::arrowDropDown, 22, colors::color(colors::muted));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    countryLayout->addWidget(arrow);
    connect(country_, &QToolButton::clicked, this, &AddCustomerDialog::pickCountry);
    phoneLayout->addWidget(country_);
    phone_->setObjectName(QStringLiteral("add_customer_phone"));
    phone_->setLayoutDirection(Qt::LeftToRight);
    // A hint for on-screen keyboards, which doesn't stop other characters from being typed; the
    // phone is therefore checked on saving.
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone_->setPlaceholderText(QStringLiteral("7XX XXX XXXX"));
    phoneLayout->addWidget(phone_, 1);
    layout->addWidget(phoneRow);
    layout->addSpacing(6);

    layout->addWidget(addressLabel_);
    address_->setObjectName(QStringLiteral("add_customer_address"));
    // A plain text edit would otherwise take Tab as a character and hold the keyboard focus.
    address_->setTabChangesFocus(true);
    address_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One to three lines, growing as the cashier types.
    const auto fitAddress = [this] {
        // The document of a QPlainTextEdit gives its height in lines, not pixels, so it can be
        // held to 1 to 3 directly: five lines of text give 3.
        const int lines = std::clamp(int(address_->document()->size().height()), 1, kAddressLines);
        // With a line spacing of 18, two lines come to 2 × 18 + 22 = 58 pixels.
        address_->setFixedHeight(lines * address_->fontMetrics().lineSpacing() + 22);
    };
    connect(address_->document(), &QTextDocument::contentsChanged, this, fitAddress);
    // The signal comes with the first change, so the height for the empty field is set by hand.
    fitAddress();
    layout->addWidget(address_);
    layout->addWidget(addressLine_);

    auto* zoneColumn = new QVBoxLayout(zoneBlock_);
    zoneColumn->setContentsMargins(0, 6, 0, 0);
    zoneColumn->setSpacing(6);
    zoneColumn->addWidget(zoneLabel_);
    zone_->setObjectName(QStringLiteral("add_customer_zone"));
    zoneColumn->addWidget(zone_);
    zoneColumn->addWidget(zoneLine_);
    layout->addWidget(zoneBlock_);
    const Json zoneList = zones();
    // With no zone for this branch the whole block is hidden and the customer is saved without
    // one.
    zoneBlock_->setVisible(!zoneList.empty());
    // Item 0 stands for no zone and carries no data. The items are added without text here;
    // retranslate names them, so a change of language doesn't have to refill the list or lose the
    // choice.
    zone_->addItem(QString());
    for (const Json& zone : zoneList) {
        const std::optional<qint64> id = truncatedNumber(jsonMember(zone, "id"));
        // A zone without a numeric id is listed with empty data, and choosing it has the same
        // effect as choosing none.
        zone_->addItem(QString(), id ? QVariant(*id) : QVariant());
    }
    // Connected after the items are in, because adding the first one already moves the current
    // index.
    connect(zone_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = zone_->itemData(index);
        zoneId_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });

    message_->setObjectName(QStringLiteral("add_customer_message"));
    // The selector names the frame, so the border and background don't spread to the labels inside
    // it.
    message_->setStyleSheet(QStringLiteral("#add_customer_message { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(colors::color(colors::errorContainer).name(), colors::color(colors::error).name()));
    auto* messageColumn = new QVBoxLayout(message_);
    messageColumn->setContentsMargins(14, 10, 14, 12);
    messageColumn->setSpacing(6);
    errorText_->setObjectName(QStringLiteral("add_customer_error"));
    errorText_->setWordWrap(true);
    // The message may be text from the server; as plain text, any markup in it is shown and not
    // applied.
    errorText_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::onErrorContainer), .size = 14, .weight = 600}).applyTo(errorText_);
    messageColumn->addWidget(errorText_);
    hintText_->setObjectName(QStringLiteral("add_customer_hint"));
    hintText_->setWordWrap(true);
    hintText_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(hintText_);
    messageColumn->addWidget(hintText_);
    useExisting_->setObjectName(QStringLiteral("add_customer_use_existing"));
    useExisting_->setFixedHeight(44);
    connect(useExisting_, &QPushButton::clicked, this, &AddCustomerDialog::useExisting);
    messageColumn->addWidget(useExisting_);
    layout->addSpacing(6);
    layout->addWidget(message_);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 12, 0, 0);
    actions->setSpacing(10);
    actions->addStretch(1);
    cancel_->setObjectName(QStringLiteral("add_customer_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setCursor(Qt::PointingHandCursor);
    connect(cancel_, &QPushButton::clicked, this, &AddCustomerDialog::cancel);
    actions->addWidget(cancel_);
    save_->setObjectName(QStringLiteral("add_customer_save"));
    save_->setFixedHeight(48);
    connect(save_, &QPushButton::clicked, this, &AddCustomerDialog::save);
    actions->addWidget(save_);
    layout->addLayout(actions);

    // Enter moves on from the name to the phone, and from the phone to the address.
    connect(name_, &QLineEdit::returnPressed, phone_, [this] { phone_->setFocus(); });
    connect(phone_, &QLineEdit::returnPressed, address_, [this] { address_->setFocus(); });

    // Words first, then state: until these two calls the labels are empty and the message box
    // isn't hidden yet.
    retranslate();
    redraw();
    // The focus is set on the next turn of the event loop, after the code that opens the dialog
    // has run. With the field as the timer's context, nothing happens if it is gone by then.
    QTimer::singleShot(0, name_, [name = name_] { name->setFocus(); });
}

AddCustomerDialog::~AddCustomerDialog() = default;

void AddCustomerDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    Overlay<Json>::changeEvent(event);
}

void AddCustomerDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("New customer")));
    required_->setText(l10n.t(QStringLiteral("* required")));
    nameLabel_->setText(l10n.t(QStringLiteral("Name")) + QStringLiteral(" *"));
    phoneLabel_->setText(l10n.t(QStringLiteral("Phone")) + QStringLiteral(" *"));
    addressLabel_->setText(l10n.t(QStringLiteral("Address")));
    address_->setPlaceholderText(l10n.t(QStringLiteral("Delivery address (optional)")));
    addressLine_->setText(l10n.t(QStringLiteral("Optional")));
    zoneLabel_->setText(l10n.t(QStringLiteral("Delivery zone")));
    zoneLine_->setText(l10n.t(QStringLiteral("Optional")) + QStringLiteral(" · ") +
                       l10n.t(QStringLiteral("Sets this customer's delivery fee")));
    // Changing an item's text leaves its data and the current choice as they are.
    zone_->setItemText(0, l10n.t(QStringLiteral("None")));
    const Json zoneList = zones();
    // Zone i stands at item i + 1, after "None". The zones are read from the state again, so the
    // loop is bounded by the items as well as by the list.
    for (int i = 0; i < int(zoneList.size()) && i + 1 < zone_->count(); ++i) {
        const Json& zone = zoneList[std::size_t(i)];
        QString text = jsonText(jsonMember(zone, "name"));
        // A zone with a fee reads like "Centre  ·  2,000"; one without shows its name alone.
        if (const QString fee = feeText(jsonMember(zone, "fee")); !fee.isEmpty())
            text += QStringLiteral("  ·  ") + fee;
        zone_->setItemText(i + 1, text);
    }
    useExisting_->setLabel(l10n.t(QStringLiteral("Use existing customer")));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    save_->setLabel(l10n.t(QStringLiteral("save")));
}

// Brings the widgets in line with the members: country, saving_, error_, hint_, duplicatePhone_
// and lookingUp_. It changes none of them, so it can be called after any change.
void AddCustomerDialog::redraw()
{
    // A country without a known dial code is shown by its letters alone.
    const std::optional<QString> dial = dialCodeFor(iso_);
    // The label takes rich text, so the code is escaped before it goes into the markup.
    const QString iso = iso_.toHtmlEscaped();
    countryText_->setText(dial ? QStringLiteral("<b>%1</b>&nbsp;<span style=\"color:%2\">%3</span>")
                                     .arg(dial->toHtmlEscaped(), colors::color(colors::muted).name(), iso)
                               : QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colors::color(colors::muted).name(), iso));
    // The button is as wide as its dial code and country.
    country_->setMinimumWidth(country_->layout()->sizeHint().width());
    // During a save the country and Cancel are locked, while the text fields stay open; runSave
    // has taken its copies of them by then.
    country_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    save_->setBusy(saving_);
    message_->setVisible(error_.has_value());
    errorText_->setText(error_.value_or(QString()));
    hintText_->setText(hint_.value_or(QString()));
    hintText_->setVisible(hint_.has_value());
    // The button appears only after a refusal for a phone already in use, inside the message box.
    useExisting_->setVisible(duplicatePhone_);
    useExisting_->setBusy(lookingUp_);
}

// The countries the till's config lists, for the picker. Before the state or its config is loaded
// the list is empty, and so it is when the member isn't an array.
Json AddCustomerDialog::countries() const
{
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    if (!state || !state->config)
        return Json::array();
    const Json& countries = jsonMember(*state->config, "countries");
    return countries.is_array() ? countries : Json::array();
}

// The delivery zones for the till's own branch. The constructor and retranslate both rely on this
// order to match zones with items.
Json AddCustomerDialog::zones() const
{
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    Json zones = Json::array();
    if (!state || !state->config)
        return zones;
    const std::optional<qint64> branch = truncatedNumber(jsonMember(*state->config, "branch_id"));
    for (const Json& zone : state->configList("delivery_zones")) {
        const Json& zoneBranch = jsonMember(zone, "branch_id");
        // A zone without a branch counts for all of them. For branch 3, zones with 3 or null stay
        // and one with 5 is left out.
        if (zoneBranch.is_null() || truncatedNumber(zoneBranch) == branch)
            zones.push_back(zone);
    }
    return zones;
}

// Decides whether cancelling asks first. Text typed into the three fields counts; blanks don't,
// nor does a changed country or zone.
bool AddCustomerDialog::isDirty() const
{
    return !name_->text().trimmed().isEmpty() || !phone_->text().trimmed().isEmpty() ||
           !address_->toPlainText().trimmed().isEmpty();
}

// Checks the input before any request is made. The guard lets a second click during a save pass
// without effect, so one form doesn't create two customers.
void AddCustomerDialog::save()
{
    if (saving_ || isFinished())
        return;
    const QString name = name_->text().trimmed();
    // Checked in the same normalized form that runSave sends, so the check and the request see the
    // same number.
    const QString phone = normalizePhoneInput(phone_->text()).trimmed();
    if (const std::optional<QString> problem = newCustomerProblem(name, iso_, phone)) {
        error_ = l10nOf(this).t(*problem);
        redraw();
        return;
    }
    runDetached(runSave(this), QStringLiteral("new customer save"));
}

// Runs up to its first co_await while the dialog is surely there, and takes all it needs from the
// fields in that stretch. After the wait, self may be null.
QCoro::Task<> AddCustomerDialog::runSave(QPointer<AddCustomerDialog> self)
{
    const QString name = self->name_->text().trimmed();
    const QString phone = normalizePhoneInput(self->phone_->text()).trimmed();
    const QString address = self->address_->toPlainText();
    const QString iso = self->iso_;
    const std::optional<Json> zone = self->zoneId_ ? std::optional<Json>(Json(*self->zoneId_)) : std::nullopt;
    self->saving_ = true;
    // The outcome of the previous try is cleared, so an old error doesn't stand beside the busy
    // button.
    self->error_.reset();
    self->hint_.reset();
    self->duplicatePhone_ = false;
    self->redraw();
    // Fetched before the wait, so the catch blocks can word their messages without touching the
    // dialog.
    const AppLocalizations l10n = l10nOf(self);
    auto controller = self->container_.notifier(posControllerProvider);
    std::optional<QString> failure;
    bool duplicate = false;
    Json customer;
    try {
        QCoro::Task<Json> creating = controller->createCustomer(name, phone, iso, address, zone);
        customer = co_await std::move(creating);
    } catch (const ApiException& refused) {
        duplicate = isDuplicatePhoneRefusal(refused);
        failure = duplicate ? l10n.t(QLatin1String(kTaken)) : l10n.t(customerSaveErrorText(refused));
    } catch (const std::exception&) {
        // A refusal by the API is an answer the cashier gets to read; other exceptions are
        // unexpected, so they are recorded too, and the cashier sees a general message.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("new customer"));
        failure = l10n.t(QStringLiteral("Could not save this customer. Try again."));
    }
    // The dialog may have been closed or destroyed during the request; its members must not be
    // touched then.
    if (!self || self->isFinished())
        co_return;
    self->saving_ = false;
    if (!failure) {
        // Hands the created customer to whoever opened the dialog, and finishes it.
        self->accept(std::move(customer));
        co_return;
    }
    // Set together with the error, so that redraw shows the message and the button for the
    // existing customer at once.
    self->duplicatePhone_ = duplicate;
    self->error_ = failure;
    self->redraw();
}

// Takes the same way as Cancel, so typed text isn't lost without a question; while a save runs it
// does nothing.
void AddCustomerDialog::requestDismiss()
{
    if (!saving_)
        cancel();
}

void AddCustomerDialog::cancel()
{
    // cancelling_ is set while the question is open and keeps a second one from opening on top of
    // it.
    if (saving_ || cancelling_ || isFinished())
        return;
    if (!isDirty()) {
        dismiss();
        return;
    }
    runDetached(runCancel(this), QStringLiteral("new customer cancel"));
}

QCoro::Task<> AddCustomerDialog::runCancel(QPointer<AddCustomerDialog> self)
{
    OverlayHost* host = overlayHostFor(self);
    // Without a host there is nowhere to ask, so the dialog stays open with what was typed.
    if (!host)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    self->cancelling_ = true;
    QCoro::Task<bool> asking = confirm(*host, {.title = l10n.t(QStringLiteral("Discard this customer?")),
                                               .message = l10n.t(QStringLiteral("What you typed will be lost.")),
                                               .cancel = l10n.t(QStringLiteral("Keep editing")),
                                               .confirm = l10n.t(QStringLiteral("Discard")),
                                               .objectName = QStringLiteral("discard_customer_confirm"),
                                               .destructive = true});
    const bool discard = co_await std::move(asking);
    if (!self)
        co_return;
    // Reset after either answer, so that Cancel asks again after "Keep editing".
    self->cancelling_ = false;
    // The dialog can have finished while the question was open, and must not be finished twice.
    if (discard && !self->isFinished())
        self->dismiss();
}

// Starts the lookup for the typed number. With no digits there is nothing to search by, and a
// click during a lookup is ignored.
void AddCustomerDialog::useExisting()
{
    if (lookingUp_ || isFinished() || phoneDigits(phone_->text()).isEmpty())
        return;
    runDetached(runUseExisting(this), QStringLiteral("new customer use existing"));
}

// Looks for the owner of a phone number, first among the customers at hand and then in the cloud.
// It gives a known customer's raw entry, or a small object with id, name, phone and address for a
// cloud result. The dialog is used only before the wait; afterwards the code works with its own
// copies, so the dialog may go away meanwhile.
QCoro::Task<std::optional<Json>> AddCustomerDialog::findExisting(QPointer<AddCustomerDialog> self, QString typed)
{
    // The customers the till knows first, in the picker's order.
    Json known = Json::array();
    const PosState* state = self->container_.read(posControllerProvider).valueOrNull();
    if (state && state->config) {
        const Json& customers = jsonMember(*state->config, "customers");
        if (customers.is_array())
            known.insert(known.end(), customers.begin(), customers.end());
    }
    if (const Json* cached = self->container_.read(cachedCustomersProvider).dataOrNull(); cached && cached->is_array())
        known.insert(known.end(), cached->begin(), cached->end());
    const auto& local = self->container_.read(localCustomersProvider);
    // Gives the reference below something to bind to while the local customers aren't loaded,
    // without copying the list when they are.
    static const std::vector<CustomerRow> noRows;
    const std::vector<CustomerRow>& rows = local.dataOrNull() ? *local.dataOrNull() : noRows;
    for (const CustomerEntry& entry : mergeCustomerEntries(known, rows)) {
        // Entries without an id of at least 1 are passed over, even when the number matches. The
        // first match ends the search, and no request is made.
        if (entry.id && *entry.id >= 1 && samePhoneNumber(typed, entry.phone))
            co_return entry.raw;
    }

    // Then the cloud's search by the number's tail.
    std::vector<Json> found;
    try {
        const PosApi cloud(self->container_.read(apiClientProvider));
        QCoro::Task<std::vector<Json>> searching = cloud.searchCustomers(phoneTail(typed));
        found = co_await std::move(searching);
    } catch (const ApiException&) {
        // Not found, as far as the cashier is told.
    } catch (const std::exception&) {
        // A failed search ends like one without results; other exceptions than the API's are
        // recorded on the way.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("new customer lookup"));
    }
    // The search went by the tail of the number, which different numbers can share, so each result
    // is compared with the typed number again.
    for (const Json& result : found) {
        const Json* phone = &jsonMember(result, "national_phone");
        // The national form is preferred; the general phone field stands in when it is missing.
        if (phone->is_null())
            phone = &jsonMember(result, "phone");
        const QString number = jsonText(*phone);
        const Json& id = jsonMember(result, "id");
        if (!samePhoneNumber(typed, number) || !id.is_number() || !(id.get<double>() > 0))
            continue;
        // The id was found to be a number just above, so truncatedNumber has a value here.
        co_return Json{{"id", *truncatedNumber(id)},
                       {"name", toUtf8(jsonText(jsonMember(result, "name")))},
                       {"phone", toUtf8(number)},
                       {"address", toUtf8(jsonText(jsonMember(result, "address")))}};
    }
    co_return std::nullopt;
}

// Finds the customer, attaches them through the controller, and finishes the dialog with them in
// that order, so the attaching is done by the time the opener gets its result.
QCoro::Task<> AddCustomerDialog::runUseExisting(QPointer<AddCustomerDialog> self)
{
    const QString typed = self->phone_->text();
    self->lookingUp_ = true;
    self->error_.reset();
    self->hint_.reset();
    self->redraw();
    const AppLocalizations l10n = l10nOf(self);
    // The dialog only refers to the container, so a weak handle is taken to tell after the wait
    // whether the container is still there.
    const state::WeakContainer weak = self->container_.weak();
    QCoro::Task<std::optional<Json>> finding = findExisting(self, typed);
    const std::optional<Json> customer = co_await std::move(finding);
    if (!self || self->isFinished() || !weak)
        co_return;
    if (!customer) {
        // The button is freed again. duplicatePhone_ stays set, so it remains visible for another
        // try.
        self->lookingUp_ = false;
        self->error_ = l10n.t(QStringLiteral(
            "This till could not look up the existing customer. Search for them in the customer list."));
        self->hint_ = l10n.t(QStringLiteral(
            "The number may belong to a deleted customer or a staff account. Use another number, or ask a manager."));
        self->redraw();
        co_return;
    }
    auto controller = self->container_.notifier(posControllerProvider);
    QCoro::Task<> attaching = controller->attachExistingCustomer(*customer);
    co_await std::move(attaching);
    // Checked again, since attaching was a second wait.
    if (self && !self->isFinished())
        self->accept(*customer);
}

void AddCustomerDialog::pickCountry()
{
    if (saving_ || isFinished())
        return;
    runDetached(runPickCountry(this), QStringLiteral("new customer country"));
}

// Shows the picker on the overlay host with the present country given to it, and waits for the
// choice. Closing it without one leaves the country as it was.
QCoro::Task<> AddCustomerDialog::runPickCountry(QPointer<AddCustomerDialog> self)
{
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    auto* picker = new CountryPickerDialog(self->countries(), self->iso_, self);
    QCoro::Task<std::optional<QString>> choosing = host->showDialog(picker);
    const std::optional<QString> iso = co_await std::move(choosing);
    if (!self || self->isFinished() || !iso)
        co_return;
    // The next save sends this code; redraw shows its dial code and widens the button if needed.
    self->iso_ = *iso;
    self->redraw();
}

QSize AddCustomerDialog::sizeHint() const
{
    // The width is fixed, and the height follows the contents, which grow with the address and the
    // message box.
    return QSize(kWidth, Overlay<Json>::sizeHint().height());
}

}  // namespace tillora
