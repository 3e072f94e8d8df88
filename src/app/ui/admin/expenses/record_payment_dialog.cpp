/*
 * Builds the dialog that records one payment against an expense, setting the source picker between
 * the blocks of a PaymentForm. Signals from the inputs write straight into draft_, which submit
 * checks against the amount due and then posts. A reply ends the overlay with that reply; a
 * failure is stored in errors_ and generalError_, and refresh puts it on screen. saving_ spans the
 * request: it locks the inputs and turns away a second submit.
 */
#include "ui/admin/expenses/record_payment_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/admin/value_text.h"
#include "data/expenses/expense_values.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "http/url_path.h"
#include "ui/admin/expenses/expense_money.h"
#include "ui/admin/expenses/payment_source_field.h"
#include "ui/admin/form_error.h"
#include "ui/admin/payment_form.h"
#include "ui/localization.h"

namespace tillora::expenses {

RecordPaymentDialog::RecordPaymentDialog(state::Container& container, Json expense, QWidget* parent)
    : Overlay<Json>(parent),
      container_(container),
      expense_(std::move(expense)),
      form_(std::make_unique<PaymentForm>(this, QStringLiteral("record_payment"))),
      source_(nullptr)
{
    setObjectName(QStringLiteral("record_payment"));
    QVBoxLayout* column = form_->column();
    // 1. What is due (the form's), 2. the amount.
    column->addWidget(form_->amountBlock());
    // 3. The source: always one of the two, chosen by the user.
    source_ = new PaymentSourceField(_sourceOptions(Json()), std::nullopt, [this](const QString& value) {
        if (saving_)
            return;
        // The choice clears just the source's own error; an amount error stays until the next
        // submit. refresh() then hands the value back to the picker, which waits for its owner to
        // set it.
        draft_.source = value;
        errors_.source.reset();
        refresh();
    });
    column->addWidget(source_);
    // 4. The method, 5. notes, 6. the general error.
    column->addWidget(form_->methodBlock());
    column->addWidget(form_->notesBlock());
    column->addWidget(form_->generalErrorLabel());
    // 7. The actions (the form's).
    connect(form_->cancel(), &QPushButton::clicked, this, &OverlayPanel::dismiss);
    // A click handler cannot await, so the task is handed to runDetached.
    connect(form_->submit(), &QPushButton::clicked, this,
            [this] { runDetached(submit(), QStringLiteral("record-payment:submit")); });
    // The item's data goes into the draft, not its shown text, so the stored method does not
    // depend on the language.
    connect(form_->method(), &QComboBox::currentIndexChanged, this,
            [this](int index) { draft_.method = form_->method()->itemData(index).toString(); });
    connect(form_->amount(), &QLineEdit::textChanged, this, [this](const QString& text) { draft_.amount = text; });
    connect(form_->notes(), &QLineEdit::textChanged, this, [this](const QString& text) { draft_.notes = text; });
    // Comes last because refresh(), which it calls, dereferences source_.
    retranslate();
}

// Defined here, where PaymentForm is a complete type; the header just declares it, and the
// unique_ptr needs the full type to delete it.
RecordPaymentDialog::~RecordPaymentDialog() = default;

void RecordPaymentDialog::showEvent(QShowEvent* event)
{
    Overlay<Json>::showEvent(event);
    form_->focusAmountSoon();
}

QLineEdit* RecordPaymentDialog::amountInput() const
{
    return form_->amount();
}

QComboBox* RecordPaymentDialog::methodInput() const
{
    return form_->method();
}

QLineEdit* RecordPaymentDialog::notesInput() const
{
    return form_->notes();
}

QPushButton* RecordPaymentDialog::submitButton() const
{
    return form_->submit();
}

QPushButton* RecordPaymentDialog::cancelButton() const
{
    return form_->cancel();
}

QString RecordPaymentDialog::amountError() const
{
    return form_->amountError();
}

QString RecordPaymentDialog::errorText() const
{
    return form_->generalError();
}

QCoro::Task<> RecordPaymentDialog::submit()
{
    return runSubmit(QPointer<RecordPaymentDialog>(this));
}

// Static, with a guarded pointer in place of this, so the coroutine can tell after its wait
// whether the dialog still exists.
QCoro::Task<> RecordPaymentDialog::runSubmit(QPointer<RecordPaymentDialog> self)
{
    // 1-5.
    if (!self || self->saving_ || self->isFinished())
        co_return;
    const PaymentErrors checked = _validatePayment(self->draft_, _amountOf(jsonMember(self->expense_, "due_amount")));
    if (!checked.valid()) {
        self->errors_ = checked;
        self->refresh();
        co_return;
    }
    // 6.
    self->setSaving(true);
    // Messages of the last attempt go away before the request starts, so none stands beside a
    // running save.
    self->errors_ = {};
    self->generalError_.reset();
    self->refresh();
    // The coroutine holds its own share of the client, which keeps it alive through the wait even
    // if the dialog goes.
    const std::shared_ptr<ApiClient> client = self->container_.read(apiClientProvider);
    const Json& id = jsonMember(self->expense_, "id");
    UrlPath path(QStringLiteral("accounting/expenses"));
    // An integer id of 7 gives accounting/expenses/7/payments; an id of another type goes in as
    // its text.
    path.segment(id.is_number_integer() ? QString::number(id.get<qint64>()) : valueText(id)).fixed(QStringLiteral("payments"));
    const Json body = _paymentPayload(self->draft_);
    // The outcome is gathered in these three and applied after the try block, so one check of self
    // covers success and failure alike.
    std::optional<Json> reply;
    PaymentErrors refused;
    std::optional<QString> general;
    try {
        QCoro::Task<Json> request = client->post(path.text(), body);
        reply = co_await std::move(request);
    } catch (const ApiException& error) {
        // 8.
        refused = PaymentErrors{.amount = _fieldError(error, "amount"), .source = _fieldError(error, "source")};
        // valid() here means that neither field got a message, so the refusal has to show as the
        // general error.
        if (refused.valid())
            general = error.message();
    } catch (const std::exception& error) {
        // 9.
        general = QString::fromUtf8(error.what());
    }
    // The dialog may have been destroyed or finished during the wait; the outcome is then dropped
    // without touching it.
    if (!self || self->isFinished())
        co_return;
    if (reply) {
        // 7. The reply as it came: an object, or {} for none.
        self->accept(reply->is_object() ? *reply : Json::object());
        co_return;
    }
    self->setSaving(false);
    self->errors_ = refused;
    self->generalError_ = general;
    self->refresh();
}

void RecordPaymentDialog::setSaving(bool saving)
{
    saving_ = saving;
    form_->setBusy(saving);
    // The picker is the dialog's own and not part of form_, so setBusy does not reach it.
    source_->setFieldEnabled(!saving);
}

void RecordPaymentDialog::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    // The amount error is translated here, while the picker takes its error as source text. The
    // general error is shown as it was stored.
    form_->showAmountError(errors_.amount ? std::optional<QString>(l10n.t(*errors_.amount)) : std::nullopt);
    source_->setChosen(draft_.source);
    source_->setError(errors_.source);
    form_->showGeneralError(generalError_);
}

void RecordPaymentDialog::changeEvent(QEvent* event)
{
    Overlay<Json>::changeEvent(event);
    // source_ is null until the constructor has made the picker, and a language change before that
    // has nothing to redraw.
    if (event->type() == QEvent::LocaleChange && source_)
        retranslate();
}

void RecordPaymentDialog::retranslate()
{
    form_->retranslate(l10nOf(this), _fmtMoney(jsonMember(expense_, "due_amount")));
    refresh();
}

}  // namespace tillora::expenses
