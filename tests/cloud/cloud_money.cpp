/*
 * Turns the amounts found in JSON into plain numbers and writes numbers back as money objects. A
 * CloudMoney is filled from a branch's settings and then called for each amount.
 */
#include "cloud/cloud_money.h"

#include <QString>

#include "cloud/register_viewer_endpoints.h"

namespace tillora::cloud {

double amountOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    // An "amount" may itself be a text or an object, hence the recursion; an object without one
    // counts as 0.
    if (value.is_object())
        return amountOf(value.value("amount", Json(0)));
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

CloudMoney CloudMoney::ofBranch(CloudState& state, qint64 branchId)
{
    const Json settings = viewer_state::branchSettings(state, branchId);
    // Without settings of its own a branch gets no currency and two decimals. The precision may be
    // a numeric text.
    return CloudMoney{settings.value("currency", std::string()), int(amountOf(settings.value("currency_precision", Json(2))))};
}

Json CloudMoney::operator()(double amount) const
{
    // Rounding touches the text alone: 2.346 at precision 2 shows as 2.35 while "amount" stays
    // 2.346.
    const std::string fixed = QString::number(amount, 'f', precision).toStdString();
    return Json{{"formatted", currency.empty() ? fixed : currency + " " + fixed},
                {"amount", amount},
                {"precision", precision},
                {"currency", currency}};
}

}  // namespace tillora::cloud
