#include "ui/admin/suppliers/purchase_payment_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/suppliers/supplier_money.h"
#include "data/sync/api_client_provider.h"
#include "http/url_path.h"
#include "ui/admin/date_field.h"
#include "ui/admin/form_error.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"

namespace tillora::suppliers {

namespace {

constexpr int kContentWidth = 380;
constexpr QRgb kDueRed = 0xFFB42A2A;

// A scroll area as tall as what it holds: the host keeps the dialog inside
// the window, and only then does the content scroll.
class FittingScrollArea : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

QLabel* caption()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 500}).applyTo(label);
    return label;
}

QLabel* errorLabel(const char* name, double size)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // the cloud's words
    label->setWordWrap(true);
    TilloraType::text({.color = QColor::fromRgba(kDueRed), .size = size}).applyTo(label);
    label->hide();
    return label;
}

QString optionalCaption(const AppLocalizations& l10n, const char* label)
{
    return l10n.t(QString::fromLatin1(label)) + QStringLiteral(" (") + l10n.t(QStringLiteral("optional"))
           + QStringLiteral(")");
}

}  // namespace

PurchasePaymentDialog::PurchasePaymentDialog(state::Container& container, Json purchase, QWidget* parent)
    : Overlay<bool>(parent),
      container_(container),
      purchase_(std::move(purchase)),
      title_(new QLabel),
      referenceNumber_(new QLabel),
      due_(new QLabel),
      amountCaption_(caption()),
      amount_(new QLineEdit),
      amountErrorLabel_(errorLabel("payment_amount_error", 13)),
      methodCaption_(caption()),
      method_(new QComboBox),
      referenceCaption_(caption()),
      reference_(new QLineEdit),
      notesCaption_(caption()),
      notes_(new QLineEdit),
      date_(new DateField(QStringLiteral("payment_date"), std::nullopt, [](QDate) {})),
      generalErrorLabel_(errorLabel("payment_error", 14)),
      cancel_(new QPushButton),
      submit_(new QPushButton),
      submitText_(new QLabel),
      submitRing_(new ProgressRing(Qt::white, 18, 2.2))
{
    setObjectName(QStringLiteral("purchase_payment_dialog"));
    // The column's own width: the scroll area alone would let the host narrow it.
    setMinimumWidth(kContentWidth + 48);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new FittingScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inside = new QWidget;
    inside->setFixedWidth(kContentWidth + 48);
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(24, 22, 24, 8);
    column->setSpacing(6);
    scroll->setWidget(inside);
    outer->addWidget(scroll, 1);

    title_->setObjectName(QStringLiteral("payment_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    column->addWidget(title_);
    column->addSpacing(4);

    // 1. The purchase's reference, when it has one.
    const QString referenceText = shownText(jsonMember(purchase_, "reference_number"));
    referenceNumber_->setObjectName(QStringLiteral("payment_reference_number"));
    referenceNumber_->setTextFormat(Qt::PlainText);
    referenceNumber_->setLayoutDirection(Qt::LeftToRight);
    referenceNumber_->setText(referenceText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(referenceNumber_);
    referenceNumber_->setVisible(!referenceText.isEmpty());
    column->addWidget(referenceNumber_);

    // 2. What is due, in red.
    due_->setObjectName(QStringLiteral("payment_due"));
    due_->setTextFormat(Qt::RichText);
    column->addWidget(due_);
    column->addSpacing(8);

    // 3. The amount, left to right in every language.
    amount_->setObjectName(QStringLiteral("payment_amount"));
    amount_->setLayoutDirection(Qt::LeftToRight);
    amount_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amount_->setText(_editableAmount(jsonMember(purchase_, "due")));
    column->addWidget(amountCaption_);
    column->addWidget(amount_);
    column->addWidget(amountErrorLabel_);
    column->addSpacing(6);

    // 4. The method.
    method_->setObjectName(QStringLiteral("payment_method"));
    for (const PaymentMethod& method : kPaymentMethods)
        method_->addItem(QString::fromLatin1(method.label), QString::fromLatin1(method.code));
    column->addWidget(methodCaption_);
    column->addWidget(method_);
    column->addSpacing(6);

    // 5, 6. Reference and notes.
    reference_->setObjectName(QStringLiteral("payment_reference"));
    column->addWidget(referenceCaption_);
    column->addWidget(reference_);
    column->addSpacing(6);
    notes_->setObjectName(QStringLiteral("payment_notes"));
    column->addWidget(notesCaption_);
    column->addWidget(notes_);
    column->addSpacing(6);

    // 7. The date, chosen on a calendar; once chosen it stays.
    column->addWidget(date_);

    // 8. What went wrong otherwise.
    column->addSpacing(4);
    column->addWidget(generalErrorLabel_);

    // The actions, outside the scrolling part.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(24, 8, 24, 18);
    actions->addStretch(1);
    cancel_->setObjectName(QStringLiteral("payment_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    submit_->setObjectName(QStringLiteral("payment_submit"));
    submit_->setMinimumWidth(150);
    auto* submitRow = new QHBoxLayout(submit_);
    submitRow->setContentsMargins(12, 0, 12, 0);
    submitText_->setAlignment(Qt::AlignCenter);
    submitText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    TilloraType::text({.color = Qt::white, .size = 14, .weight = 600}).applyTo(submitText_);
    submitRing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    submitRing_->hide();
    submitRow->addWidget(submitText_, 1);
    submitRow->addWidget(submitRing_, 0, Qt::AlignCenter);
    actions->addWidget(cancel_);
    actions->addWidget(submit_);
    outer->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            dismiss();
    });
    connect(submit_, &QPushButton::clicked, this, [this] { runDetached(submit(), QStringLiteral("payment:submit")); });
    connect(amount_, &QLineEdit::returnPressed, submit_, &QPushButton::click);

    retranslate();
}

PurchasePaymentDialog::~PurchasePaymentDialog() = default;

PaymentDraft PurchasePaymentDialog::draft() const
{
    return PaymentDraft{.amount = amount_->text(),
                        .method = method_->currentData().toString(),
                        .reference = reference_->text(),
                        .notes = notes_->text(),
                        .paidAt = date_->date()};
}

QString PurchasePaymentDialog::amountError() const
{
    return amountError_.value_or(QString());
}

QString PurchasePaymentDialog::generalError() const
{
    return generalError_.value_or(QString());
}

QCoro::Task<> PurchasePaymentDialog::submit()
{
    return runSubmit(QPointer<PurchasePaymentDialog>(this));
}

QCoro::Task<> PurchasePaymentDialog::runSubmit(QPointer<PurchasePaymentDialog> self)
{
    if (!self || self->busy_ || self->isFinished())
        co_return;
    const PaymentDraft draft = self->draft();
    // Checked here first: nothing is sent, the general error stays.
    if (const std::optional<QString> problem = paymentAmountProblem(draft.amount, jsonMember(self->purchase_, "due"))) {
        self->amountError_ = l10nOf(self).t(*problem);
        self->showErrors();
        co_return;
    }
    self->amountError_.reset();
    self->generalError_.reset();
    self->setBusy(true);
    self->showErrors();

    const std::shared_ptr<ApiClient> client = self->container_.read(apiClientProvider);
    const QString path = UrlPath(QStringLiteral("purchases"))
                             .segment(jsonText(jsonMember(self->purchase_, "id")))
                             .fixed(QStringLiteral("payments"))
                             .text();
    std::optional<QString> amountError;
    std::optional<QString> generalError;
    try {
        // Only whether it was recorded matters, not what the reply holds.
        QCoro::Task<Json> posting = client->post(path, paymentBody(draft));
        co_await std::move(posting);
    } catch (const ApiException& refused) {
        amountError = _fieldError(refused, "amount");
        if (!amountError)
            generalError = refused.message();
    } catch (const std::exception& failed) {
        generalError = QString::fromUtf8(failed.what());
    }
    if (!self || self->isFinished())
        co_return;
    if (!amountError && !generalError) {
        self->busy_ = false;
        self->accept(true);
        co_return;
    }
    self->setBusy(false);
    self->amountError_ = amountError;
    self->generalError_ = generalError;
    self->showErrors();
}

void PurchasePaymentDialog::setBusy(bool busy)
{
    busy_ = busy;
    for (QWidget* input : std::initializer_list<QWidget*>{amount_, method_, reference_, notes_, cancel_, submit_})
        input->setEnabled(!busy);
    date_->setBusy(busy);
    submitText_->setVisible(!busy);
    submitRing_->setVisible(busy);
}

void PurchasePaymentDialog::showErrors()
{
    amountErrorLabel_->setText(amountError());
    amountErrorLabel_->setVisible(amountError_.has_value());
    generalErrorLabel_->setText(generalError());
    generalErrorLabel_->setVisible(generalError_.has_value());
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
    amount_->setFocus(Qt::OtherFocusReason);
}

void PurchasePaymentDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Record payment")));
    const QString red = QColor::fromRgba(kDueRed).name();
    // The amount reads left to right inside a line of either direction.
    const QString amount = _fmtMoney(jsonMember(purchase_, "due"));
    due_->setText(QStringLiteral("<span style='color:%1'>%2: </span><b style='color:%1'>%3</b>")
                      .arg(red, l10n.t(QStringLiteral("Due")).toHtmlEscaped(),
                           amount.isEmpty() ? QString() : QChar(0x202A) + amount.toHtmlEscaped() + QChar(0x202C)));
    amountCaption_->setText(l10n.t(QStringLiteral("Amount")));
    methodCaption_->setText(l10n.t(QStringLiteral("Payment method")));
    for (int i = 0; i < method_->count(); ++i)
        method_->setItemText(i, l10n.t(QString::fromLatin1(kPaymentMethods[i].label)));
    referenceCaption_->setText(optionalCaption(l10n, "Reference"));
    notesCaption_->setText(optionalCaption(l10n, "Notes"));
    date_->setCaption(optionalCaption(l10n, "Payment date"));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    submitText_->setText(l10n.t(QStringLiteral("Record payment")));
    // The label is a child of the button, which does not measure it by itself.
    submit_->setMinimumWidth(std::max(150, submitText_->sizeHint().width() + 40));
}

QCoro::Task<bool> recordPurchasePayment(state::Container& container, QWidget* context, Json purchase)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return false;
    auto* dialog = new PurchasePaymentDialog(container, std::move(purchase));
    QCoro::Task<std::optional<bool>> asking = host->showDialog(dialog);
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer.value_or(false);
}

}  // namespace tillora::suppliers
