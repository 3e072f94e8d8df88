/*
 * Builds the form that opens a cash session and carries out the request behind it. What the
 * widgets show is worked out in refresh() from the controller's state, the form meta and the
 * form's own choice, error and busy flag; the two watches and the form's own handlers all lead
 * there. open() checks the input, sets the form busy and starts the detached run(). That coroutine
 * awaits the controller, reports success to the window and, if the form still exists, stores a
 * failure, ends the busy state and calls the callback last.
 */
#include "ui/screens/pos_session_open_form.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_session_form_meta.h"
#include "data/repositories/cloud_values.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/pos_session_blocks.h"
#include "ui/screens/pos_session_texts.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

// Ids are compared by their plain text, so the JSON type they arrive in does not decide the match.
// Two nulls do not match: otherwise an entry without an id would belong to a register that has
// none.
bool sameIdText(const Json& a, const Json& b)
{
    return !a.is_null() && !b.is_null() && plainText(a) == plainText(b);
}

// A missing key or a value that is not an array gives an empty array, so callers can loop over the
// result without a check. The result is a copy and does not depend on the meta staying alive.
Json listOf(const Json& meta, const char* key)
{
    const Json* list = presentValue(meta, key);
    return list && list->is_array() ? *list : Json::array();
}

QLabel* fieldLabel()
{
    auto* label = new QLabel;
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 500}).applyTo(label);
    return label;
}

}  // namespace

