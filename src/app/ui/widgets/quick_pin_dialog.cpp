/*
 * Lays out a title, a hint, a two-stage PIN entry and a skip button, and closes with the PIN that
 * the entry confirms. The entry keeps track of the stage; the dialog just follows its signals,
 * renewing the texts on a stage change and accepting on confirmation. Nothing is stored here: the
 * PIN goes to whoever opened the dialog.
 */
#include "ui/widgets/quick_pin_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/pin_confirmation.h"

namespace tillora {

QuickPinDialog::QuickPinDialog(QWidget* parent) : Overlay<QString>(parent)
{
    setObjectName(QStringLiteral("quick_pin_dialog"));
    setMaximumWidth(400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 14);
    layout->setSpacing(12);
    // Created without a parent; adding it to the layout makes the dialog its owner, as with the
    // other widgets here.
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("quick_pin_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("quick_pin_hint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    entry_ = new PinConfirmation;
    layout->addWidget(entry_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    skip_ = new QPushButton;
    skip_->setObjectName(QStringLiteral("quick_pin_skip"));
    skip_->setProperty("variant", QStringLiteral("text"));
    actions->addWidget(skip_);
    layout->addLayout(actions);

    // Skipping takes the dismiss path rather than accept(), so the opener can tell it from a
    // chosen PIN.
    connect(skip_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    connect(entry_, &PinConfirmation::stageChanged, this, &QuickPinDialog::retranslate);
    connect(entry_, &PinConfirmation::confirmed, this, [this](const QString& pin) { accept(pin); });
    // The labels and the button are still empty here, so this first call fills them in.
    retranslate();
}

QString QuickPinDialog::title() const
{
    return title_->text();
}

void QuickPinDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    // The title is the one text that depends on the stage, which is why stageChanged leads here.
    title_->setText(l10n.t(entry_->isConfirming() ? QStringLiteral("Confirm your PIN")
                                                  : QStringLiteral("Set a PIN for quick sign-in")));
    hint_->setText(l10n.t(QStringLiteral(
        "Next time, just tap your name and enter this PIN. This also lets you sign in when the internet is down.")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(hint_);
    skip_->setText(l10n.t(QStringLiteral("Skip")));
}

void QuickPinDialog::changeEvent(QEvent* event)
{
    // The translations are looked up through this widget, so a new parent can matter as much as a
    // new language.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::ParentChange)
        retranslate();
    Overlay<QString>::changeEvent(event);
}

}  // namespace tillora
