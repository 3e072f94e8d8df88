#pragma once

#include <optional>

#include <QString>

namespace tillora {

class ApiException;

// The message a form shows for a refused save: the reply's field messages,
// when its body holds an "errors" object, one per line for at most its first
// four fields (a field's list gives its first message, a plain value gives
// itself, an empty list gives nothing); else the exception's own message.
// The status is not consulted.
QString humanError(const ApiException& error);

// The message a 422 refusal gives for one field: the first of its list, or
// its text; nothing when it has none, for any other status, or when the
// body holds no "errors" object. So a refusal of that field shows under its
// input, and any other as the form's general error.
std::optional<QString> _fieldError(const ApiException& error, const char* key);

}  // namespace tillora
