/*
 * Collects one payment against a purchase, posts it and ends the overlay with true. A submit reads
 * the fields, some held by PaymentForm and some by the dialog itself, into a PaymentDraft, checks
 * the amount against the purchase's due and sends the result of paymentBody. busy_ spans the
 * request: it turns away a second submit and refuses dismissal until the answer is in. A refusal
 * is written back into the form and the dialog stays open for another try. recordPurchasePayment
 * is the entry point for a screen and reduces the outcome to a bool.
 */
#include "ui/admin/suppliers/purchase_payment_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/suppliers/supplier_money.h"
#include "data/sync/api_client_provider.h"
#include "http/url_path.h"
#include "ui/admin/date_field.h"
#include "ui/admin/form_error.h"
#include "ui/admin/payment_form.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"

namespace tillora::suppliers {

PurchasePaymentDialog::PurchasePaymentDialog(state::Container& container, Json purchase, QWidget* parent)
    : Overlay<bool>(parent),
      container_(container),
      purchase_(std::move(purchase)),
      form_(std::make_unique<PaymentForm>(this, QStringLiteral("payment"))),
      referenceNumber_(new QLabel),
      referenceCaption_(formCaption()),
      reference_(new QLineEdit),
      date_(new DateField(QStringLiteral("payment_date"), std::nullopt, [](QDate) {}))
{
    setObjectName(QStringLiteral("purchase_payment_dialog"));
    QVBoxLayout* column = form_->column();

    // 1. The purchase's reference, when it has one, under the title.
    const QString referenceText = shownText(jsonMember(purchase_, "reference_number"));
    referenceNumber_->setObjectName(QStringLiteral("payment_reference_number"));
    referenceNumber_->setTextFormat(Qt::PlainText);
    // Keeps the number reading left to right in a right-to-left language too.
    referenceNumber_->setLayoutDirection(Qt::LeftToRight);
    referenceNumber_->setText(referenceText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(referenceNumber_);
    referenceNumber_->setVisible(!referenceText.isEmpty());
    column->insertWidget(1, referenceNumber_);

    // 2. What is due (the form's), 3. the amount, due to start with, 4. the method.
    form_->amount()->setText(_editableAmount(jsonMember(purchase_, "due")));
    column->addWidget(form_->amountBlock());
    column->addWidget(form_->methodBlock());

    // 5, 6. Reference and notes.
    reference_->setObjectName(QStringLiteral("payment_reference"));
    column->addWidget(formBlock({referenceCaption_, reference_}));
    column->addWidget(form_->notesBlock());

    // 7. The date, chosen on a calendar; once chosen it stays.
    column->addWidget(date_);

    // 8. What went wrong otherwise.
    column->addWidget(form_->generalErrorLabel());

    connect(form_->cancel(), &QPushButton::clicked, this, [this] {
        if (!busy_)
            dismiss();
    });
    connect(form_->submit(), &QPushButton::clicked, this,
            [this] { runDetached(submit(), QStringLiteral("payment:submit")); });
    // Enter goes through the button rather than straight to submit(); click() does nothing on a
    // disabled button, so both routes obey the same state.
    connect(form_->amount(), &QLineEdit::returnPressed, form_->submit(), &QPushButton::click);

    retranslate();
}

// Defined here because the header only forward-declares PaymentForm, and destroying the unique_ptr
// needs the complete type.
PurchasePaymentDialog::~PurchasePaymentDialog() = default;

PaymentDraft PurchasePaymentDialog::draft() const
{
    // The method comes from the item's data, not from the text the combo box shows, so the wording
    // on screen has no effect on what is sent.
    return PaymentDraft{.amount = form_->amount()->text(),
                        .method = form_->method()->currentData().toString(),
                        .reference = reference_->text(),
                        .notes = form_->notes()->text(),
                        .paidAt = date_->date()};
}

QString PurchasePaymentDialog::amountError() const
{
    return form_->amountError();
}

QString PurchasePaymentDialog::generalError() const
{
    return form_->generalError();
}

QLineEdit* PurchasePaymentDialog::amountInput() const
{
    return form_->amount();
}

QComboBox* PurchasePaymentDialog::methodInput() const
{
    return form_->method();
}

QLineEdit* PurchasePaymentDialog::notesInput() const
{
    return form_->notes();
}

QPushButton* PurchasePaymentDialog::cancelButton() const
{
    return form_->cancel();
}

QPushButton* PurchasePaymentDialog::submitButton() const
{
    return form_->submit();
}

QCoro::Task<> PurchasePaymentDialog::submit()
{
    // The coroutine is static and gets a QPointer, since the dialog can be deleted while the
    // request is awaited and a plain this would then dangle.
    return runSubmit(QPointer<PurchasePaymentDialog>(this));
}

QCoro::Task<> PurchasePaymentDialog::runSubmit(QPointer<PurchasePaymentDialog> self)
{
    if (!self || self->busy_ || self->isFinished())
        co_return;
    // A copy taken before the request, so what was checked is also what is posted.
    const PaymentDraft draft = self->draft();
    // Checked here first: nothing is sent, the general error stays.
    if (const std::optional<QString> problem = paymentAmountProblem(draft.amount, _amountOf(jsonMember(self->purchase_, "due")))) {
        self->form_->showAmountError(l10nOf(self).t(*problem));
        co_return;
    }
    self->form_->showAmountError(std::nullopt);
    self->form_->showGeneralError(std::nullopt);
    // Set before the first suspension, so a second click or Enter finds busy_ and returns at the
    // top.
    self->setBusy(true);

    // The shared pointer keeps the client alive for the length of the request, even if the dialog
    // goes meanwhile.
    const std::shared_ptr<ApiClient> client = self->container_.read(apiClientProvider);
    const QString path = UrlPath(QStringLiteral("purchases"))
                             .segment(jsonText(jsonMember(self->purchase_, "id")))
                             .fixed(QStringLiteral("payments"))
                             .text();
    // Both still empty after the try block means success; a failure fills one of the two.
    std::optional<QString> amountError;
    std::optional<QString> generalError;
    try {
        // Only whether it was recorded matters, not what the reply holds.
        QCoro::Task<Json> posting = client->post(path, paymentBody(draft));
        co_await std::move(posting);
    } catch (const ApiException& refused) {
        // A refusal that names the amount belongs beside that field. Other refusals show their
        // message as the general error.
        amountError = _fieldError(refused, "amount");
        if (!amountError)
            generalError = refused.message();
    } catch (const std::exception& failed) {
        generalError = QString::fromUtf8(failed.what());
    }
    // First use of the dialog after the wait: it may have been deleted, which empties the
    // QPointer, or have ended already.
    if (!self || self->isFinished())
        co_return;
    if (!amountError && !generalError) {
        // mayDismiss refuses while busy_ is set, so the flag is cleared before the dialog ends. It
        // is cleared directly, not through setBusy, which would enable the reference field again
        // on a closing dialog.
        self->busy_ = false;
        self->accept(true);
        co_return;
    }
    self->setBusy(false);
    // Both are passed on, the empty one as well, so each label matches this attempt.
    self->form_->showAmountError(amountError);
    self->form_->showGeneralError(generalError);
}

void PurchasePaymentDialog::setBusy(bool busy)
{
    busy_ = busy;
    form_->setBusy(busy);
    reference_->setEnabled(!busy);
    date_->setBusy(busy);
}

void PurchasePaymentDialog::changeEvent(QEvent* event)
{
    Overlay<bool>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void PurchasePaymentDialog::showEvent(QShowEvent* event)
{
    Overlay<bool>::showEvent(event);
    form_->focusAmountSoon();
}

void PurchasePaymentDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    form_->retranslate(l10n, _fmtMoney(jsonMember(purchase_, "due")));
    referenceCaption_->setText(optionalCaption(l10n, "Reference"));
    date_->setCaption(optionalCaption(l10n, "Payment date"));
}

QCoro::Task<bool> recordPurchasePayment(state::Container& container, QWidget* context, Json purchase)
{
    OverlayHost* host = overlayHostFor(context);
    // With no host there is nowhere to show the dialog, and the caller gets the same false as for
    // a cancelled one.
    if (!host)
        co_return false;
    auto* dialog = new PurchasePaymentDialog(container, std::move(purchase));
    QCoro::Task<std::optional<bool>> asking = host->showDialog(dialog);
    const std::optional<bool> answer = co_await std::move(asking);
    // A dismissed dialog has no value, which counts as nothing recorded.
    co_return answer.value_or(false);
}

}  // namespace tillora::suppliers