// The captions stay empty until retranslate() at the end, which needs all the widgets in place.
// Widgets made here without a parent get one when their layouts take them in.
OpenSessionForm::OpenSessionForm(state::Container& container, std::function<void()> onOpened, QWidget* parent)
    : QWidget(parent),
      container_(container),
      onOpened_(std::move(onOpened)),
      registersLabel_(fieldLabel()),
      registers_(new QComboBox),
      floatBox_(new QWidget),
      floatLabel_(fieldLabel()),
      currency_(new QLabel),
      float_(new QLineEdit),
      floatHelp_(new QLabel),
      carried_(new QFrame),
      carriedLabel_(fieldLabel()),
      carriedAmount_(new QLabel),
      carriedFrom_(new QLabel),
      notesLabel_(fieldLabel()),
      notes_(new QLineEdit),
      error_(new SessionErrorLine),
      open_(new QPushButton),
      ring_(nullptr)
{
    setObjectName(QStringLiteral("open_session_form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    registers_->setObjectName(QStringLiteral("open_session_register"));
    column->addWidget(registersLabel_);
    column->addWidget(registers_);
    // `activated` fires only when the user picks a row. The setCurrentIndex() in refresh()
    // therefore neither counts as a choice nor leads back in here.
    connect(registers_, &QComboBox::activated, this, [this](int index) {
        // Row numbers index shownRegisters_, which fillRegisters() keeps in step with the rows:
        // row 1 is the second entry.
        if (index >= 0 && index < int(shownRegisters_.size()))
            chosenRegisterId_ = shownRegisters_[std::size_t(index)].value("id", Json());
        refresh();
    });

    // The typed float: the currency before large bold digits.
    auto* floatColumn = new QVBoxLayout(floatBox_);
    floatColumn->setContentsMargins(0, 4, 0, 0);
    floatColumn->setSpacing(4);
    floatColumn->addWidget(floatLabel_);
    auto* floatRow = new QHBoxLayout;
    floatRow->setSpacing(8);
    TilloraType::brand(22, {.color = colors::color(colors::muted)}).applyTo(currency_);
    floatRow->addWidget(currency_);
    float_->setObjectName(QStringLiteral("open_session_float"));
    float_->setPlaceholderText(QStringLiteral("0"));
    // This limits the characters, not their order: "1.2.3" gets through, so open() still has to
    // read the text as an amount. The pattern also accepts an empty field, so Enter works there
    // too.
    float_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), float_));
    float_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    float_->setLayoutDirection(Qt::LeftToRight);
    TilloraType::brand(22, {.weight = 700}).applyTo(float_);
    floatRow->addWidget(float_, 1);
    floatColumn->addLayout(floatRow);
    TilloraType::text({.color = colors::color(colors::hint), .size = 12}).applyTo(floatHelp_);
    floatColumn->addWidget(floatHelp_);
    column->addWidget(floatBox_);
    connect(float_, &QLineEdit::returnPressed, this, &OpenSessionForm::open);

    // The carried float: taken over as it is, so shown locked.
    carried_->setObjectName(QStringLiteral("open_session_carried"));
    carried_->setStyleSheet(QStringLiteral("QFrame#open_session_carried { background: #F3F0EA; border-radius: 12px; }"));
    auto* carriedRow = new QHBoxLayout(carried_);
    carriedRow->setContentsMargins(14, 10, 14, 10);
    carriedRow->setSpacing(10);
    carriedRow->addWidget(glyphLabel(glyphs::link, 20, colors::color(colors::muted)));
    auto* carriedText = new QVBoxLayout;
    carriedText->setSpacing(2);
    carriedText->addWidget(carriedLabel_);
    carriedAmount_->setObjectName(QStringLiteral("open_session_carried_amount"));
    carriedAmount_->setTextFormat(Qt::PlainText);
    // An amount reads left to right in every language.
    carriedAmount_->setLayoutDirection(Qt::LeftToRight);
    carriedAmount_->setText(QString());
    TilloraType::brand(22, {.weight = 700}).applyTo(carriedAmount_);
    carriedText->addWidget(carriedAmount_);
    carriedFrom_->setObjectName(QStringLiteral("open_session_carried_from"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(carriedFrom_);
    carriedText->addWidget(carriedFrom_);
    carriedRow->addLayout(carriedText, 1);
    carriedRow->addWidget(glyphLabel(glyphs::lock, 20, colors::color(colors::muted)));
    column->addWidget(carried_);

    notes_->setObjectName(QStringLiteral("open_session_notes"));
    notes_->setMaxLength(1000);
    column->addWidget(notesLabel_);
    column->addWidget(notes_);
    column->addWidget(error_);

    open_->setObjectName(QStringLiteral("open_session_button"));
    open_->setMinimumHeight(56);
    open_->setIcon(glyphIcon(glyphs::lockOpen, Qt::white));
    column->addSpacing(4);
    column->addWidget(open_);
    connect(open_, &QPushButton::clicked, this, &OpenSessionForm::open);

    // The watches hold a QPointer instead of `this`, so a change that arrives after the form is
    // gone does nothing.
    const QPointer<OpenSessionForm> self(this);
    registerWatch_ = container_.listen(
        posControllerProvider,
        [self](const auto*, const auto&) {
            if (self)
                self->refresh();
        },
        false);
    metaWatch_ = container_.listen(
        posSessionFormMetaProvider,
        [self](const auto*, const auto&) {
            if (self)
                self->refresh();
        },
        false);
    retranslate();
    refresh();
}

// The cashier's own choice comes first, then the register the controller knows, then the branch's
// only register. With no choice and no known register, a list holding just id 4 gives 4, while a
// list of two gives nothing, since picking one would be a guess.
std::optional<Json> OpenSessionForm::registerInEffect() const
{
    if (chosenRegisterId_)
        return chosenRegisterId_;
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    if (state && !state->registerId.is_null())
        return state->registerId;
    const Json* meta = container_.read(posSessionFormMetaProvider).valueOrNull();
    const Json registers = meta ? listOf(*meta, "pos_registers") : Json::array();
    if (registers.size() == 1 && registers[0].is_object()) {
        const Json id = registers[0].value("id", Json());
        if (!id.is_null())
            return id;
    }
    return std::nullopt;
}

// The label falls back from name to code to id, and an entry with none of them still gets a row,
// because rows and list entries must keep the same numbering. Clearing the box also loses its
// selection, so the refresh that follows sets it again.
void OpenSessionForm::fillRegisters(const Json& registers)
{
    const AppLocalizations l10n = l10nOf(this);
    registers_->clear();
    for (const Json& entry : registers) {
        const Json* name = presentValue(entry, "name");
        if (!name)
            name = presentValue(entry, "code");
        if (!name)
            name = presentValue(entry, "id");
        registers_->addItem(l10n.name(name ? plainText(*name) : QString()));
    }
    // Stored together with the rows: refresh() compares against this list to see whether the rows
    // are out of date.
    shownRegisters_ = registers;
}

// Can be called at any time and as often as needed. It leaves the typed float and the notes alone,
// so an update in the background does not wipe what the cashier has entered.
void OpenSessionForm::refresh()
{
    const state::AsyncValue<Json>& metaValue = container_.read(posSessionFormMetaProvider);
    const Json meta = metaValue.valueOrNull() ? *metaValue.valueOrNull() : Json::object();
    Json registers = Json::array();
    // Entries that are not objects are dropped before the rows are made, so the lookups by "id"
    // below and in the choice handler only meet objects.
    for (const Json& entry : listOf(meta, "pos_registers")) {
        if (entry.is_object())
            registers.push_back(entry);
    }
    // Refilled only when the list differs, so a refresh for another reason leaves the rows as they
    // are.
    if (registers != shownRegisters_)
        fillRegisters(registers);
    const bool several = registers.size() > 1;
    registersLabel_->setVisible(several);
    registers_->setVisible(several);

    const std::optional<Json> inEffect = registerInEffect();
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    // The only-register fallback of registerInEffect() is not needed for the selection, as the box
    // is hidden unless there are several registers.
    const Json startsOn = chosenRegisterId_ ? *chosenRegisterId_ : state ? state->registerId : Json();
    // Stays -1 when no row matches, which leaves the box without a selection. Qt selects the first
    // row by itself when a box is filled, and that would look like a register already chosen.
    int current = -1;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (sameIdText(registers[i].value("id", Json()), startsOn))
            current = int(i);
    }
    registers_->setCurrentIndex(current);

    // Reset first, so that after a change of register the amount carried for the previous one does
    // not linger.
    carryForward_.reset();
    if (inEffect) {
        for (const Json& entry : PosApi::pendingCarryForward(meta)) {
            if (sameIdText(entry.value("pos_register_id", Json()), *inEffect)) {
                carryForward_ = entry;
                break;
            }
        }
    }
    // Only one of the two boxes shows, and open() follows the same carryForward_ when it decides
    // whether to read the typed float.
    floatBox_->setVisible(!carryForward_);
    carried_->setVisible(carryForward_.has_value());
    if (carryForward_) {
        carriedAmount_->setText(posMoneyText(presentValue(*carryForward_, "amount")).value_or(QString()));
        const Json* session = presentValue(*carryForward_, "session_id");
        carriedFrom_->setText(l10nOf(this).t(QStringLiteral("Carried forward from session")) + QStringLiteral(" #") +
                              (session ? plainText(*session) : QString()));
    }
    const Json* currency = state ? presentValue(*state->config, "currency") : nullptr;
    const QString currencyText = currency ? plainText(*currency) : QString();
    currency_->setText(currencyText);
    currency_->setVisible(!currencyText.isEmpty());

    // The message is kept in errorText_ and written again here, so it outlasts refreshes until
    // open() next accepts the input.
    error_->setText(errorText_);
    registers_->setEnabled(!busy_);
    float_->setEnabled(!busy_);
    notes_->setEnabled(!busy_);
    // Also locked while the meta loads, because the registers and any carried float are not
    // settled until then.
    open_->setEnabled(!busy_ && !metaValue.isLoading());
}

