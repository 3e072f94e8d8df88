/*
 * Asks what to do with unsaved edits and passes the answer to the editor page. The dialog ends
 * with save, discard or no value; showUnsavedChangesDialog puts it on the overlay host and hands
 * that result back. LeaveQuestion wraps this for a page: leave dismisses a clean page directly and
 * sends a dirty one through ask to run, which waits for the answer and then calls the page's act.
 * A shared flag is set for that whole time, so questions do not pile up.
 */
#include "ui/widgets/unsaved_changes_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The same value as the warning tone's foreground in toneColors; it is a separate constant, so a
// change there does not reach this icon.
constexpr QRgb kIconAmber = 0xFF8A5300;

}  // namespace

UnsavedChangesDialog::UnsavedChangesDialog(QWidget* parent)
    : Overlay<UnsavedDecision>(parent),
      title_(new QLabel),
      body_(new QLabel),
      cancel_(new QPushButton),
      discard_(new QPushButton),
      save_(new QPushButton)
{
    setObjectName(QStringLiteral("unsaved_changes_dialog"));
    setMinimumWidth(360);
    setMaximumWidth(480);
    // The labels and buttons are created without a parent; adding them to this layout makes the
    // dialog their owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->setSpacing(14);

    QLabel* icon = glyphLabel(glyphs::editNote, 30, colors::color(kIconAmber));
    icon->setObjectName(QStringLiteral("unsaved_changes_icon"));
    layout->addWidget(icon);

    title_->setObjectName(QStringLiteral("unsaved_changes_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    body_->setObjectName(QStringLiteral("unsaved_changes_body"));
    body_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(body_);
    layout->addWidget(body_);
    layout->addSpacing(4);

    // At the end of the row in reading order: on the right in English, on
    // the left in Arabic, where the mirrored row puts them by itself.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_->setObjectName(QStringLiteral("unsaved_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("tone", QStringLiteral("ink"));
    cancel_->setMinimumSize(88, 44);
    discard_->setObjectName(QStringLiteral("unsaved_discard"));
    discard_->setProperty("variant", QStringLiteral("text"));
    discard_->setProperty("tone", QStringLiteral("error"));
    discard_->setMinimumSize(88, 44);
    save_->setObjectName(QStringLiteral("unsaved_save"));
    save_->setMinimumSize(112, 44);
    actions->addWidget(cancel_);
    actions->addWidget(discard_);
    actions->addWidget(save_);
    layout->addLayout(actions);

    // Cancel ends the overlay without a value, which the waiting caller sees as nullopt; the other
    // two buttons end it with their decision.
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    connect(discard_, &QPushButton::clicked, this, [this] { accept(UnsavedDecision::discard); });
    connect(save_, &QPushButton::clicked, this, [this] { accept(UnsavedDecision::save); });
    // The texts are set in retranslate alone, so the first showing and a later language change go
    // through the same code.
    retranslate();
}

void UnsavedChangesDialog::changeEvent(QEvent* event)
{
    Overlay<UnsavedDecision>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void UnsavedChangesDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Unsaved changes")));
    body_->setText(l10n.t(QStringLiteral("You have unsaved changes. Save them before leaving?")));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    discard_->setText(l10n.t(QStringLiteral("Discard changes")));
    save_->setText(l10n.t(QStringLiteral("Save changes")));
}

QCoro::Task<std::optional<UnsavedDecision>> showUnsavedChangesDialog(QWidget* context)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return std::nullopt;
    // A click beside it answers as Cancel does.
    auto* dialog = new UnsavedChangesDialog;
    co_return co_await host->showDialog(dialog, {.dismissible = true});
}

QCoro::Task<> LeaveQuestion::ask(OverlayPanel* page, Act act) const
{
    // run is static and gets its own share of the flag, so it does not touch this object after a
    // suspension. The QPointer turns null if the page is deleted while the question is open.
    return run(open_, QPointer<OverlayPanel>(page), std::move(act));
}

void LeaveQuestion::leave(OverlayPanel* page, bool dirty, Act act, const QString& tag) const
{
    // A clean page is used directly, so `page` must not be null here, and `act` is dropped without
    // being called.
    if (!dirty) {
        page->dismiss();
        return;
    }
    runDetached(ask(page, std::move(act)), tag);
}

QCoro::Task<> LeaveQuestion::run(std::shared_ptr<bool> open, QPointer<OverlayPanel> page, Act act)
{
    // The flag is tested and set with no suspension in between, so a second request on the same
    // thread cannot slip through.
    if (!page || *open)
        co_return;
    *open = true;
    // Clears the flag on each way out of the coroutine: no answer, page gone, act finished or an
    // exception thrown.
    struct Close {
        std::shared_ptr<bool> open;
        ~Close() { *open = false; }
    } close{open};
    QCoro::Task<std::optional<UnsavedDecision>> asking = showUnsavedChangesDialog(page);
    const std::optional<UnsavedDecision> decision = co_await std::move(asking);
    // No answer: stay, edits untouched.
    if (!page || page->isFinished() || !decision)
        co_return;
    // `act` lives in this coroutine's frame, so what it captured stays alive until its task ends.
    // The flag is still set meanwhile, so leaving again during a slow save asks nothing.
    QCoro::Task<> acting = act(*decision);
    co_await std::move(acting);
}

}  // namespace tillora
