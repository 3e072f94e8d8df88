/*
 * Turns stored order rows and their items into display text without keeping any state. title and
 * hasReservedNumber share reservedNumber, so they agree on which orders have a number.
 */
#include "ui/screens/pos_orders_screen/queued_ticket_texts.h"

#include <cmath>

#include <QStringList>

#include "data/l10n/app_localizations.h"
#include "data/pos/offline_checkout.h"
#include "data/printing/offline_receipt_data.h"
#include "time/minute_stamp.h"

namespace tillora::queued_ticket {

namespace {

// The returned pointer points into the caller's snapshot, which must therefore outlive it. Null
// means there is no snapshot or no number in it.
const Json* reservedNumber(const OrderRow& row, std::optional<Json>& snapshot)
{
    snapshot = offlineCheckoutSnapshot(row);
    if (!snapshot)
        return nullptr;
    const Json& number = jsonMember(*snapshot, "reserved_order_number");
    return number.is_null() ? nullptr : &number;
}

}  // namespace

bool hasReservedNumber(const OrderRow& row)
{
    std::optional<Json> snapshot;
    return reservedNumber(row, snapshot) != nullptr;
}

QString title(const OrderRow& row, const AppLocalizations& l10n)
{
    std::optional<Json> snapshot;
    if (const Json* number = reservedNumber(row, snapshot))
        return l10n.t(QStringLiteral("Order")) + u' ' + jsonText(*number);
    return offlineOrderReference(row);
}

QString typeLabel(const QString& type, const AppLocalizations& l10n)
{
    const QString label = offlineOrderTypeLabel(type);
    // A label equal to the stored type is shown untranslated.
    return label == type ? type : l10n.t(label);
}

QString quantityText(double quantity)
{
    // The checks come before the cast because converting NaN, infinity or an out-of-range double
    // to an integer is undefined. So 3.0 gives "3", while 0.75 goes to the general format below.
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(qint64(quantity));
    return QString::number(quantity, 'g', 15);
}

QString subtitle(const OrderRow& row, const AppLocalizations& l10n)
{
    QStringList parts{typeLabel(row.type, l10n)};
    if (row.customerName && !row.customerName->isEmpty())
        parts << *row.customerName;
    parts << localMinuteStamp(row.orderDate);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString linesSummary(const std::vector<OrderItemRow>& items, const AppLocalizations& l10n)
{
    QStringList lines;
    for (const OrderItemRow& item : items)
        lines << quantityText(item.quantity) + QStringLiteral("\u00D7 ") + l10n.name(item.name.value_or(QString()));
    return lines.join(QStringLiteral(", "));
}

}  // namespace tillora::queued_ticket
