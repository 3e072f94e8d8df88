#pragma once

#include <exception>

#include <QString>

namespace tillora {

// A failed action as its screen shows it: the error's text form with its
// first "ApiException" replaced by `word` (a word of the action, translated),
// so a cloud refusal reads "Failed(http, 422): The name is taken". Other
// errors give their own text.
QString failureText(std::exception_ptr error, const QString& word);

}  // namespace tillora
