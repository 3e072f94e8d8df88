#pragma once

#include <QString>

#include "json/json.h"

namespace tillora {

// A value's ordinary text form, as the back office writes row values: 12,
// 12.5, true, a text as itself, null as "null", and objects and lists in
// brace and bracket form without quotes ("{amount: 12, currency: JOD}",
// "[dine_in, takeaway]"). Callers that show nothing for null test for it
// first.
QString valueText(const Json& value);

}  // namespace tillora
