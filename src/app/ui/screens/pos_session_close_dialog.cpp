/*
 * Closes a cash session: the dialog takes the counted cash, a reason for a difference and the cash
 * to carry forward, sends them to the cloud and returns the reply, which showCloseSessionFlow then
 * shows in a summary. Watches on the register, the session detail and the closing preview lead to
 * rebuildRows, which remakes the read-only figures and ends in refresh. refresh derives the rest
 * of the look from the fields, the watched values and the stored error texts, so handlers change
 * those and call it. confirmClose checks the input and starts run, a coroutine that ends in accept
 * or failed.
 */
#include "ui/screens/pos_session_close_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_closing_preview.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_session_detail.h"
#include "data/remote/api_exception.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/api_client_provider.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/pos_session_blocks.h"
#include "ui/screens/pos_session_close_summary.h"
#include "ui/screens/pos_session_texts.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kFieldError = 0xFFB42A2A;

QLabel* smallLabel(QRgb color = colors::muted, int weight = 500)
{
    auto* label = new QLabel;
    label->setWordWrap(true);
    TilloraType::text({.color = colors::color(color), .size = 13, .weight = weight}).applyTo(label);
    return label;
}

// Starts hidden; setFieldError shows it together with the field's error look.
QLabel* fieldErrorLabel(const char* name)
{
    QLabel* label = smallLabel(kFieldError, 600);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

QLineEdit* amountField(const char* name, int size)
{
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(QStringLiteral("0"));
    // Limits only the characters: "1.2.3" and an empty field pass too, and whether the text is an
    // amount is settled where it is read. The direction is fixed below so that digits and
    // separators keep their order in a right-to-left language.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setLayoutDirection(Qt::LeftToRight);
    TilloraType::brand(size, {.weight = 600}).applyTo(field);
    return field;
}

void setFieldError(QLabel* label, QLineEdit* field, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
    field->setProperty("error", text.has_value());
    // Qt does not apply style sheet rules again when a dynamic property changes, so the field is
    // polished anew; without this the error look would not follow the property.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

// The first message the cloud gave for a field: a list's first item, a text.
std::optional<QString> fieldMessage(const Json& errors, const char* field)
{
    const Json* value = presentValue(errors, field);
    if (!value)
        return std::nullopt;
    if (value->is_array()) {
        if (value->empty())
            return std::nullopt;
        return plainText((*value)[0]);
    }
    // An empty text or another type, say a number, counts as no message, as an empty list does
    // above, which lets failed() fall back to a general text.
    if (value->is_string() && !value->get<std::string>().empty())
        return plainText(*value);
    return std::nullopt;
}

// Indexed by the CarryMode value, as the chips are, so the order here must match the enum.
const char* const kModeTexts[] = {"No carry forward", "Specific amount", "All counted cash"};

}  // namespace

// Creates the widgets, lays them out, connects them and then subscribes. rowsLayout_ is built on
// rows_, and members are initialised in the order of their declaration, so rows_ must stay
// declared before it. The texts are left to refresh(), which the first follow() reaches.
CloseSessionDialog::CloseSessionDialog(state::Container& container, QWidget* parent)
    : Overlay<Json>(parent),
      container_(container),
      title_(new QLabel),
      number_(new QLabel),
      loading_(new QWidget),
      previewError_(new SessionErrorLine),
      retry_(new QPushButton),
      form_(new QWidget),
      rows_(new QWidget),
      rowsLayout_(new QVBoxLayout(rows_)),
      countedLabel_(smallLabel()),
      countedCurrency_(new QLabel),
      counted_(amountField("close_counted", 24)),
      countedError_(fieldErrorLabel("close_counted_error")),
      differenceBox_(new QFrame),
      differenceIcon_(new QLabel),
      differenceTitle_(new QLabel),
      differenceAmount_(new QLabel),
      differenceLabel_(new QLabel),
      reasonBox_(new QWidget),
      reasonLabel_(smallLabel()),
      reasonHelp_(smallLabel(colors::hint, 400)),
      reason_(new QLineEdit),
      reasonError_(fieldErrorLabel("close_reason_error")),
      carryTitle_(smallLabel()),
      carryBox_(new QWidget),
      carryLabel_(smallLabel()),
      carryCurrency_(new QLabel),
      carry_(amountField("close_carry", 18)),
      carryError_(fieldErrorLabel("close_carry_error")),
      removedRow_(new QWidget),
      removedLabel_(new QLabel),
      removedValue_(new QLabel),
      error_(new SessionErrorLine),
      cancel_(new QPushButton),
      confirm_(new QPushButton)
{
    setObjectName(QStringLiteral("close_session_dialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(glyphLabel(glyphs::lock, 22, colors::color(colors::ink)));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    header->addWidget(title_, 1);
    number_->setObjectName(QStringLiteral("close_session_number"));
    TilloraType::brand(15, {.color = colors::color(colors::muted), .weight = 700}).applyTo(number_);
    header->addWidget(number_);
    outer->addLayout(header);

    body_ = new QWidget;
    QWidget* body = body_;
    // The scroll area is at least 456 wide, 16 more than the body, so a vertical scroll bar up to
    // that width covers none of the content.
    body->setFixedWidth(440);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll_ = new QScrollArea;
    QScrollArea* scroll = scroll_;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->setMinimumWidth(456);
    outer->addWidget(scroll, 1);

    loading_->setFixedHeight(140);
    auto* ringBox = new QVBoxLayout(loading_);
    ringBox->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3.0), 0, Qt::AlignCenter);
    column->addWidget(loading_);
    previewError_->setObjectName(QStringLiteral("close_preview_error"));
    column->addWidget(previewError_);
    retry_->setObjectName(QStringLiteral("close_retry"));
    retry_->setProperty("variant", QStringLiteral("outlined"));
    retry_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::ink)));
    column->addWidget(retry_, 0, Qt::AlignLeading);
    // Only invalidates the preview; the watch on it then redraws the dialog. Without a session id
    // there is no preview to ask for.
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (sessionId_)
            container_.invalidate(posClosingPreviewProvider(*sessionId_));
    });

    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(12);
    form->addWidget(rows_);

    // Counted cash.
    auto* countedColumn = new QVBoxLayout;
    countedColumn->setSpacing(4);
    countedColumn->addWidget(countedLabel_);
    auto* countedRow = new QHBoxLayout;
    TilloraType::brand(22, {.color = colors::color(colors::muted)}).applyTo(countedCurrency_);
    countedRow->addWidget(countedCurrency_);
    countedRow->addWidget(counted_, 1);
    countedColumn->addLayout(countedRow);
    countedColumn->addWidget(countedError_);
    form->addLayout(countedColumn);
    // textEdited fires for the user's typing, not for setText. A stored error belongs to the old
    // text, so it goes with the first edit, and refresh() works out the difference and the confirm
    // button anew.
    connect(counted_, &QLineEdit::textEdited, this, [this] {
        countedErrorText_.reset();
        refresh();
    });

    // The difference, coloured by its look.
    differenceBox_->setObjectName(QStringLiteral("close_difference"));
    auto* differenceRow = new QHBoxLayout(differenceBox_);
    differenceRow->setContentsMargins(14, 10, 14, 10);
    differenceRow->setSpacing(10);
    differenceRow->addWidget(differenceIcon_);
    auto* differenceText = new QVBoxLayout;
    differenceText->setSpacing(0);
    differenceText->addWidget(differenceTitle_);
    differenceAmount_->setObjectName(QStringLiteral("close_difference_amount"));
    // Keeps the sign in front of the digits in a right-to-left language.
    differenceAmount_->setLayoutDirection(Qt::LeftToRight);
    differenceText->addWidget(differenceAmount_);
    differenceRow->addLayout(differenceText, 1);
    differenceLabel_->setObjectName(QStringLiteral("close_difference_label"));
    differenceRow->addWidget(differenceLabel_);
    form->addWidget(differenceBox_);

    // The reason, required while the count differs.
    auto* reasonColumn = new QVBoxLayout(reasonBox_);
    reasonColumn->setContentsMargins(0, 0, 0, 0);
    reasonColumn->setSpacing(4);
    reasonColumn->addWidget(reasonLabel_);
    reason_->setObjectName(QStringLiteral("close_reason"));
    reason_->setMaxLength(500);
    reasonColumn->addWidget(reason_);
    reasonColumn->addWidget(reasonHelp_);
    reasonColumn->addWidget(reasonError_);
    form->addWidget(reasonBox_);
    connect(reason_, &QLineEdit::textEdited, this, [this] {
        reasonErrorText_.reset();
        refresh();
    });

    // Cash for the next session.
    form->addWidget(carryTitle_);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QPushButton;
        chip->setObjectName(QStringLiteral("close_mode_%1").arg(i));
        chip->setCheckable(true);
        chip->setProperty("variant", QStringLiteral("outlined"));
        chip->setMinimumHeight(40);
        chips_[i] = chip;
        chipRow->addWidget(chip);
        // A click on a checkable button toggles it, so clicking the chosen chip would switch it
        // off. setMode() ends in refresh(), which sets the three checks from mode_ again and so
        // keeps exactly one chip on.
        connect(chip, &QPushButton::clicked, this, [this, i] { setMode(CarryMode(i)); });
    }
    chipRow->addStretch(1);
    form->addLayout(chipRow);
    auto* carryColumn = new QVBoxLayout(carryBox_);
    carryColumn->setContentsMargins(0, 0, 0, 0);
    carryColumn->setSpacing(4);
    carryColumn->addWidget(carryLabel_);
    auto* carryRow = new QHBoxLayout;
    TilloraType::brand(16, {.color = colors::color(colors::muted)}).applyTo(carryCurrency_);
    carryRow->addWidget(carryCurrency_);
    carryRow->addWidget(carry_, 1);
    carryColumn->addLayout(carryRow);
    carryColumn->addWidget(carryError_);
    form->addWidget(carryBox_);
    connect(carry_, &QLineEdit::textEdited, this, [this] {
        carryErrorText_.reset();
        refresh();
    });

    auto* removed = new QHBoxLayout(removedRow_);
    removed->setContentsMargins(0, 0, 0, 0);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(removedLabel_);
    removed->addWidget(removedLabel_, 1);
    removedValue_->setObjectName(QStringLiteral("close_removed"));
    removedValue_->setLayoutDirection(Qt::LeftToRight);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 700}).applyTo(removedValue_);
    removed->addWidget(removedValue_);
    form->addWidget(removedRow_);
    column->addWidget(form_);
    error_->setObjectName(QStringLiteral("close_error"));
    column->addWidget(error_);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_->setObjectName(QStringLiteral("close_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    confirm_->setObjectName(QStringLiteral("close_confirm"));
    confirm_->setProperty("variant", QStringLiteral("danger"));
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);
    outer->addLayout(actions);
    // While a close is under way Cancel does nothing, so the dialog is still there to show how the
    // request ended.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            dismiss();
    });
    connect(confirm_, &QPushButton::clicked, this, &CloseSessionDialog::confirmClose);

    // The callbacks hold a QPointer, so a call that comes after the dialog is gone does nothing.
    const QPointer<CloseSessionDialog> self(this);
    registerWatch_ = container_.listen(
        posControllerProvider,
        [self](const auto*, const auto&) {
            if (self)
                self->follow();
        },
        false);
    detailWatch_ = container_.listen(
        posSessionDetailProvider,
        [self](const auto*, const auto&) {
            if (self)
                self->rebuildRows();
        },
        false);
    // The first fill by hand: it takes the session id if the register already has one and sets the
    // texts, which would otherwise stay empty until a watch fired.
    follow();
}

