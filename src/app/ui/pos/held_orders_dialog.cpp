/*
 * Lists the held orders and lets the user resume or delete one. The dialog listens to the held
 * carts and rebuilds its rows from each list it receives, so a row's buttons never edit the list
 * directly. Both actions go to the controller as detached tasks. Resuming waits for the
 * controller, then sets order type and table, and closes the dialog last; since the dialog or the
 * container may be gone by then, each is checked after the wait.
 */
#include "ui/pos/held_orders_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_selected_table.h"
#include "ui/app_keys.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {
constexpr int kWidth = 460;
}  // namespace

// ---- HeldRow ----

HeldRow::HeldRow(const HeldCart& cart, QWidget* parent)
    : QWidget(parent), cart_(cart), title_(new QLabel), subtitle_(new QLabel), delete_(new QToolButton),
      resume_(new QPushButton)
{
    // The row only displays its cart; the dialog connects the two buttons, because the actions
    // need its container.
    setObjectName(QStringLiteral("held_row"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setObjectName(QStringLiteral("held_row_title"));
    // The order's name is shown literally, even if it contains markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setText(cart.name);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(title_);
    texts->addWidget(title_);
    subtitle_->setObjectName(QStringLiteral("held_row_subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setText(subtitleOf(cart, l10n.t(QStringLiteral("item(s)"))));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(subtitle_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    delete_->setObjectName(QStringLiteral("held_row_delete"));
    delete_->setToolTip(l10n.t(QStringLiteral("Delete")));
    delete_->setIcon(glyphIcon(glyphs::deleteOutline, colors::color(colors::error)));
    delete_->setIconSize(QSize(22, 22));
    delete_->setAutoRaise(true);
    delete_->setMinimumSize(44, 44);
    delete_->setCursor(Qt::PointingHandCursor);
    row->addWidget(delete_);
    resume_->setObjectName(QStringLiteral("held_row_resume"));
    resume_->setText(l10n.t(QStringLiteral("Resume")));
    resume_->setCursor(Qt::PointingHandCursor);
    row->addWidget(resume_);
}

QString HeldRow::title() const
{
    return title_->text();
}

QString HeldRow::subtitle() const
{
    return subtitle_->text();
}

QString HeldRow::subtitleOf(const HeldCart& cart, const QString& itemsWord)
{
    // Underscores become spaces for display only, on a copy. Three items, a total of "12.50", the
    // type "dine_in" and a hold at 14:05 read "3 item(s) · 12.50 · dine in · 14:05".
    QString type = cart.orderType;
    type.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString dot = QStringLiteral(" \u00B7 ");
    return QString::number(cart.itemCount) + QLatin1Char(' ') + itemsWord + dot + cart.total + dot + type + dot +
           cart.heldAt.toString(QStringLiteral("HH:mm"));
}

// ---- HeldOrdersDialog ----

HeldOrdersDialog::HeldOrdersDialog(state::Container& container, QWidget* parent)
    : Overlay<bool>(parent), container_(container), list_(nullptr), empty_(new QLabel), close_(new QPushButton)
{
    setObjectName(QStringLiteral("held_orders_dialog"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 20, 12);
    header->setSpacing(10);
    header->addWidget(glyphLabel(glyphs::inventory2, 24, colors::color(colors::ink)));
    auto* title = new QLabel(l10n.t(QStringLiteral("Held Orders")));
    title->setObjectName(QStringLiteral("held_orders_title"));
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(0);
    list_ = new QVBoxLayout;
    list_->setSpacing(0);
    column->addLayout(list_);
    empty_->setObjectName(QStringLiteral("held_orders_empty"));
    empty_->setText(l10n.t(QStringLiteral("No held orders.")));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(96);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(empty_);
    column->addWidget(empty_);
    column->addStretch(1);
    QScrollArea* scroll = makeBodyScroll(body);
    layout->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 16, 12);
    footer->addStretch(1);
    close_->setObjectName(QStringLiteral("held_orders_close"));
    close_->setText(l10n.t(QStringLiteral("Close")));
    close_->setProperty("variant", QStringLiteral("text"));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    footer->addWidget(close_);
    layout->addLayout(footer);

    // Registered at the end of the constructor because showCarts needs list_ and empty_ in place.
    // The QPointer turns a call that comes after the dialog's destruction into a no-op.
    held_ = container_.listen(
        heldCartsProvider,
        [self = QPointer<HeldOrdersDialog>(this)](const std::vector<HeldCart>*, const std::vector<HeldCart>& carts) {
            if (self)
                self->showCarts(carts);
        },
        true);
}

std::vector<HeldRow*> HeldOrdersDialog::rows() const
{
    std::vector<HeldRow*> rows;
    for (int i = 0; i < list_->count(); ++i) {
        // The layout is the only record of the rows. Dividers share it and fail the cast, so they
        // are skipped.
        if (auto* row = qobject_cast<HeldRow*>(list_->itemAt(i)->widget()))
            rows.push_back(row);
    }
    return rows;
}

void HeldOrdersDialog::showCarts(const std::vector<HeldCart>& carts)
{
    // takeAt hands over the item and returns null once the layout is empty, which ends the loop.
    // The item is deleted at once, but its widget only later, since the rebuild may happen while
    // one of that row's buttons is still handling its click.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // For a nested layout this is the scroll body. Rows need it at construction, because they look
    // up their translations through the parent.
    QWidget* host = list_->parentWidget();
    for (std::size_t i = 0; i < carts.size(); ++i) {
        // Dividers go between rows only: three carts give two dividers, one cart none.
        if (i > 0)
            list_->addWidget(makeDivider());
        auto* row = new HeldRow(carts[i], host);
        // The lambdas keep their own copy of the cart, as the list passed in may not outlive this
        // call.
        connect(row->deleteButton(), &QToolButton::clicked, this, [this, cart = carts[i]] { discard(cart); });
        connect(row->resumeButton(), &QPushButton::clicked, this,
                [this, cart = carts[i]] { runDetached(resume(cart), QStringLiteral("held order resume")); });
        list_->addWidget(row);
    }
    empty_->setVisible(carts.empty());
}

void HeldOrdersDialog::discard(const HeldCart& cart)
{
    // The row stays until the listener delivers a new list.
    runDetached(container_.notifier(posControllerProvider)->discardHeld(cart), QStringLiteral("held order delete"));
}

QCoro::Task<> HeldOrdersDialog::resume(HeldCart cart)
{
    // Delegates to a static coroutine that holds a guarded pointer and its own cart, so nothing
    // after the wait depends on a raw this.
    return runResume(QPointer<HeldOrdersDialog>(this), std::move(cart));
}

QCoro::Task<> HeldOrdersDialog::runResume(QPointer<HeldOrdersDialog> self, HeldCart cart)
{
    if (!self)
        co_return;
    // Taken out of the dialog before the wait, so that later steps work even if the dialog has
    // been destroyed; the weak handle tells whether the container itself still exists.
    state::Container& container = self->container_;
    const state::WeakContainer weak = container.weak();
    QCoro::Task<> resuming = container.notifier(posControllerProvider)->resumeHeld(cart);
    try {
        co_await std::move(resuming);
    } catch (const ApiException& failure) {
        // Order type and table stay as they are, and so does the dialog.
        if (self) {
            // The message appears only while the dialog lives and an overlay host is found.
            // Exceptions of other types are not caught here and travel on through the task.
            if (OverlayHost* host = overlayHostFor(self))
                host->notices()->showNotice({PosController::humanError(failure), NoticeTone::error});
        }
        co_return;
    }
    if (!weak)
        co_return;
    // Reached only after a successful resume. A cart without a table clears the selection,
    // otherwise the table chosen for the previous order would carry over.
    container.notifier(posOrderTypeProvider)->set(cart.orderType);
    if (cart.table)
        container.notifier(posSelectedTableProvider)->select(*cart.table);
    else
        container.notifier(posSelectedTableProvider)->clear();
    // The user may have closed the dialog during the wait; the test avoids dismissing it twice.
    if (self && !self->isFinished())
        self->dismiss();
}

QSize HeldOrdersDialog::sizeHint() const
{
    // Estimates 72 per row plus 150 for the rest, with at least 96 for the list and 560 at most
    // overall: no rows give 246, three give 366, and six would need 582, so they get 560 and the
    // body scrolls.
    const int rowsHeight = int(rows().size()) * 72;
    return QSize(kWidth, std::min(560, 150 + std::max(96, rowsHeight)));
}

}  // namespace tillora
