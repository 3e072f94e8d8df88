#pragma once

#include "data/repositories/order_repository.h"
#include "json/json.h"

namespace tillora::test {

// A takeaway sale of one line as the register stores it offline, for
// register 1 and its session 1 in Downtown.
inline NewSale registerSaleOf(double total)
{
    NewSale sale;
    sale.type = QStringLiteral("takeaway");
    sale.status = QStringLiteral("completed");
    sale.branchId = 1;
    sale.currency = QStringLiteral("USD");
    sale.total = total;
    sale.lines = {NewSaleLine{std::nullopt, QStringLiteral("Tea"), 1, total, 0.0}};
    sale.checkout = Json{{"register_id", 1}, {"session_id", 1}};
    return sale;
}

}  // namespace tillora::test