QPushButton* CloseSessionDialog::modeChip(CarryMode mode) const
{
    return chips_[int(mode)];
}

// Takes the session id once, from the first register state that has one. Later states do not
// replace it, so the dialog stays with its session even when the register's id becomes null or
// changes.
void CloseSessionDialog::follow()
{
    if (!sessionId_) {
        const PosState* state = container_.read(posControllerProvider).valueOrNull();
        if (state && !state->sessionId.is_null()) {
            sessionId_ = apiIdOf(state->sessionId).text;
            watchPreview();
        }
    }
    // Done even when the id is unchanged, because the currency and the precision also depend on
    // the register's configuration.
    rebuildRows();
}

// Needs sessionId_ to be set. follow() calls it only in the pass that sets the id, so the preview
// is subscribed to once.
void CloseSessionDialog::watchPreview()
{
    const QPointer<CloseSessionDialog> self(this);
    previewWatch_ = container_.listen(
        posClosingPreviewProvider(*sessionId_),
        [self](const auto*, const auto&) {
            if (self)
                self->previewChanged();
        },
        false);
}

void CloseSessionDialog::previewChanged()
{
    // The cloud closed the session already: the register must learn it.
    if (alreadyClosed()) {
        const std::shared_ptr<PosController> controller = container_.notifier(posControllerProvider);
        // Nothing here waits for the refresh; what it changes in the register comes back through
        // the watch that calls follow().
        runDetached(controller->refreshSession(), QStringLiteral("pos-session-refresh"));
    }
    rebuildRows();
}

