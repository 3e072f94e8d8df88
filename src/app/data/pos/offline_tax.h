#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "json/json.h"

namespace tillora {

struct OfflineTaxAmount;

// One tax rule of the configuration or of a menu product, with its
// order-type filter and its arithmetic.
struct OfflineTax {
    // Position among the object entries of its list; keeps the configured
    // order when compound rules are moved last.
    qint64 index = 0;
    // "id" as a whole number; nothing when it is absent or not one.
    std::optional<qint64> id;
    QString name;
    // "rate" (a number or numeric text) ÷ 100; 0 when it does not read.
    double rate = 0;
    bool inclusive = false;
    bool compound = false;
    // Empty: every order type.
    QStringList orderTypes;

    static OfflineTax fromJson(const Json& tax, qint64 index);

    // The rules of `taxes` (anything but a list gives none; entries that are
    // not objects are skipped) that apply to `orderType`: non-compound first,
    // then compound, each group in its configured order. Of inclusive rules
    // sharing an id only the last stays.
    static std::vector<OfflineTax> forOrder(const Json& taxes, const QString& orderType);

    // One amount per rule, in order: an inclusive rule takes its rate of
    // `inclusiveBase`, any other of `base`, and an exclusive compound rule
    // raises `base` for the rules after it.
    static std::vector<OfflineTaxAmount> calculate(const std::vector<OfflineTax>& rules, double base,
                                                   double inclusiveBase);
    // The same, with the inclusive base chosen per rule.
    static std::vector<OfflineTaxAmount> calculate(const std::vector<OfflineTax>& rules, double base,
                                                   const std::function<double(const OfflineTax&)>& inclusiveBaseOf);

    // `gross` before its inclusive rules: gross ÷ (1 + their rates), a rate
    // counted once per tax id (a later rule of the same id replaces it).
    static double netOfIncludedTax(const std::vector<OfflineTax>& rules, double gross);
};

struct OfflineTaxAmount {
    double amount = 0;
    OfflineTax rule;
};

}  // namespace tillora