// The rows are refilled even though the list is unchanged, since the register names go through the
// localization too. The comparison in refresh() would not notice a change of language.
void OpenSessionForm::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    registersLabel_->setText(l10n.t(QStringLiteral("Register")));
    floatLabel_->setText(l10n.t(QStringLiteral("Opening float")));
    floatHelp_->setText(l10n.t(QStringLiteral("Manual opening float")));
    carriedLabel_->setText(l10n.t(QStringLiteral("Opening float")));
    notesLabel_->setText(l10n.t(QStringLiteral("Notes (optional)")));
    open_->setText(l10n.t(QStringLiteral("Open session")));
    fillRegisters(shownRegisters_);
    refresh();
}

void OpenSessionForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OpenSessionForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the focus once, so showing the form again does not pull the cursor away. While a
    // carried float hides the field, the flag stays unset and a later show can still do it.
    if (!focused_ && float_->isVisible()) {
        focused_ = true;
        float_->setFocus(Qt::OtherFocusReason);
    }
}

// The flag is set before anything else because refresh() at the end locks or frees the fields by
// it. The ring stands in for the button's icon, and the check on ring_ keeps a repeated call from
// making a second one.
void OpenSessionForm::setBusy(bool busy)
{
    busy_ = busy;
    showBusyLook(open_, busy);
    if (busy && !ring_) {
        ring_ = new ProgressRing(Qt::white, 18, 2.0, open_);
        // Centres the 18 pixel ring in the button's height: at 56 that is (56 - 18) / 2 = 19 from
        // the top.
        ring_->move(16, (open_->height() - 18) / 2);
        // A child added to a widget that is already visible stays hidden until it is shown.
        ring_->show();
        open_->setIcon(QIcon());
    } else if (!busy && ring_) {
        delete ring_;
        ring_ = nullptr;
        open_->setIcon(glyphIcon(glyphs::lockOpen, Qt::white));
    }
    refresh();
}

