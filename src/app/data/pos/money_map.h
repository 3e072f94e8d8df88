#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// Reads a money value as the cloud sends it and the register computes it:
// {"formatted", "amount", "precision", "currency"}. A value that is missing
// or not an object reads as amount 0 with no text. A view: the value must
// outlive it.
class MoneyMap {
public:
    explicit MoneyMap(const Json& value) : value_(&value) {}
    MoneyMap(Json&&) = delete;

    bool isMoney() const { return value_->is_object(); }
    // "amount" as a number (a numeric text too); 0 when unreadable.
    double amount() const;
    // "precision" as a whole number; nothing when absent or unreadable.
    std::optional<int> precision() const;
    int precisionOr(int fallback = 2) const { return precision().value_or(fallback); }
    // "currency"; empty when none.
    QString currency() const;
    // "formatted"; empty when it is not a text.
    QString formatted() const;

    // A money value the register makes itself: the currency, a blank and the
    // amount with `precision` decimals (the amount alone without a currency).
    static Json make(double amount, const QString& currency, int precision);

private:
    const Json* value_;
};

}  // namespace tillora