// Null without a session id or while the preview has no value. The pointer leads into the
// container's own value, so callers in this dialog copy the Json instead of keeping the pointer.
const Json* CloseSessionDialog::preview() const
{
    if (!sessionId_)
        return nullptr;
    return container_.read(posClosingPreviewProvider(*sessionId_)).valueOrNull();
}

// A 400 answer to the preview is read as a session closed already. Other statuses and other
// exceptions are ordinary failures, for which refresh() offers Retry.
bool CloseSessionDialog::alreadyClosed() const
{
    if (!sessionId_)
        return false;
    const state::AsyncValue<Json>& value = container_.read(posClosingPreviewProvider(*sessionId_));
    if (!value.isError())
        return false;
    try {
        // An exception_ptr can be looked into only by throwing it again and catching it by type.
        std::rethrow_exception(value.error());
    } catch (const ApiException& failure) {
        return failure.statusCode() == 400;
    } catch (...) {
        return false;
    }
}

// Read from the field on each call, so there is no stored number that could fall behind the text;
// empty when the text is no amount.
std::optional<double> CloseSessionDialog::counted() const
{
    return readSessionAmount(counted_->text());
}

// The one source of the difference for both refresh() and confirmClose(), so the box on screen and
// the demand for a reason rest on the same figure. A missing preview or configuration is replaced
// by an empty object; an empty result means that no difference can be given.
std::optional<double> CloseSessionDialog::differenceNow() const
{
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    const Json config = state ? *state->config : Json::object();
    const Json shown = preview() ? *preview() : Json::object();
    return close_figures::difference(counted(), shown, close_figures::precision(shown, config));
}

