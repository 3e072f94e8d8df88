#pragma once

#include <exception>

#include <QString>

namespace tillora {

// The text a register screen shows for a failure: a cloud or register
// failure's message (the field errors first), else the fault's description,
// which is also logged under `tag`.
QString registerErrorText(std::exception_ptr error, const QString& tag);

}  // namespace tillora
