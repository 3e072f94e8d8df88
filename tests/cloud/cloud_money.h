#pragma once

#include <string>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// An amount the cloud sent or keeps: a number, a money object's "amount" or
// a numeric text; 0 for anything else.
double amountOf(const Json& value);

// Money values as the cloud writes them: "formatted", "amount", "precision",
// "currency".
struct CloudMoney {
    std::string currency;
    int precision = 2;

    // The currency and precision a branch sells in.
    static CloudMoney ofBranch(CloudState& state, qint64 branchId);

    Json operator()(double amount) const;
};

}  // namespace tillora::cloud