// Formats with the precision that differenceNow() uses, taken from the same preview and
// configuration.
QString CloseSessionDialog::money(double value) const
{
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    const Json config = state ? *state->config : Json::object();
    const Json shown = preview() ? *preview() : Json::object();
    const QString currency = close_figures::currency(shown, config);
    return sessionMoneyText(value, close_figures::precision(shown, config), close_figures::moneyStyle(shown, currency));
}

void CloseSessionDialog::rebuildRows()
{
    const AppLocalizations l10n = l10nOf(this);
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted; otherwise the old rows would stay on screen under the new ones.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Json shown = preview() ? *preview() : Json::object();
    const state::AsyncValue<std::optional<Json>>& detailValue = container_.read(posSessionDetailProvider);
    // Two layers can be empty: the provider may have no value yet, and a loaded value may hold no
    // detail. Both become an empty object, and the rows read from it then drop out.
    const Json detail = detailValue.valueOrNull() && *detailValue.valueOrNull() ? **detailValue.valueOrNull()
                                                                                 : Json::object();
    // Reads a nested name, as in {"opened_by": {"name": "..."}}. If either level is missing the
    // row has no value and is not shown.
    const auto nameOf = [](const Json& object, const char* key) -> std::optional<QString> {
        const Json* inner = presentValue(object, key);
        const Json* name = inner ? presentValue(*inner, "name") : nullptr;
        return name ? std::optional<QString>(plainText(*name)) : std::nullopt;
    };
    const auto text = [](const Json& object, const char* key) -> std::optional<QString> {
        const Json* value = presentValue(object, key);
        return value ? std::optional<QString>(plainText(*value)) : std::nullopt;
    };
    const auto moneyOf = [&shown](const char* key) { return posMoneyText(presentValue(shown, key)); };
    rowsLayout_->addWidget(new SessionSectionRows(l10n, std::nullopt,
                                                  {{QStringLiteral("Cashier"), nameOf(detail, "opened_by")},
                                                   {QStringLiteral("Opened at"), text(detail, "opened_at")},
                                                   {QStringLiteral("Opening float"), moneyOf("opening_float")}}));
    // A figure missing from the preview gives an empty value, and a section left without rows
    // hides itself, so this needs no test for a preview that has not arrived.
    rowsLayout_->addWidget(new SessionSectionRows(l10n, QStringLiteral("Sales"),
                                                  {{QStringLiteral("Cash sales"), moneyOf("system_cash_sales")},
                                                   {QStringLiteral("Card sales"), moneyOf("system_card_sales")},
                                                   {QStringLiteral("Other sales"), moneyOf("system_other_sales")},
                                                   {QStringLiteral("Total refunds"), moneyOf("total_refunds")},
                                                   {QStringLiteral("Orders count"), text(shown, "orders_count")}}));
    if (const std::optional<QString> expected = moneyOf("expected_cash")) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("session_box"));
        box->setStyleSheet(QStringLiteral("QFrame#session_box { background: #F3F0EA; border-radius: 12px; }"));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(14, 10, 14, 10);
        lines->setSpacing(2);
        auto* label = new QLabel(l10n.t(QStringLiteral("Expected cash")));
        TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 500}).applyTo(label);
        lines->addWidget(label);
        auto* amount = new QLabel(*expected);
        amount->setObjectName(QStringLiteral("close_expected"));
        amount->setLayoutDirection(Qt::LeftToRight);
        amount->setAlignment(Qt::AlignLeading);
        TilloraType::brand(26, {.weight = 700}).applyTo(amount);
        lines->addWidget(amount);
        for (const auto& [key, labelText] : {std::pair{"cash_in", "Cash in"}, std::pair{"cash_out", "Cash out"}}) {
            const Json* value = presentValue(shown, key);
            // A missing or unreadable amount counts as 0 and is skipped like a real 0: with
            // cash_in 0 and cash_out 25 only the "Cash out" row appears.
            if (posMoneyAmount(value).value_or(0) == 0)
                continue;
            lines->addWidget(new SessionInfoRow(l10n.t(QLatin1String(labelText)),
                                                posMoneyText(value).value_or(QString())));
        }
        rowsLayout_->addWidget(box);
    }
    // Last, so that each rebuild also brings the texts, the difference and the buttons in line
    // with the new figures.
    refresh();
}

