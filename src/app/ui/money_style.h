#pragma once

#include <optional>

#include <QString>

namespace tillora {

// Where the currency goes around a number, learnt from one amount the cloud
// formatted, so amounts the till computes itself (change due, counted cash)
// read like the cloud's.
struct MoneyStyle {
    QString currency;  // may be empty
    bool after = false;

    // `example` is a money value's "formatted" text; `currency` the fallback
    // when the example carries no currency of its own.
    static MoneyStyle of(const std::optional<QString>& example, const QString& currency);

    // `number` (written by the caller) with the currency on its side.
    QString wrap(const QString& number) const;

    bool operator==(const MoneyStyle&) const = default;
};

}  // namespace tillora
