#pragma once

#include <QString>

namespace tillora::test {

// A file or folder of the tests' source tree, given relative to tests/
// ("app/data/repositories/fixtures/order_push").
QString testSourcePath(const QString& relative);

}  // namespace tillora::test