// Can be called at any time and as often as needed: it sets the labels and states from scratch and
// never writes into the three input fields, so typing and the cursor are not disturbed.
void CloseSessionDialog::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Close session")));
    number_->setText(sessionId_ ? QStringLiteral("#") + *sessionId_ : QString());
    countedLabel_->setText(l10n.t(QStringLiteral("Counted cash")));
    reasonLabel_->setText(l10n.t(QStringLiteral("Reason for difference")) + QStringLiteral(" *"));
    reasonHelp_->setText(l10n.t(QStringLiteral("Required when the counted cash differs from the expected cash")));
    carryTitle_->setText(l10n.t(QStringLiteral("Cash for next session")));
    carryLabel_->setText(l10n.t(QStringLiteral("Carry-forward amount")));
    removedLabel_->setText(l10n.t(QStringLiteral("Cash removed from register")));
    differenceTitle_->setText(l10n.t(QStringLiteral("Difference")));
    retry_->setText(l10n.t(QStringLiteral("Retry")));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    confirm_->setText(l10n.t(QStringLiteral("Confirm close")));
    for (int i = 0; i < 3; ++i) {
        chips_[i]->setText(l10n.t(QLatin1String(kModeTexts[i])));
        // Checked state, variant and colours all follow from mode_, whatever a click did to the
        // chip itself.
        chips_[i]->setChecked(int(mode_) == i);
        chips_[i]->setProperty("variant", int(mode_) == i ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        chips_[i]->setStyleSheet(int(mode_) == i ? QStringLiteral("background: #0E1030; color: white; border: none;")
                                                 : QString());
        chips_[i]->setEnabled(!busy_);
    }

    const state::AsyncValue<Json>* previewValue =
        sessionId_ ? &container_.read(posClosingPreviewProvider(*sessionId_)) : nullptr;
    // No session id counts as loading too, so the ring turns until the register names a session.
    const bool loading = !previewValue || previewValue->isLoading();
    const bool closed = alreadyClosed();
    loading_->setVisible(loading);
    // The pointer can be read here and in the next statement because a null one already counts as
    // loading.
    const bool failed = !loading && previewValue->isError();
    previewError_->setText(failed ? std::optional<QString>(sessionErrorText(l10n, previewValue->error(), true))
                                  : std::nullopt);
    // For a closed session Retry, the form and the confirm button all go, which leaves the message
    // and Cancel.
    retry_->setVisible(failed && !closed);
    retry_->setEnabled(sessionId_.has_value());
    // The form also shows when the preview failed for another reason, so a count can be entered
    // and sent without the cloud's figures.
    form_->setVisible(!loading && !closed);

    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    const Json config = state ? *state->config : Json::object();
    const Json shown = preview() ? *preview() : Json::object();
    const QString currency = close_figures::currency(shown, config);
    countedCurrency_->setText(currency);
    countedCurrency_->setVisible(!currency.isEmpty());
    carryCurrency_->setText(currency);
    carryCurrency_->setVisible(!currency.isEmpty());

    const std::optional<double> count = counted();
    const std::optional<double> difference = differenceNow();
    differenceBox_->setVisible(difference.has_value());
    if (difference) {
        const DifferenceLook look = posDifferenceLook(l10n, *difference);
        differenceBox_->setStyleSheet(
            QStringLiteral("QFrame#close_difference { background: %1; border-radius: 12px; }").arg(look.background.name()));
        differenceIcon_->setPixmap(glyphIcon(look.icon, look.foreground).pixmap(22, 22));
        // Formats the size alone and puts the sign in front, so it stands before whatever the
        // money text starts with: -2.5 is formatted as 2.5 and then gets the minus. An exact 0
        // gets no sign.
        QString amount = money(std::abs(*difference));
        if (*difference > 0)
            amount = u'+' + amount;
        else if (*difference < 0)
            amount = u'-' + amount;
        differenceAmount_->setText(amount);
        differenceLabel_->setText(look.label);
        for (QLabel* label : {differenceTitle_, differenceAmount_, differenceLabel_})
            TilloraType::text({.color = look.foreground, .size = label == differenceAmount_ ? 18.0 : 13.0, .weight = 700})
                .applyTo(label);
    }
    // A stored error keeps the box open even without a difference; otherwise a message from the
    // cloud about the reason could not be seen.
    reasonBox_->setVisible((difference && *difference != 0) || reasonErrorText_);
    setFieldError(countedError_, counted_, countedErrorText_);
    setFieldError(reasonError_, reason_, reasonErrorText_);

    const CarryAmount carry = close_figures::carryAmount(mode_, count, carry_->text());
    carryBox_->setVisible(mode_ == CarryMode::specific);
    std::optional<QString> carryMessage = carryErrorText_;
    // A stored error comes first; without one, a text that gives no valid amount is marked while
    // it is being typed. An empty field gets no message here.
    if (!carryMessage && !carry_->text().trimmed().isEmpty() && !carry.valid)
        carryMessage = l10n.t(QStringLiteral("Enter an amount between zero and the counted cash"));
    setFieldError(carryError_, carry_, carryMessage);
    removedRow_->setVisible(count && carry.valid);
    // With 500 counted and 200 carried forward, 300 is removed; without a carry amount it is the
    // whole 500.
    if (count && carry.valid)
        removedValue_->setText(money(*count - carry.amount.value_or(0)));

    error_->setText(errorText_);
    counted_->setEnabled(!busy_);
    reason_->setEnabled(!busy_);
    carry_->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    confirm_->setVisible(!closed);
    // A missing reason does not switch the button off: confirmClose() reports it under the field
    // instead.
    confirm_->setEnabled(!busy_ && count && carry.valid && !loading && !closed);
    // As tall as the content, up to what a till's window leaves; then it scrolls.
    scroll_->setMinimumHeight(std::min(body_->sizeHint().height(), 520));
    // The form may have become visible just above, so this is the first moment when the count can
    // take the focus.
    focusCountOnce();
}

