#pragma once

#include <optional>

#include <QString>

#include "data/remote/api_exception.h"
#include "json/json.h"

namespace tillora {

// The payment data asked for with a submit, once it has come: the object
// the pay dialog reads ("payment_methods", "order"), or the failure of its
// request (which does not fail the submit).
struct PaymentMetaResult {
    std::optional<Json> meta;
    std::optional<ApiException> failure;
};

// What a submit that made or changed an order gives back.
struct SubmitResult {
    // None unless payment data was asked for.
    std::optional<PaymentMetaResult> paymentMeta;
    // The order's id, else its reference number; offline the local reference.
    QString reference;
};

}  // namespace tillora
