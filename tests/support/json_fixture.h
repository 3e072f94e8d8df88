#pragma once

#include <QString>

#include "json/json.h"

namespace tillora::test {

// A JSON fixture file; the test fails (and gets null) when the file can't be
// read or is not JSON.
Json readJsonFile(const QString& path);

}  // namespace tillora::test