void CloseSessionDialog::setMode(CarryMode mode)
{
    if (busy_)
        return;
    mode_ = mode;
    carryErrorText_.reset();
    refresh();
}

void CloseSessionDialog::changeEvent(QEvent* event)
{
    // The rows hold labels translated when they were built, so refresh() alone would leave them in
    // the old language.
    if (event->type() == QEvent::LocaleChange)
        rebuildRows();
    Overlay<Json>::changeEvent(event);
}

void CloseSessionDialog::showEvent(QShowEvent* event)
{
    Overlay<Json>::showEvent(event);
    // The refresh in the constructor ran before the dialog was visible and could not set the
    // focus, so it is tried again here.
    focusCountOnce();
}

// The count takes the keyboard as soon as it first shows (after the preview).
void CloseSessionDialog::focusCountOnce()
{
    // isVisible() is false while a parent is hidden, so early calls do not use up the one turn.
    // Once focused_ is set, later refreshes leave the focus alone and do not pull it out of the
    // reason or carry field.
    if (focused_ || !isVisible() || !form_->isVisible())
        return;
    focused_ = true;
    counted_->setFocus(Qt::OtherFocusReason);
}

// refresh() comes last because it reads busy_ to lock the fields, the chips and the buttons.
void CloseSessionDialog::setBusy(bool busy)
{
    busy_ = busy;
    showBusyLook(confirm_, busy);
    // The test of ring_ keeps a repeated call from adding a second ring; setting it to null after
    // the delete lets the next attempt make a new one.
    if (busy && !ring_) {
        ring_ = new ProgressRing(Qt::white, 16, 2.0, confirm_);
        // The ring is placed by hand over the button, centred in its height: for a height of 40 it
        // sits at 12.
        ring_->move(10, (confirm_->height() - 16) / 2);
        ring_->show();
    } else if (!busy && ring_) {
        delete ring_;
        ring_ = nullptr;
    }
    refresh();
}

