/*
 * Shows one order as a box of facts with the allowed actions beneath it. The constructor builds
 * the box, then asks isPayable and isServeable which buttons to add. A click only emits
 * payRequested or serveRequested; the owner does the work and can lock the buttons through
 * setBusy. Parts of the box whose data is empty are left out, so a sparse order gives a shorter
 * box.
 */
#include "ui/screens/pos_tables_screen/table_order_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "ui/formatting.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/order_badge.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/styled_label.h"

namespace tillora {

namespace {

// Fallback colours, alpha first, for a payment without a usable colour of its own. The grey also
// backs the order's status badge.
constexpr QRgb kGrey = 0xFF6B6C82;
constexpr QRgb kPaid = 0xFF178252;
constexpr QRgb kPartlyPaid = 0xFFF5A800;
constexpr QRgb kUnpaid = 0xFF0E1030;
constexpr int kItemsHeight = 132;

QString idText(const Json& object)
{
    return jsonText(jsonMember(object, "id"));
}

QString formatted(const Json& money)
{
    return jsonText(jsonMember(money, "formatted"));
}

// The payment badge: its name (else its id) in its own colour, else the
// colour of its id.
OrderBadge* paymentBadge(const Json& payment)
{
    // The badge is returned even when name and id are both empty, so the caller must check its
    // text. It has no parent yet and belongs to the caller.
    QString text = jsonText(jsonMember(payment, "name"));
    if (text.isEmpty())
        text = idText(payment);
    // A colour in the reply wins over the id; an unknown id without a colour ends up grey.
    std::optional<QColor> tone = hexColor(jsonMember(payment, "color"));
    if (!tone) {
        const QString id = idText(payment);
        tone = QColor::fromRgba(id == QLatin1String("paid")             ? kPaid
                                : id == QLatin1String("partially_paid") ? kPartlyPaid
                                : id == QLatin1String("unpaid")         ? kUnpaid
                                                                        : kGrey);
    }
    // OrderBadge takes its text as JSON, so the chosen string is wrapped again as UTF-8.
    auto* badge = new OrderBadge(Json(toUtf8(text)), tone);
    badge->setObjectName(QStringLiteral("table_order_payment"));
    return badge;
}

QPushButton* orderButton(const char* name, char16_t glyph, const QString& text, bool filled)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(glyphIcon(glyph, filled ? QColor(Qt::white) : colors::color(colors::ink)));
    if (!filled)
        button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

}  // namespace

namespace tables {

bool isPayable(const Json& order)
{
    // Both conditions must hold: an unpaid order whose next status is not "completed" offers no
    // payment, nor does a paid one that is about to complete.
    return idText(jsonMember(order, "payment_status")) != QLatin1String("paid") &&
           idText(jsonMember(order, "next_status")) == QLatin1String("completed");
}

bool isServeable(const Json& order)
{
    // Independent of isPayable, so an order may be both; a "ready" order with payment open and
    // "completed" next gets both buttons.
    const QString status = idText(jsonMember(order, "status"));
    return status == QLatin1String("confirmed") || status == QLatin1String("preparing") ||
           status == QLatin1String("ready");
}

QStringList itemNames(const Json& order)
{
    QStringList names;
    // The names arrive as one comma-separated text. "Tea, , Cake," yields Tea and Cake, since
    // blank pieces are dropped after trimming.
    const QStringList parts = jsonText(jsonMember(jsonMember(order, "products"), "names")).split(u',');
    for (const QString& part : parts) {
        if (const QString name = part.trimmed(); !name.isEmpty())
            names << name;
    }
    return names;
}

}  // namespace tables

TableOrderBlock::TableOrderBlock(const Json& order, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("table_order_block"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildBox(order));

    // Both answers are needed before any button is built, because the look of the serve button
    // depends on whether pay is shown.
    const bool payable = tables::isPayable(order);
    const bool serveable = tables::isServeable(order);
    if (payable) {
        pay_ = orderButton("table_order_pay", glyphs::payments, l10n.t(QStringLiteral("Pay")), true);
        connect(pay_, &QPushButton::clicked, this, &TableOrderBlock::payRequested);
        column->addWidget(pay_);
    }
    if (serveable) {
        // Filled only when there is no pay button, so one action at most stands out as the main
        // one.
        serve_ = orderButton("table_order_serve", glyphs::doneAll, l10n.t(QStringLiteral("Mark Served")), !payable);
        connect(serve_, &QPushButton::clicked, this, &TableOrderBlock::serveRequested);
        column->addWidget(serve_);
    }
    if (!payable && !serveable) {
        QLabel* none = makeStyledLabel(l10n.t(QStringLiteral("No actions available for this order.")),
                                  TilloraType::text({.color = colors::color(colors::muted), .size = 13}),
                                  QStringLiteral("table_order_no_actions"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
}

void TableOrderBlock::setBusy(bool busy)
{
    // Either button may be absent, depending on the order's state.
    for (QPushButton* button : {pay_, serve_}) {
        if (button)
            button->setEnabled(!busy);
    }
}

QFrame* TableOrderBlock::buildBox(const Json& order)
{
    const AppLocalizations l10n = l10nOf(parentWidget());
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("table_order_box"));
    // The selector names this box because QLabel is also a QFrame; a bare QFrame rule would draw
    // the border and background around the labels inside too.
    box->setStyleSheet(QStringLiteral("QFrame#table_order_box { background: #F3F0EA; border: 1px solid #E6E2DB;"
                                      " border-radius: 14px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    const QColor ink = colors::color(colors::ink);
    const QColor muted = colors::color(colors::muted);

    // Number and status.
    QString number = jsonText(jsonMember(order, "order_number"));
    if (number.isEmpty())
        number = jsonText(jsonMember(order, "reference_no"));
    const Json& status = jsonMember(order, "status");
    const QString statusName = jsonText(jsonMember(status, "name"));
    if (!number.isEmpty() || !statusName.isEmpty()) {
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        if (!number.isEmpty()) {
            QLabel* title = makeStyledLabel(u'#' + number, TilloraType::brand(16, {.color = ink, .weight = 700}), QStringLiteral("table_order_number"));
            // A reference reads left to right in either language.
            title->setLayoutDirection(Qt::LeftToRight);
            top->addWidget(title);
        }
        // The stretch keeps the status badge at the trailing edge, even when there is no number
        // before it.
        top->addStretch(1);
        if (!statusName.isEmpty()) {
            auto* badge = new OrderBadge(jsonMember(status, "name"),
                                         hexColor(jsonMember(status, "color")).value_or(QColor::fromRgba(kGrey)));
            badge->setObjectName(QStringLiteral("table_order_status"));
            top->addWidget(badge);
        }
        column->addLayout(top);
    }
    if (const QString customer = jsonText(jsonMember(order, "customer_name")); !customer.isEmpty())
        column->addWidget(makeStyledLabel(customer, TilloraType::text({.color = ink, .size = 14, .weight = 500}), QStringLiteral("table_order_customer")),
                          0, Qt::AlignLeading);

    // When and how much.
    const QString time = jsonText(jsonMember(order, "time"));
    const Json& count = jsonMember(jsonMember(order, "products"), "count");
    // The type is tested before the conversion, so a count that is text or null is never read as a
    // number. Zero is treated as no count.
    const bool counted = count.is_number() && count.get<double>() > 0;
    if (!time.isEmpty() || counted) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        if (!time.isEmpty()) {
            line->addWidget(glyphLabel(glyphs::schedule, 16, muted));
            line->addWidget(makeStyledLabel(time, TilloraType::text({.color = muted, .size = 13}), QStringLiteral("table_order_time")));
            line->addSpacing(8);
        }
        if (counted)
            line->addWidget(makeStyledLabel(jsonText(count) + u' ' + l10n.t(QStringLiteral("Items")),
                                       TilloraType::text({.color = muted, .size = 13}), QStringLiteral("table_order_count")));
        line->addStretch(1);
        column->addLayout(line);
    }

    // The items: six names, then how many more.
    const QStringList names = tables::itemNames(order);
    // With nine names, six are shown and the last line reads "+3 more"; with exactly six there is
    // no extra line. shownItems_ keeps these lines as displayed, including that last one.
    for (qsizetype i = 0; i < names.size() && i < tables::kShownItemNames; ++i)
        shownItems_ << names[i];
    if (names.size() > tables::kShownItemNames)
        shownItems_ << u'+' + QString::number(names.size() - tables::kShownItemNames) + u' ' + l10n.t(QStringLiteral("more"));
    if (!shownItems_.isEmpty()) {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("table_order_items"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Latin names in an Arabic layout still start at the reading side.
        for (const QString& name : shownItems_) {
            QLabel* item = makeStyledLabel(name, TilloraType::text({.color = ink, .size = 13}), QStringLiteral("table_order_item"));
            // Fixed rows make the height predictable: six names and the "more" line take 7 × 18 =
            // 126, under the cap of 132.
            item->setFixedHeight(18);
            rows->addWidget(item, 0, Qt::AlignLeading);
        }
        QScrollArea* scroll = makeBodyScroll(list, QStringLiteral("table_order_items_scroll"));
        scroll->setMaximumHeight(kItemsHeight);
        // The minimum follows the content, so two rows ask for 36 and a short list leaves no empty
        // space, while a tall one stops at the cap.
        scroll->setMinimumHeight(std::min(kItemsHeight, list->sizeHint().height()));
        column->addWidget(scroll);
    }

    // Money.
    column->addWidget(makeDivider());
    auto* money = new QHBoxLayout;
    money->setSpacing(8);
    if (const QString total = formatted(jsonMember(order, "total")); !total.isEmpty()) {
        auto* totals = new QVBoxLayout;
        totals->setSpacing(0);
        totals->addWidget(makeStyledLabel(l10n.t(QStringLiteral("Total")), TilloraType::text({.color = muted, .size = 12}), QStringLiteral("table_order_total_label")),
                          0, Qt::AlignLeading);
        QLabel* amount = makeStyledLabel(total, TilloraType::brand(18, {.color = ink, .weight = 700}), QStringLiteral("table_order_total"));
        totals->addWidget(amount, 0, Qt::AlignLeading);
        money->addLayout(totals);
    }
    // Without a total the stretch still holds the payment badge at the trailing edge.
    money->addStretch(1);
    const Json& payment = jsonMember(order, "payment_status");
    if (OrderBadge* badge = paymentBadge(payment); !badge->text().isEmpty())
        money->addWidget(badge, 0, Qt::AlignVCenter);
    else
        delete badge;
    column->addLayout(money);
    const QString due = formatted(jsonMember(order, "due_amount"));
    // The payment id decides, not its displayed name. Other payment states get no remaining line,
    // even if the reply carries a due amount.
    if (idText(payment) == QLatin1String("partially_paid") && !due.isEmpty()) {
        auto* remaining = new QHBoxLayout;
        const QColor amber = QColor::fromRgba(0xFF8A5300);
        remaining->addWidget(makeStyledLabel(l10n.t(QStringLiteral("Remaining")), TilloraType::text({.color = amber, .size = 13, .weight = 600}), QStringLiteral("table_order_remaining_label")));
        remaining->addStretch(1);
        remaining->addWidget(makeStyledLabel(due, TilloraType::text({.color = amber, .size = 13, .weight = 700}), QStringLiteral("table_order_remaining")));
        column->addLayout(remaining);
    }
    return box;
}

}  // namespace tillora
