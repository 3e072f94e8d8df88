/*
 * Shows the answer to a server order request as one of several panes inside a pull-to-refresh
 * scroll area. It fetches nothing itself: the owner passes answers to showAnswer, and pulling or
 * retrying calls back through reload_. showAnswer compares the answer and the filter with what was
 * last drawn and rebuilds the content when they differ or when forget was called. cards, errorView
 * and emptyText look into the current content, and shown_ tells them which kind it is.
 */
#include "ui/screens/pos_orders_screen/server_orders_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "data/l10n/app_localizations.h"
#include "ui/admin/error_view.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/order_card.h"
#include "ui/screens/pos_orders_screen/order_list_panes.h"
#include "ui/screens/pos_orders_screen/order_type_filter.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

const QString kOfflineSentence =
    QStringLiteral("You're offline. Server orders will appear when you reconnect \u2014 queued tickets are in the Queued tab.");

}  // namespace

ServerOrdersTab::ServerOrdersTab(state::Container& container, QString emptyText, std::function<void()> reload,
                                 std::function<void()> showAll, std::function<void()> leaveAfterEdit, QWidget* parent)
    : PullScroll(parent), container_(container), emptyText_(std::move(emptyText)), reload_(std::move(reload)),
      showAll_(std::move(showAll)), leaveAfterEdit_(std::move(leaveAfterEdit))
{
    connect(this, &PullScroll::pulled, this, [this] { reload_(); });
    setContent(order_panes::skeleton());
}

std::vector<OrderCard*> ServerOrdersTab::cards() const
{
    // Answers from the current content, so the result is empty for any other pane.
    std::vector<OrderCard*> found;
    if (shown_ == Shown::list && widget()) {
        for (OrderCard* card : widget()->findChildren<OrderCard*>(QString(), Qt::FindDirectChildrenOnly))
            found.push_back(card);
    }
    return found;
}

ErrorView* ServerOrdersTab::errorView() const
{
    return shown_ == Shown::failed ? qobject_cast<ErrorView*>(widget()) : nullptr;
}

QString ServerOrdersTab::emptyText() const
{
    if (shown_ != Shown::empty || !widget())
        return {};
    const auto* label = widget()->findChild<QLabel*>(QStringLiteral("order_list_empty_text"));
    return label ? label->text() : QString();
}

void ServerOrdersTab::forget()
{
    // Draws nothing by itself; it makes the next showAnswer rebuild even if the answer is the
    // same.
    stale_ = true;
}

void ServerOrdersTab::setContent(QWidget* content)
{
    content->setAutoFillBackground(false);
    // Taken out before setWidget, which would otherwise delete it immediately. A retry can replace
    // the pane whose button is still handling the click, so the old pane is deleted later from the
    // event loop.
    QWidget* old = takeWidget();
    setWidget(content);
    if (old)
        old->deleteLater();
}

void ServerOrdersTab::showAnswer(const ServerTabAnswer& answer, const std::optional<Json>& filter)
{
    // The filter is reduced to its id, which is enough to tell whether the selection changed. No
    // filter stays distinct from a filter with an empty id.
    const std::optional<QString> filterId =
        filter ? std::optional<QString>(jsonText(jsonMember(*filter, "id"))) : std::nullopt;
    // Reads and clears the flag in one step, so a call to forget affects one answer, even if that
    // is a loading one.
    const bool redraw = std::exchange(stale_, false);
    switch (answer.kind) {
    case ServerTabAnswer::Kind::loading:
        shown_ = Shown::loading;
        builtOwner_.reset();
        builtError_ = nullptr;
        // Pulling is off for the loading, failed and forbidden panes and comes back on with the
        // orders.
        setPullEnabled(false);
        setContent(order_panes::skeleton());
        return;
    case ServerTabAnswer::Kind::failed: {
        // Equal pointers mean the very same exception. A retry that fails again with a new
        // exception redraws the pane, even if the message is identical.
        if (!redraw && shown_ == Shown::failed && builtError_ == answer.error)
            return;
        shown_ = Shown::failed;
        builtError_ = answer.error;
        builtOwner_.reset();
        setPullEnabled(false);
        auto* pane = new ErrorView(kOfflineSentence, QStringLiteral("orders"));
        pane->setFailureGlyph(glyphs::errorOutline);
        pane->retryButton()->setProperty("variant", QStringLiteral("outlined"));
        pane->retryButton()->setIcon(QIcon());
        pane->setError(answer.error);
        connect(pane, &ErrorView::retry, this, [this] { reload_(); });
        // The pane is its own scroll area; the tab holds it as its content.
        setContent(pane);
        return;
    }
    case ServerTabAnswer::Kind::forbidden:
        if (!redraw && shown_ == Shown::forbidden)
            return;
        shown_ = Shown::forbidden;
        builtOwner_.reset();
        builtError_ = nullptr;
        setPullEnabled(false);
        setContent(order_panes::forbidden(this));
        return;
    case ServerTabAnswer::Kind::orders:
        break;
    }
    // The shown_ test is needed because the other panes reset builtOwner_: an answer without an
    // owner would equal that empty value and leave the old pane standing.
    if (!redraw && builtOwner_ == answer.owner && builtFilter_ == filterId &&
        (shown_ == Shown::list || shown_ == Shown::empty || shown_ == Shown::noMatch))
        return;
    builtOwner_ = answer.owner;
    builtFilter_ = filterId;
    builtError_ = nullptr;
    setPullEnabled(true);
    // An answer without a list is treated as one with no orders.
    const std::vector<Json> all = answer.orders ? *answer.orders : std::vector<Json>();
    const std::vector<Json> kept = order_filter::filtered(all, filter);
    if (kept.empty()) {
        // Tells two empty results apart. Eight orders with none of the selected type give the
        // no-match pane, which offers to show all; no orders at all give the tab's own empty text.
        if (!all.empty()) {
            shown_ = Shown::noMatch;
            setContent(order_panes::noMatch(showAll_, this));
        } else {
            shown_ = Shown::empty;
            setContent(order_panes::empty(glyphs::receiptLong, l10nOf(this).t(emptyText_)));
        }
        return;
    }
    shown_ = Shown::list;
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    // The layout makes the cards direct children of list, which is where cards looks for them.
    for (const Json& order : kept)
        column->addWidget(new OrderCard(container_, order, leaveAfterEdit_, this));
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    column->addStretch(1);
    setContent(list);
}

}  // namespace tillora