// Checks the count, then the reason, then the carry amount, and stops at the first that fails, so
// one new message appears at a time. Nothing is sent before all three pass.
void CloseSessionDialog::confirmClose()
{
    if (busy_)
        return;
    const AppLocalizations l10n = l10nOf(this);
    const std::optional<double> count = counted();
    if (!count) {
        countedErrorText_ = l10n.t(QStringLiteral("Enter a valid amount"));
        refresh();
        return;
    }
    const std::optional<double> difference = differenceNow();
    const QString reason = reason_->text().trimmed();
    // An unknown difference asks for no reason; only one that is known and not 0 does.
    if (difference && *difference != 0 && reason.isEmpty()) {
        reasonErrorText_ = l10n.t(QStringLiteral("Reason is required when there is a difference"));
        refresh();
        return;
    }
    const CarryAmount carry = close_figures::carryAmount(mode_, count, carry_->text());
    if (!carry.valid) {
        carryErrorText_ = l10n.t(QStringLiteral("Enter an amount between zero and the counted cash"));
        refresh();
        return;
    }
    // Messages from an earlier attempt go before the new one, so what shows afterwards belongs to
    // the latest answer.
    errorText_.reset();
    countedErrorText_.reset();
    reasonErrorText_.reset();
    carryErrorText_.reset();
    setBusy(true);
    if (!sessionId_) {
        // Without an id there is nothing to send, so the error takes the shape of a 400 answer and
        // goes through failed(), which also ends the busy state set above.
        failed(std::make_exception_ptr(ApiException(ApiErrorKind::http, QStringLiteral("This session is already closed"), 400)));
        return;
    }
    // An exact count needs no reason, and none is sent.
    std::optional<QString> sentReason;
    // A reason typed for a difference of -5 is left out once the count is corrected to match. When
    // no difference could be worked out, the typed reason is sent.
    if (!reason.isEmpty() && !(difference && *difference == 0))
        sentReason = reason;
    // The arguments are values or weak handles, as the task goes on after this method has
    // returned. Without carry-forward no amount is sent, whatever the carry field holds.
    runDetached(run(QPointer<CloseSessionDialog>(this), container_.weak(), *sessionId_, *count,
                    mode_ == CarryMode::none ? std::nullopt : carry.amount, sentReason),
                QStringLiteral("pos-session-close"));
}

