#pragma once

#include <exception>

#include <QString>

namespace tillora {

// Why a back-office list could not load, as the untranslated text its failed
// body shows: a 403 reads as no access, anything else as a list to try again.
QString listFailureText(std::exception_ptr error);

}  // namespace tillora
