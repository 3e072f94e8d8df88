#pragma once

#include <QString>

namespace tillora {

class ApiException;

// The message a form shows for a refused save: the reply's field messages,
// when its body holds an "errors" object, one per line for at most its first
// four fields (a field's list gives its first message, a plain value gives
// itself, an empty list gives nothing); else the exception's own message.
// The status is not consulted.
QString humanError(const ApiException& error);

}  // namespace tillora
