#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// The customer a caller is, among the register's customer maps: first by
// phone, comparing the last 9 digits only (so a country prefix, a leading
// zero, spaces or dashes don't matter; fewer than 9 digits on either side
// never match), then by name, ignoring case and surrounding spaces (the
// phone app may send a contact's name). The first in list order wins in each
// pass. Elements that are not objects are passed over.
std::optional<Json> matchCallCustomer(const Json& customers, const QString& phone);

}  // namespace tillora
