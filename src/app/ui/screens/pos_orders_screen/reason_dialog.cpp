/*
 * Asks for a reason, an optional note and, for a refund, a payment method, and returns them as one
 * ReasonChoice. The constructor builds a waiting page at index 0 and the fields at index 1, then
 * starts loadReasons. When the reasons arrive, showReasons fills the list and switches pages, and
 * until then isWaiting keeps confirming blocked. The confirm button ends in accept with the
 * choice, the close button in dismiss without one.
 */
#include "ui/screens/pos_orders_screen/reason_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/remote/api_exception.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kWidth = 440;

QLabel* fieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}).applyTo(label);
    return label;
}

}  // namespace

// isRefund_ is computed from reasonType_ after the argument has been moved into it, so reasonType_
// must stay declared before isRefund_ in the class.
ReasonDialog::ReasonDialog(state::Container& container, QString reasonType, QWidget* parent)
    : Overlay<ReasonChoice>(parent), reasonType_(std::move(reasonType)),
      isRefund_(reasonType_ == QLatin1String("refund")), body_(new QStackedWidget), reason_(new QComboBox),
      method_(new QComboBox), note_(new QLineEdit), close_(new QPushButton), confirm_(new QPushButton)
{
    setObjectName(QStringLiteral("reason_dialog"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(14);
    auto* title = new QLabel(l10n.t(isRefund_ ? QStringLiteral("Refund order") : QStringLiteral("Cancel order")));
    title->setObjectName(QStringLiteral("reason_dialog_title"));
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    layout->addWidget(title);

    auto* waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("reason_dialog_waiting"));
    waiting->setFixedHeight(80);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3.0), 0, Qt::AlignCenter);
    body_->addWidget(waiting);

    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(l10n.t(QStringLiteral("Reason"))));
    reason_->setObjectName(QStringLiteral("reason_field"));
    // Long names are cut with an ellipsis rather than widening the dialog.
    reason_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    reason_->setMinimumContentsLength(10);
    reason_->setPlaceholderText(l10n.t(QStringLiteral("Reason")));
    column->addWidget(reason_);
    method_->setObjectName(QStringLiteral("refund_method_field"));
    if (isRefund_) {
        column->addSpacing(8);
        column->addWidget(fieldLabel(l10n.t(QStringLiteral("Refund method"))));
        // Each entry pairs a translated label with a fixed code. confirm reads the code, so the
        // result does not depend on the language.
        method_->addItem(l10n.t(QStringLiteral("Cash")), QStringLiteral("cash"));
        method_->addItem(l10n.t(QStringLiteral("Card")), QStringLiteral("card"));
        method_->addItem(l10n.t(QStringLiteral("Bank transfer")), QStringLiteral("bank_transfer"));
        method_->setCurrentIndex(0);
        column->addWidget(method_);
    } else {
        method_->hide();
    }
    column->addSpacing(8);
    note_->setObjectName(QStringLiteral("reason_note_field"));
    note_->setPlaceholderText(l10n.t(QStringLiteral("Note (optional)")));
    column->addWidget(note_);
    body_->addWidget(fields);
    layout->addWidget(body_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_->setObjectName(QStringLiteral("reason_dialog_close"));
    close_->setText(l10n.t(QStringLiteral("Close")));
    close_->setProperty("variant", QStringLiteral("text"));
    confirm_->setObjectName(QStringLiteral("reason_dialog_confirm"));
    confirm_->setText(l10n.t(isRefund_ ? QStringLiteral("Refund") : QStringLiteral("Cancel order")));
    confirm_->setProperty("variant", QStringLiteral("danger"));
    // Stays off until a reason is picked; the index handler below turns it on.
    confirm_->setEnabled(false);
    actions->addWidget(close_);
    actions->addWidget(confirm_);
    layout->addLayout(actions);

    connect(close_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    connect(confirm_, &QPushButton::clicked, this, &ReasonDialog::confirm);
    // Filling the list can itself change the index. The waiting check ignores such changes,
    // because showReasons switches the page after it has finished with the list.
    connect(reason_, &QComboBox::currentIndexChanged, this,
            [this](int index) { confirm_->setEnabled(!isWaiting() && index >= 0); });

    // Comes last because the task starts running at once, and the fields it will fill have to
    // exist. The controller is passed as a shared pointer, so it stays alive during the request
    // even if the dialog goes away.
    runDetached(loadReasons(QPointer<ReasonDialog>(this), container.notifier(posControllerProvider)),
                QStringLiteral("order reasons"));
}

bool ReasonDialog::isWaiting() const
{
    return body_->currentIndex() == 0;
}

QSize ReasonDialog::sizeHint() const
{
    // The width does not depend on the content, so it stays the same when the reasons replace the
    // ring.
    return {kWidth, Overlay<ReasonChoice>::sizeHint().height()};
}

// Takes a QPointer because the dialog may be closed while the request is under way. The reason
// type is read before the wait, when the dialog is known to exist.
QCoro::Task<> ReasonDialog::loadReasons(QPointer<ReasonDialog> self, std::shared_ptr<PosController> controller)
{
    std::vector<Json> reasons;
    try {
        auto asking = controller->reasons(self->reasonType_);
        reasons = co_await std::move(asking);
    } catch (const ApiException&) {
        // A failed list leaves the progress indicator; "Close" still works.
        co_return;
    }
    // Null when the dialog was destroyed in the meantime; the answer is then dropped.
    if (self)
        self->showReasons(reasons);
}

void ReasonDialog::showReasons(const std::vector<Json>& reasons)
{
    for (const Json& reason : reasons) {
        const Json& id = jsonMember(reason, "id");
        // The choice carries the id as a whole number, so a reason whose id is missing or is text
        // such as "7" is left out of the list.
        if (!id.is_number_integer())
            continue;
        reason_->addItem(jsonText(jsonMember(reason, "name")), QVariant::fromValue(id.get<qint64>()));
    }
    // Nothing is preselected, so the cashier has to pick a reason. An empty list ends here too,
    // with the fields visible and confirming impossible.
    reason_->setCurrentIndex(-1);
    body_->setCurrentIndex(1);
    // Set outright because no index signal comes when the index was already -1.
    confirm_->setEnabled(false);
}

void ReasonDialog::confirm()
{
    // Repeats the button's own condition, so no choice can be made without a reason however this
    // is called.
    if (isWaiting() || reason_->currentIndex() < 0)
        return;
    ReasonChoice choice;
    choice.reasonId = reason_->currentData().toLongLong();
    choice.note = note_->text();
    // For a cancellation the method stays unset, which tells the two kinds of choice apart.
    if (isRefund_) {
        // The method cannot be left empty: cash is what it starts at.
        const QString method = method_->currentData().toString();
        choice.method = method.isEmpty() ? QStringLiteral("cash") : method;
    }
    accept(choice);
}

}  // namespace tillora
