/*
 * Shows the active orders as rows in a scrolling column, or a single message when there are none
 * to show. The page loads nothing itself: it listens to posActiveOrdersProvider, and showValue
 * rebuilds the whole list from each value it is handed. The refresh button merely invalidates that
 * provider and leaves the new value to arrive through the same listener. The column ends in a
 * stretch item that showValue counts on when it clears and inserts rows.
 */
#include "ui/pos/pos_orders_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "ui/admin/list_parts.h"
#include "ui/localization.h"
#include "ui/pos/register_error_text.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// A status or type as the cloud sends it: an object with a name, or a text.
QString namedText(const Json& value)
{
    return jsonText(value.is_object() ? jsonMember(value, "name") : value);
}

// An amount sent as an object brings its own display text, so nothing is rounded or given a
// currency here: {"formatted": "$12.50"} gives "$12.50".
QString moneyOf(const Json& value)
{
    return jsonText(value.is_object() ? jsonMember(value, "formatted") : value);
}

QLabel* cell(const QString& text, int size, int weight, QRgb color)
{
    auto* label = new QLabel(text);
    // Order texts come from outside the program, so they are shown literally and not interpreted
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    // The cast is required: an int variable inside these braces would be a narrowing conversion to
    // double.
    TilloraType::text({.color = colors::color(color), .size = static_cast<double>(size), .weight = weight}).applyTo(label);
    return label;
}

}  // namespace

PosOrdersPage::PosOrdersPage(state::Container& container, QWidget* parent)
    : PageOverlay(QStringLiteral("Orders"), new QWidget, parent), container_(container), message_(new QLabel),
      refresh_(barIconButton(QStringLiteral("pos_orders_refresh"), glyphs::refresh))
{
    setObjectName(QStringLiteral("pos_orders_page"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(24, 16, 24, 16);
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    // Takes up the spare height, so the rows inserted before it stay at the top.
    list_->addStretch(1);
    column->addWidget(makeBodyScroll(body, QStringLiteral("pos_orders_scroll")), 1);
    message_->setObjectName(QStringLiteral("pos_orders_message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(message_);
    column->addWidget(message_);
    refresh_->setToolTip(l10nOf(parent).t(QStringLiteral("Refresh")));
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(posActiveOrdersProvider); });
    addBarAction(refresh_);
    orders_ = container_.listen(
        posActiveOrdersProvider,
        [self = QPointer<PosOrdersPage>(this)](const state::AsyncValue<OrderTab>*,
                                               const state::AsyncValue<OrderTab>& next) {
            if (self)
                self->showValue(next);
        },
        true);
}

QStringList PosOrdersPage::rowTexts() const
{
    QStringList texts;
    // Rows are found by the object name showValue gives them, which leaves the dividers out. One
    // row reads like "A-17 | Takeaway | Open | $9.00".
    for (QWidget* row : content()->findChildren<QWidget*>(QStringLiteral("pos_order_row"))) {
        QStringList parts;
        for (QLabel* label : row->findChildren<QLabel*>())
            parts << label->text();
        texts << parts.join(QStringLiteral(" | "));
    }
    return texts;
}

void PosOrdersPage::showValue(const state::AsyncValue<OrderTab>& value)
{
    const AppLocalizations l10n = l10nOf(this);
    // Stops at one item to keep the trailing stretch: two orders make row, divider, row, divider,
    // stretch, so four items go. Deleting a layout item does not delete its widget, hence the
    // separate deleteLater.
    while (list_->count() > 1) {
        QLayoutItem* item = list_->takeAt(0);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Visible for every early return below; only a list with orders hides it again.
    message_->show();
    if (value.isError()) {
        message_->setText(registerErrorText(value.error(), QStringLiteral("orders page")));
        return;
    }
    const OrderTab* tab = value.dataOrNull();
    if (!tab) {
        message_->setText(l10n.t(QStringLiteral("Loading orders\u2026")));
        return;
    }
    // Tested before the empty list, so a refusal is not reported as having no orders.
    if (tab->forbidden) {
        message_->setText(l10n.t(QStringLiteral("You are not allowed to see these orders — ask a manager")));
        return;
    }
    if (tab->orders.empty()) {
        message_->setText(l10n.t(QStringLiteral("No orders yet.")));
        return;
    }
    message_->hide();
    int at = 0;
    for (const Json& order : tab->orders) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("pos_order_row"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 12, 4, 12);
        line->setSpacing(16);
        QString reference = jsonText(jsonMember(order, "reference_no"));
        if (reference.isEmpty())
            reference = jsonText(jsonMember(order, "order_number"));
        line->addWidget(cell(reference, 16, 700, colors::ink), 2);
        line->addWidget(cell(namedText(jsonMember(order, "type")), 14, 400, colors::muted), 2);
        line->addWidget(cell(namedText(jsonMember(order, "status")), 14, 600, colors::muted), 2);
        QLabel* total = cell(moneyOf(jsonMember(order, "grand_total")), 16, 700, colors::ink);
        total->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
        line->addWidget(total, 1);
        // Both inserts land ahead of the stretch: the third order takes positions 4 and 5.
        list_->insertWidget(at++, row);
        list_->insertWidget(at++, makeDivider());
    }
}

}  // namespace tillora
