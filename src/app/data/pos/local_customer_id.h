#pragma once

#include <QString>

namespace tillora {

// The id a customer made on this till goes by until the cloud has it: a
// negative number from its uuid (-1 minus a 31-bit FNV-1a hash), the same on
// every run, so the register's entry and the offline cart's customer agree.
qint64 localCustomerId(const QString& uuid);

}  // namespace tillora
