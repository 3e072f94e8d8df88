/*
 * Turns the status objects of a purchase into coloured chips: each builder takes the label and the
 * code from the object, maps the code to a colour and hands both to statusChip.
 */
#include "ui/admin/suppliers/supplier_status.h"

#include "data/suppliers/supplier_money.h"
#include "ui/admin/error_view.h"
#include "ui/admin/status_pill.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::suppliers {

QColor _receivingColor(const QString& code)
{
    if (code == u"received")
        return QColor::fromRgba(kStatusGreen);
    if (code == u"cancelled")
        return QColor::fromRgba(kStatusRed);
    if (code == u"draft")
        return QColor::fromRgba(kStatusGrey);
    // "partially_received" ends here too, as does an empty or new code, so a status without its
    // own colour still gets a chip.
    return QColor::fromRgba(kStatusSlate);
}

TiloStatusChip* receivingChip(const Json& status, QWidget* parent)
{
    return statusChip(_enumLabel(status), _receivingColor(_enumId(status)), parent);
}

TiloStatusChip* paymentChip(const Json& paymentStatus, QWidget* parent)
{
    return statusChip(_enumLabel(paymentStatus), _payStatusColor(_enumId(paymentStatus)), parent);
}

ErrorView* supplierErrorView(const QString& name, QWidget* parent)
{
    return new ErrorView(QStringLiteral("Suppliers are online-only — connect to view them."), name, parent);
}

}  // namespace tillora::suppliers