// The dialog and the container can both go away during an await, so each is tested again before
// its next use. The dialog is reached only through self.
QCoro::Task<> CloseSessionDialog::run(QPointer<CloseSessionDialog> self, state::WeakContainer container,
                                      QString sessionId, double counted, std::optional<double> carry,
                                      std::optional<QString> reason)
{
    std::exception_ptr failure;
    std::optional<Json> reply;
    try {
        const std::shared_ptr<OrderRepository> orders = container->read(orderRepositoryProvider);
        auto asking = orders->hasPendingRegisterSales(Json(toUtf8(sessionId)));
        const bool pending = co_await std::move(asking);
        if (!container)
            co_return;
        // Pending sales stop the close before anything is sent. The throw lands in the handler
        // below and reaches the user through failed(), the same way as an error from the cloud.
        if (pending) {
            // Another sync pass, and the preview asks again after it.
            container->invalidate(posClosingPreviewProvider(sessionId));
            throw ApiException(ApiErrorKind::http, QString::fromLatin1(kSyncBeforeClosing));
        }
        const PosApi api(container->read(apiClientProvider));
        auto closing = api.closeSession(ApiId(sessionId), counted, carry, reason);
        reply = co_await std::move(closing);
    } catch (...) {
        // Kept for after the handler, so that success and failure pass the same test of self and
        // container.
        failure = std::current_exception();
    }
    if (!self || !container)
        co_return;
    if (reply) {
        // What needs the dialog comes before accept(): the notice finds its host through self, and
        // the controller is fetched early, so the refresh at the end depends on neither the dialog
        // nor the container.
        showSessionSuccess(self, l10nOf(self).t(QStringLiteral("Session closed successfully")));
        const std::shared_ptr<PosController> controller = container->notifier(posControllerProvider);
        self->setBusy(false);
        self->accept(*reply);
        runDetached(controller->refreshSession(), QStringLiteral("pos-session-refresh"));
        co_return;
    }
    self->failed(failure);
}

// Sorts an error into the messages under the fields or the general line. Its callers set the
// dialog busy first, and it ends that state.
void CloseSessionDialog::failed(std::exception_ptr failure)
{
    const AppLocalizations l10n = l10nOf(this);
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        // An answer without a body, or with a body or "errors" of another shape, gives an empty
        // object here and so leads to the general text.
        const Json body = error.body().value_or(Json());
        const Json* errors = body.is_object() ? presentValue(body, "errors") : nullptr;
        const Json fields = errors && errors->is_object() ? *errors : Json::object();
        // Maps the cloud's field names to the inputs. With {"errors": {"declared_cash": ["Too
        // low"]}} the text goes under the count and the general line stays empty, since it is
        // filled only when none of the three has a message.
        countedErrorText_ = fieldMessage(fields, "declared_cash");
        reasonErrorText_ = fieldMessage(fields, "discrepancy_reason");
        carryErrorText_ = fieldMessage(fields, "carry_forward_amount");
        if (!countedErrorText_ && !reasonErrorText_ && !carryErrorText_)
            errorText_ = sessionErrorText(l10n, failure, true);
    } catch (...) {
        errorText_ = describeError(std::current_exception());
    }
    // Also redraws, so the error texts must be set before it.
    setBusy(false);
}

// Shows the dialog, waits for its reply and then shows the summary. Without an overlay host or a
// container it ends without showing anything.
QCoro::Task<> showCloseSessionFlow(state::WeakContainer container, QPointer<QWidget> context)
{
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    if (!host || !container)
        co_return;
    const QPointer<OverlayHost> overlays(host);
    auto* dialog = new CloseSessionDialog(*container);
    // Leaves Cancel as the way out for the user, and Cancel is locked while a close is being sent.
    auto closing = overlays->showDialog(dialog, OverlayOptions{.dismissible = false});
    const std::optional<Json> reply = co_await std::move(closing);
    // No reply means the dialog was left without closing the session, so no summary follows. The
    // handles are tested again because the wait lasts as long as the dialog is open.
    if (!reply || !context || !overlays || !container)
        co_return;
    auto* summary = new CloseSummaryDialog(*container, *reply);
    auto showing = overlays->showDialog(summary);
    co_await std::move(showing);
}

}  // namespace tillora
