#pragma once

#include <optional>

#include <QString>

namespace tillora {

// One line of an offline sale as the sale engine hands it over.
struct NewSaleLine {
    std::optional<QString> productUuid;
    std::optional<QString> name;
    double quantity = 1.0;
    double unitPrice = 0.0;  // before line tax
    double tax = 0.0;        // of the whole line
};

// One tender of an offline sale.
struct NewSaleTender {
    QString method;  // a payment method id; the sale engine only ever makes "cash"
    double amount = 0.0;
    QString currency;
};

}  // namespace tillora