void OpenSessionForm::open()
{
    // Enter in the float field comes here without the button, so the button's state is checked as
    // well; this also covers the time the meta is loading.
    if (busy_ || !open_->isEnabled())
        return;
    std::optional<double> openingFloat;
    // With a carried float the typed text is ignored, and no amount is passed on. An empty field
    // passes none either, while text that cannot be read stops here, before the form goes busy.
    if (!carryForward_) {
        const QString typed = float_->text().trimmed();
        if (!typed.isEmpty()) {
            openingFloat = readSessionAmount(typed);
            if (!openingFloat) {
                errorText_ = l10nOf(this).t(QStringLiteral("Enter a valid amount"));
                refresh();
                return;
            }
        }
    }
    // Cleared before setBusy(), whose refresh then takes the old message off the form.
    errorText_.reset();
    setBusy(true);
    // All that the request needs is read now, while the form is in its window. The register passed
    // is only the cashier's explicit choice, so without one the controller is given none.
    runDetached(run(QPointer<OpenSessionForm>(this), QPointer<OverlayHost>(overlayHostFor(this)),
                    container_.notifier(posControllerProvider), notes_->text(), openingFloat, chosenRegisterId_),
                QStringLiteral("pos-session-open"));
}

// Static and with its parameters by value, so they live in the coroutine and outlast the form. The
// shared pointer keeps the controller alive across the wait.
QCoro::Task<> OpenSessionForm::run(QPointer<OpenSessionForm> self, QPointer<OverlayHost> host,
                                   std::shared_ptr<PosController> controller, QString notes,
                                   std::optional<double> openingFloat, std::optional<Json> registerId)
{
    std::exception_ptr failure;
    std::optional<PosController::OpenedSession> opened;
    try {
        auto opening = controller->openSession(notes, openingFloat, registerId);
        opened = co_await std::move(opening);
    } catch (...) {
        // Kept for later, so that success and failure share the path below; it is set exactly when
        // `opened` stays empty.
        failure = std::current_exception();
    }
    // The open itself lifts the gate, which takes the form away: the notice
    // goes to the window the form was in.
    if (opened && host) {
        // The language is taken from the host, as the form may already be gone at this point.
        const AppLocalizations l10n = l10nOf(host);
        host->notices()->showNotice(
            Notice{l10n.t(opened->adopted ? QStringLiteral("This register already has an open session")
                                          : QStringLiteral("Session opened successfully")),
                   NoticeTone::success});
    }
    if (!self)
        co_return;
    // Set before setBusy(), whose refresh puts it on show.
    if (!opened)
        self->errorText_ = sessionErrorText(l10nOf(self), failure, false);
    self->setBusy(false);
    // Comes last because the callback may close whatever holds the form; nothing after it touches
    // `self`.
    if (opened && self->onOpened_)
        self->onOpened_();
}

}  // namespace tillora
