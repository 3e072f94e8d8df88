/*
 * Asks for a PIN through a two-stage entry, stores it through the lock PIN notifier and then
 * closes. Confirmation starts a detached task, so the dialog stays open until storing is done. The
 * title follows the entry's stage through retranslate().
 */
#include "ui/widgets/set_pin_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/lock_pin.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/pin_confirmation.h"

namespace tillora {

SetPinDialog::SetPinDialog(state::Container& container, QWidget* parent)
    : Overlay<bool>(parent), container_(container)
{
    setObjectName(QStringLiteral("set_pin_dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 14);
    layout->setSpacing(14);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("set_pin_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    entry_ = new PinConfirmation;
    layout->addWidget(entry_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton;
    cancel_->setObjectName(QStringLiteral("set_pin_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    // Tab passes over this button; it takes the focus by a click.
    cancel_->setFocusPolicy(Qt::ClickFocus);
    actions->addWidget(cancel_);
    layout->addLayout(actions);

    // Cancelling is a result of its own, false, unlike a dismissal, which gives none.
    connect(cancel_, &QPushButton::clicked, this, [this] { accept(false); });
    connect(entry_, &PinConfirmation::stageChanged, this, &SetPinDialog::retranslate);
    connect(entry_, &PinConfirmation::confirmed, this, [this](const QString& pin) {
        // The dialog may go away while the PIN is being stored, hence the QPointer. The container
        // is a plain pointer and must outlive the task.
        runDetached(store(QPointer<SetPinDialog>(this), &container_, pin), QStringLiteral("set-lock-pin"));
    });
    retranslate();
}

// Static and with its parameters by value, so that after the wait it touches neither a destroyed
// dialog nor the signal's string. Closing the dialog does not cancel the storing; it just skips
// accept().
QCoro::Task<> SetPinDialog::store(QPointer<SetPinDialog> self, state::Container* container, QString pin)
{
    co_await container->notifier(lockPinProvider)->setPin(pin);
    if (self)
        self->accept(true);
}

QString SetPinDialog::title() const
{
    return title_->text();
}

void SetPinDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(entry_->isConfirming() ? QStringLiteral("Confirm your PIN") : QStringLiteral("Set an unlock PIN")));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
}

void SetPinDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::ParentChange)
        retranslate();
    Overlay<bool>::changeEvent(event);
}

QCoro::Task<std::optional<bool>> showSetPinDialog(state::Container& container, OverlayHost& overlays)
{
    // Not a coroutine itself: the dialog is created at the call, and the task from showDialog() is
    // passed on.
    return overlays.showDialog(new SetPinDialog(container));
}

}  // namespace tillora
