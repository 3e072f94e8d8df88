#include "ui/admin/expenses/record_payment_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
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
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"

namespace tillora::expenses {

namespace {

constexpr int kWidth = 380;

struct Method {
    const char* value;
    const char* label;
};
constexpr Method kMethods[] = {
    {"cash", "Cash"}, {"card", "Card"}, {"bank_transfer", "Bank transfer"}, {"cheque", "Cheque"}, {"other", "Other"},
};

QLabel* caption()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    TilloraType::brand(13, {.color = colors::color(colors::muted), .weight = 500}).applyTo(label);
    return label;
}

QLabel* redText(const char* name, int size)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::error), .size = double(size)}).applyTo(label);
    label->hide();
    return label;
}

}  // namespace

RecordPaymentDialog::RecordPaymentDialog(state::Container& container, Json expense, QWidget* parent)
    : Overlay<Json>(parent),
      container_(container),
      expense_(std::move(expense)),
      title_(new QLabel),
      due_(new QLabel),
      amountCaption_(caption()),
      amount_(new QLineEdit),
      amountError_(redText("record_payment_amount_error", 13)),
      source_(nullptr),
      methodCaption_(caption()),
      method_(new QComboBox),
      notesCaption_(caption()),
      notes_(new QLineEdit),
      general_(redText("record_payment_error", 14)),
      cancel_(new QPushButton),
      submit_(new QPushButton),
      submitRing_(new ProgressRing(Qt::white, 18, 2.2))
{
    setObjectName(QStringLiteral("record_payment"));
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(8);
    scroll->setWidget(inside);
    outer->addWidget(scroll);

    title_->setObjectName(QStringLiteral("record_payment_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    layout->addWidget(title_);
    // 1. What is due.
    due_->setObjectName(QStringLiteral("record_payment_due"));
    due_->setTextFormat(Qt::RichText);
    layout->addWidget(due_);
    layout->addSpacing(6);
    // 2. The amount.
    amount_->setObjectName(QStringLiteral("record_payment_amount"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amount_->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(amountCaption_);
    layout->addWidget(amount_);
    layout->addWidget(amountError_);
    layout->addSpacing(6);
    // 3. The source: always one of the two, chosen by the user.
    source_ = new PaymentSourceField(_sourceOptions(Json()), std::nullopt, [this](const QString& value) {
        if (saving_)
            return;
        draft_.source = value;
        errors_.source.reset();
        refresh();
    });
    layout->addWidget(source_);
    layout->addSpacing(6);
    // 4. The method.
    method_->setObjectName(QStringLiteral("record_payment_method"));
    for (const Method& method : kMethods)
        method_->addItem(QString::fromLatin1(method.label), QString::fromLatin1(method.value));
    layout->addWidget(methodCaption_);
    layout->addWidget(method_);
    connect(method_, &QComboBox::currentIndexChanged, this,
            [this](int index) { draft_.method = method_->itemData(index).toString(); });
    layout->addSpacing(6);
    // 5. Notes.
    notes_->setObjectName(QStringLiteral("record_payment_notes"));
    layout->addWidget(notesCaption_);
    layout->addWidget(notes_);
    // 6. The general error.
    layout->addWidget(general_);
    layout->addSpacing(8);
    // 7. The actions.
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_->setObjectName(QStringLiteral("record_payment_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("tone", QStringLiteral("ink"));
    submit_->setObjectName(QStringLiteral("record_payment_submit"));
    submit_->setMinimumWidth(150);
    auto* ringRow = new QHBoxLayout(submit_);
    ringRow->setContentsMargins(0, 0, 0, 0);
    ringRow->addWidget(submitRing_, 0, Qt::AlignCenter);
    submitRing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    submitRing_->hide();
    actions->addWidget(cancel_);
    actions->addWidget(submit_);
    layout->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    connect(submit_, &QPushButton::clicked, this,
            [this] { runDetached(submit(), QStringLiteral("record-payment:submit")); });
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString& text) { draft_.amount = text; });
    connect(notes_, &QLineEdit::textChanged, this, [this](const QString& text) { draft_.notes = text; });
    retranslate();
}

void RecordPaymentDialog::showEvent(QShowEvent* event)
{
    Overlay<Json>::showEvent(event);
    // The host moves the focus into a panel as it opens it; the amount takes it after.
    QTimer::singleShot(0, amount_, [input = QPointer<QLineEdit>(amount_)] {
        if (input)
            input->setFocus(Qt::OtherFocusReason);
    });
}

QString RecordPaymentDialog::amountError() const
{
    return amountError_->isVisibleTo(this) ? amountError_->text() : QString();
}

QString RecordPaymentDialog::errorText() const
{
    return general_->isVisibleTo(this) ? general_->text() : QString();
}

QCoro::Task<> RecordPaymentDialog::submit()
{
    return runSubmit(QPointer<RecordPaymentDialog>(this));
}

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
    self->errors_ = {};
    self->generalError_.reset();
    self->refresh();
    const std::shared_ptr<ApiClient> client = self->container_.read(apiClientProvider);
    const Json& id = jsonMember(self->expense_, "id");
    UrlPath path(QStringLiteral("accounting/expenses"));
    path.segment(id.is_number_integer() ? QString::number(id.get<qint64>()) : valueText(id)).fixed(QStringLiteral("payments"));
    const Json body = _paymentPayload(self->draft_);
    std::optional<Json> reply;
    PaymentErrors refused;
    std::optional<QString> general;
    try {
        QCoro::Task<Json> request = client->post(path.text(), body);
        reply = co_await std::move(request);
    } catch (const ApiException& error) {
        // 8.
        refused = PaymentErrors{.amount = _fieldError(error, "amount"), .source = _fieldError(error, "source")};
        if (refused.valid())
            general = error.message();
    } catch (const std::exception& error) {
        // 9.
        general = QString::fromUtf8(error.what());
    }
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
    amount_->setEnabled(!saving);
    source_->setFieldEnabled(!saving);
    method_->setEnabled(!saving);
    notes_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    submit_->setEnabled(!saving);
    submitRing_->setVisible(saving);
    retranslate();
    showBusyLook(submit_, saving);
}

void RecordPaymentDialog::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    amountError_->setText(errors_.amount ? l10n.t(*errors_.amount) : QString());
    amountError_->setVisible(errors_.amount.has_value());
    source_->setChosen(draft_.source);
    source_->setError(errors_.source);
    general_->setText(generalError_.value_or(QString()));
    general_->setVisible(generalError_.has_value());
}

void RecordPaymentDialog::changeEvent(QEvent* event)
{
    Overlay<Json>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && source_)
        retranslate();
}

void RecordPaymentDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Record payment")));
    const QString red = QColor::fromRgba(0xFFB42A2A).name();
    due_->setText(QStringLiteral("<span style=\"color:%1\">%2</span><b style=\"color:%1\">%3</b>")
                      .arg(red, (l10n.t(QStringLiteral("Due")) + QStringLiteral(": ")).toHtmlEscaped(),
                           leftToRight(_fmtMoney(jsonMember(expense_, "due_amount"))).toHtmlEscaped()));
    amountCaption_->setText(l10n.t(QStringLiteral("Amount")));
    amount_->setAccessibleName(amountCaption_->text());
    methodCaption_->setText(l10n.t(QStringLiteral("Payment method")));
    for (int i = 0; i < method_->count(); ++i)
        method_->setItemText(i, l10n.t(QString::fromLatin1(kMethods[i].label)));
    notesCaption_->setText(l10n.t(QStringLiteral("Notes")) + QStringLiteral(" (") + l10n.t(QStringLiteral("optional"))
                           + u')');
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    submit_->setText(saving_ ? QString() : l10n.t(QStringLiteral("Record payment")));
    refresh();
}

}  // namespace tillora::expenses
