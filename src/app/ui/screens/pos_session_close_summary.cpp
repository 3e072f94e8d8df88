/*
 * Shows the cloud's close reply as labelled rows and prints it as a report on request. The
 * constructor builds the whole dialog once from the stored reply, and nothing refreshes it later.
 * Printing runs as a detached task that can outlive the dialog, so it works on its own copy of the
 * reply and reaches the dialog, the host and the container through guarded or weak handles. A busy
 * flag allows one print at a time, while closing stays possible throughout.
 */
#include "ui/screens/pos_session_close_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/expected_failure.h"
#include "data/locale_store.h"
#include "data/repositories/cloud_values.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/receipt/session_report.h"
#include "ui/screens/pos_session_blocks.h"
#include "ui/screens/pos_session_texts.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// The two buttons start without a parent and become children of the dialog when their row is added
// to the outer layout, which then makes Qt delete them with it.
CloseSummaryDialog::CloseSummaryDialog(state::Container& container, Json detail, QWidget* parent)
    : Overlay<bool>(parent), container_(container), detail_(std::move(detail)), print_(new QPushButton),
      close_(new QPushButton)
{
    setObjectName(QStringLiteral("close_summary_dialog"));
    // Built before the window takes it in: the texts in the interface language.
    const AppLocalizations l10n(container.read(localeProvider));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(glyphLabel(glyphs::checkCircle, 24, QColor(0xFF187A4C)));
    auto* title = new QLabel(l10n.t(QStringLiteral("Session closed successfully")));
    title->setObjectName(QStringLiteral("close_summary_title"));
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    outer->addLayout(header);

    const Json& reply = detail_;
    const auto money = [&reply](const char* key) { return posMoneyText(presentValue(reply, key)); };
    // An absent value stays nothing instead of becoming an empty text, so the rows can tell the
    // two apart.
    const auto text = [&reply](const char* key) -> std::optional<QString> {
        const Json* value = presentValue(reply, key);
        return value ? std::optional<QString>(plainText(*value)) : std::nullopt;
    };
    rows_ = new SessionSectionRows(
        l10n, std::nullopt,
        {{QStringLiteral("Opening float"), money("opening_float")},
         {QStringLiteral("Expected cash"), money("expected_cash")},
         {QStringLiteral("Counted cash"), money("declared_cash")},
         {QStringLiteral("Difference"), posWordedDifference(l10n, presentValue(reply, "cash_over_short"))},
         {QStringLiteral("Reason for difference"), text("discrepancy_reason")},
         {QStringLiteral("Carried forward to next session"), money("carry_forward_amount")},
         {QStringLiteral("Cash removed from register"), money("cash_removed")},
         {QStringLiteral("Cash sales"), money("system_cash_sales")},
         {QStringLiteral("Card sales"), money("system_card_sales")},
         {QStringLiteral("Other sales"), money("system_other_sales")},
         {QStringLiteral("Total sales"), money("total_sales")},
         {QStringLiteral("Total refunds"), money("total_refunds")},
         {QStringLiteral("Orders count"), text("orders_count")},
         {QStringLiteral("Closed at"), text("closed_at")}});
    auto* body = new QWidget;
    body->setFixedWidth(400);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rows_);
    // A reply that yields no rows gets a note in their place, so the dialog is not left blank
    // between title and buttons.
    if (rows_->isEmpty()) {
        note_ = new SessionNote(l10n.t(QStringLiteral("Session details are not available for your account")));
        column->addWidget(note_);
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    // The 16 pixels beyond the body's fixed 400 leave room for a vertical scroll bar, since
    // sideways scrolling is switched off.
    scroll->setMinimumWidth(416);
    // The size hint is read only after the rows or note are in the body. Content 300 high gives a
    // minimum of 300, while content 900 high gives 480 and scrolls.
    scroll->setMinimumHeight(std::min(body->sizeHint().height(), 480));
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    print_->setObjectName(QStringLiteral("close_summary_print"));
    print_->setProperty("variant", QStringLiteral("outlined"));
    print_->setIcon(glyphIcon(glyphs::print, colors::color(colors::ink)));
    print_->setText(l10n.t(QStringLiteral("Print report")));
    close_->setObjectName(QStringLiteral("close_summary_close"));
    close_->setText(l10n.t(QStringLiteral("Close")));
    actions->addWidget(print_);
    actions->addWidget(close_);
    outer->addLayout(actions);
    connect(print_, &QPushButton::clicked, this, &CloseSummaryDialog::printReport);
    connect(close_, &QPushButton::clicked, this, [this] { accept(true); });
}

// Keeps the flag and the print button in step. The close button is left alone, so the dialog can
// go away in the middle of a print.
void CloseSummaryDialog::setBusy(bool busy)
{
    busy_ = busy;
    print_->setEnabled(!busy);
}

void CloseSummaryDialog::printReport()
{
    // The disabled button already blocks clicks; this also stops a direct call from starting a
    // second print.
    if (busy_)
        return;
    // Must come before the task starts: a QCoro task runs at once up to its first suspension, so
    // one that finished straight away would clear the flag first and leave the button disabled.
    setBusy(true);
    runDetached(run(QPointer<CloseSummaryDialog>(this), container_.weak(), detail_),
                QStringLiteral("pos-session-report"));
}

// Parameters are taken by value so that they live in the coroutine's frame and stay valid after
// the dialog is destroyed.
QCoro::Task<> CloseSummaryDialog::run(QPointer<CloseSummaryDialog> self, state::WeakContainer container, Json detail)
{
    // Looked up before the wait, while the dialog is still there to find it from; the result can
    // then be announced even if the dialog has closed meanwhile.
    const QPointer<OverlayHost> host(overlayHostFor(self));
    bool printed = false;
    try {
        auto printing = printSessionReport(container, detail);
        co_await std::move(printing);
        printed = true;
    } catch (const std::exception&) {
        // Shown as "Print failed"; the report can be printed again.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-session-report"));
    }
    // The host and the dialog are checked separately after the wait, because either may have been
    // destroyed during it.
    if (host) {
        const AppLocalizations l10n = l10nOf(host);
        host->notices()->showNotice(printed ? Notice{l10n.t(QStringLiteral("Report sent to the printer")), NoticeTone::success}
                                            : Notice{l10n.t(QStringLiteral("Print failed")), NoticeTone::error});
    }
    // Reached after a success and after a caught failure alike, so a failed print gives the button
    // back for another try.
    if (self)
        self->setBusy(false);
}

}  // namespace tillora
