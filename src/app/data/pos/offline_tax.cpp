#include "data/pos/offline_tax.h"

#include <algorithm>

#include "data/repositories/cloud_values.h"

namespace tillora {

OfflineTax OfflineTax::fromJson(const Json& tax, qint64 index)
{
    OfflineTax rule;
    rule.index = index;
    rule.id = cloudWholeNumber(presentValue(tax, "id"));
    if (const Json* name = presentValue(tax, "name"))
        rule.name = jsonText(*name);
    rule.rate = cloudDouble(presentValue(tax, "rate")).value_or(0) / 100;
    const Json* type = presentValue(tax, "type");
    rule.inclusive = type && type->is_string() && type->get<std::string>() == "inclusive";
    if (const Json* compound = presentValue(tax, "compound"))
        rule.compound = compound->is_boolean() ? compound->get<bool>()
                                               : compound->is_number() && compound->get<double>() == 1;
    if (const Json* types = presentValue(tax, "order_types"); types && types->is_array()) {
        for (const Json& type : *types)
            rule.orderTypes.append(jsonText(type));
    }
    return rule;
}

std::vector<OfflineTax> OfflineTax::forOrder(const Json& taxes, const QString& orderType)
{
    std::vector<OfflineTax> rules;
    if (!taxes.is_array())
        return rules;
    qint64 index = 0;
    for (const Json& tax : taxes) {
        if (!tax.is_object())
            continue;
        OfflineTax rule = fromJson(tax, index++);
        if (rule.orderTypes.isEmpty() || rule.orderTypes.contains(orderType))
            rules.push_back(std::move(rule));
    }
    // An inclusive tax is in the price once: a later inclusive rule of the
    // same id replaces an earlier one, as it does in the net, so the tax is
    // not taken twice from one price.
    for (auto rule = rules.begin(); rule != rules.end();) {
        const bool replaced = rule->inclusive && rule->id
                              && std::any_of(std::next(rule), rules.end(), [&rule](const OfflineTax& later) {
                                     return later.inclusive && later.id == rule->id;
                                 });
        rule = replaced ? rules.erase(rule) : std::next(rule);
    }
    std::stable_sort(rules.begin(), rules.end(), [](const OfflineTax& a, const OfflineTax& b) {
        if (a.compound != b.compound)
            return !a.compound;
        return a.index < b.index;
    });
    return rules;
}

std::vector<OfflineTaxAmount> OfflineTax::calculate(const std::vector<OfflineTax>& rules, double base,
                                                    double inclusiveBase)
{
    return calculate(rules, base, [inclusiveBase](const OfflineTax&) { return inclusiveBase; });
}

std::vector<OfflineTaxAmount> OfflineTax::calculate(const std::vector<OfflineTax>& rules, double base,
                                                    const std::function<double(const OfflineTax&)>& inclusiveBaseOf)
{
    std::vector<OfflineTaxAmount> amounts;
    amounts.reserve(rules.size());
    for (const OfflineTax& rule : rules) {
        const double amount = rule.inclusive ? inclusiveBaseOf(rule) * rule.rate : base * rule.rate;
        if (rule.compound && !rule.inclusive)
            base += amount;
        amounts.push_back({amount, rule});
    }
    return amounts;
}

double OfflineTax::netOfIncludedTax(const std::vector<OfflineTax>& rules, double gross)
{
    // A rule without a readable id is a tax of its own.
    std::vector<std::pair<std::optional<qint64>, double>> rates;
    for (const OfflineTax& rule : rules) {
        if (!rule.inclusive)
            continue;
        auto same = std::find_if(rates.begin(), rates.end(), [&rule](const auto& entry) {
            return rule.id && entry.first == rule.id;
        });
        if (same != rates.end())
            same->second = rule.rate;
        else
            rates.emplace_back(rule.id, rule.rate);
    }
    double sum = 0;
    for (const auto& [id, rate] : rates)
        sum += rate;
    // Rates of -100 % or less would divide by zero or flip the sign; such a
    // configuration is unusable, so the gross is left whole.
    if (1 + sum <= 0)
        return gross;
    return gross / (1 + sum);
}

}  // namespace tillora
